#pragma once

// The seam through which the packet codec hands raw NMEA payloads ("$GPRMC,...")
// to the position sources' sentence parser, which lives with the GPS code.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessaly/Date.hpp"

namespace tessaly {

// What the codec takes from one parsed sentence.
struct NMEAPositionFields {
    std::optional<std::string> name;  // waypoint name of a waypoint sentence
    Date timestamp;
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    double speed = 0;      // metres per second
    double course = 0;     // degrees
    double altitude = 0;   // metres
};

class NMEASentenceParser {
public:
    virtual ~NMEASentenceParser() = default;
    // One sentence as a receiver sends it, starting with "$" and a two-letter
    // talker. Throws ParsingError (or the parser's own error) when it cannot read it.
    virtual NMEAPositionFields parse(std::string_view sentence) const = 0;

    // The parser the codec uses; none until the GPS code installs one.
    static std::shared_ptr<const NMEASentenceParser> installed();
    static void install(std::shared_ptr<const NMEASentenceParser> parser);
};

}  // namespace tessaly
