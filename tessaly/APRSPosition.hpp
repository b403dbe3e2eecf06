#pragma once

// The position of an APRS position report, object or item.
//
// Plain (19 bytes):
//   | lat DDMM.hhN 8 | table 1 | lon DDDMM.hhE 9 | code 1 |
//   Blanks in a digit group (position ambiguity) make that group read as 0.
//
// Compressed (13 bytes), YYYY and XXXX base-91:
//   | table 1 | YYYY 4 | XXXX 4 | code 1 | c 1 | s 1 | T 1 |
//   latitude = 90 - YYYY / 380926, longitude = -180 + XXXX / 190463
//   c "!".."z": course 4 (c-33) degrees, speed 1.08^(s-33) - 1 knots
//   c "{":      radio range 2 x 1.08^(s-33) miles
//   c blank:    nothing; T is not interpreted (written as '"')
//
// In the comment: "/A=hhhhhh" altitude in feet, "!DAO!" extra precision.
//
// Units: 1 knot = 0.514444 m/s, 1 mile = 1609.34 m, 1 foot = 0.3048 m.

#include "tessaly/Bytes.hpp"
#include "tessaly/Coordinate.hpp"
#include "tessaly/Measurement.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class BufferCursor;

// What a position field holds. The symbol characters are the bytes as found
// (ISO 8859-1 codes).
struct APRSPosition {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    uint8_t symbolTable = 0;
    uint8_t symbolCode = 0;
    bool compressed = false;
    // From the two bytes after a compressed position.
    std::optional<double> course;  // degrees
    std::optional<double> speed;   // metres per second, a whole number
    std::optional<double> range;   // metres
};

// Reads a plain or compressed position with its symbol standing at the
// cursor; a compressed one takes its c, s and T bytes when more data follows.
// Throws ParsingError::noMoreBytes when the data ends early.
APRSPosition readAPRSPosition(BufferCursor& cursor);

// "4903.50N" / "07201.75W": truncated to hundredths of a minute; zero counts
// as south and west.
void appendLatitude(Bytes& out, double latitude);
void appendLongitude(Bytes& out, double longitude);

// Latitude, table, longitude, code: the 19 bytes of the plain form.
void appendPlainPosition(Bytes& out, double latitude, double longitude, std::string_view table,
                         std::string_view code);

// Table, YYYY, XXXX, code: the first 10 bytes of the compressed form.
void appendCompressedPosition(Bytes& out, double latitude, double longitude, std::string_view table,
                              std::string_view code);
// c, s and T for a course in degrees and a speed in metres per second.
void appendCompressedCourseSpeed(Bytes& out, double course, double speed);

// "/A=" and the altitude in whole feet, at least six digits. Returns 9.
int appendAltitude(Bytes& out, double metres);
// The altitude in metres of a "/A=hhhhhh" match.
double altitudeFromComment(std::string_view match);

// Applies the extra precision of a five-character "!DAO!" match. Throws
// ParsingError::specViolation when the inside is not three bytes.
Coordinate applyDAO(std::string_view dao, Coordinate position);

struct MaidenheadBeacon {
    std::string locator;
    std::optional<std::string> comment;  // absent when not valid UTF-8
};
// Reads "[" payloads after the identifier: locator, "]", comment.
MaidenheadBeacon readMaidenheadBeacon(BufferCursor& cursor);

}  // namespace tessaly
