#pragma once

// Raw records of Peet Bros Ultimeter weather stations: four-character
// hexadecimal fields ("----" is a reading the station does not have) behind
// a short header.
//
//   data-log record  !!  wind  dir  temp rain baro  -    hum  -    day  day  min  rainMidnight  -
//   packet record  $ULTW wind  dir  temp rain baro  -    -    -    hum  day  min  day  rainMidnight -
//
// Wind in 0.1 km/h, direction in 1/255 of a turn, temperature in 0.1 F, rain
// in 0.01 inch, pressure in millibars, humidity in percent.

#include <memory>
#include <optional>

#include "tessaly/Date.hpp"
#include "tessaly/platform/Uuid.hpp"

namespace tessaly {

class BufferCursor;
class WeatherReport;

class PeetParser {
public:
    PeetParser() = delete;

    // The cursor stands on the header's last "!" ("!!") or on the "U" of
    // "$ULT"; the header is passed over before the first field. `now` dates
    // the report; its day and minute come from the record. The report gets
    // `id`, or a new random one. Throws the cursor's ParsingError
    // (conversionError for a field that is not hex).
    static std::shared_ptr<WeatherReport> parseDataLogRecord(BufferCursor& cursor, Date now = Date::clock::now(),
                                                             std::optional<Uuid> id = std::nullopt);
    static std::shared_ptr<WeatherReport> parsePacketRecord(BufferCursor& cursor, Date now = Date::clock::now(),
                                                            std::optional<Uuid> id = std::nullopt);
};

}  // namespace tessaly
