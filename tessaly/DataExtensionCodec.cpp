// The seven-character data extension after a plain position, object or item
// position, and its writer.
//
//   ccc/sss   course degrees / speed knots (wind direction / mph for weather)
//   PHGphgd   power, height, gain, directivity codes (APRSDataExtension.hpp)
//   RNGrrrr   radio range in miles
//   DFSshgd   direction-finding strength, height, gain, directivity codes
//   TAACCOO   area object (symbol \l): the standard descriptor, then an
//             optional "{width}" line width
// After course/speed or an area object, "/bbb/nrq" (direction-finding
// bearing and number/range/quality) is skipped. After PHG, a rate digit in
// front of a slash is dropped ("PHG51325/").
//
// A field that does not read leaves the cursor where the extension began, so
// its characters become the start of the comment.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/CommentText.hpp"
#include "tessaly/Measurement.hpp"
#include "tessaly/NumberText.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tessaly/WholeNumber.hpp"
#include "tessaly/model/AreaObject.hpp"

namespace tessaly {

namespace {

using Field = std::string_view;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool isSpacedDigit(uint8_t c) { return isDigit(c) || c == '.' || c == ' '; }

// "[0-9. ]{3}/[0-9. ]{3}" over exactly these seven bytes.
bool isCourseSpeedShape(Field t) {
    if (t.size() != 7 || t[3] != '/') return false;
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u, 6u}) {
        if (!isSpacedDigit(static_cast<uint8_t>(t[i]))) return false;
    }
    return true;
}

// "[0-9/]{7}" over exactly these seven bytes.
bool isDigitsAndSlashes(Field t) {
    if (t.size() != 7) return false;
    for (char c : t) {
        if (!isDigit(static_cast<uint8_t>(c)) && c != '/') return false;
    }
    return true;
}

// The three-letter prefix and four single-byte characters after it. A byte
// above 0x7F there is part of a longer character, which no field accepts.
bool isCodedField(Field t, std::string_view prefix) {
    if (t.size() != 7 || t.substr(0, 3) != prefix) return false;
    for (std::size_t i = 3; i < 7; ++i) {
        if (static_cast<uint8_t>(t[i]) >= 0x80 || lineTerminatorLengthAt(t, i) != 0) return false;
    }
    return true;
}

// The seven bytes at the cursor, without moving; empty when fewer remain.
Field peekSeven(const BufferCursor& cursor) {
    const auto buffer = cursor.buffer();
    const auto position = cursor.position();
    if (position < 0 || position + 7 > cursor.count()) return {};
    return {reinterpret_cast<const char*>(buffer.data()) + position, 7};
}

// A code digit of PHG and DFS: its distance from "0", 0 below it (letters
// give values above 9).
int codeDigit(char c) {
    const auto byte = static_cast<uint8_t>(c);
    return byte < '0' ? 0 : byte - '0';
}

double feetFromDigit(int digit) { return std::ldexp(10.0, digit); }

// The gain of a PHG digit as a power ratio, 10^(dB/10).
double gainRatioFromDigit(int digit) {
    static constexpr double kRatios[] = {1.0, 1.2589254117941673, 1.5848931924611136, 1.9952623149688795,
                                         2.51188643150958, 3.1622776601683795, 3.9810717055349722,
                                         5.011872336272722, 6.309573444801933, 7.943282347242816};
    return digit < 10 ? kRatios[digit] : std::pow(10.0, digit / 10.0);
}

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// One digit of a coded field; a value outside 0 to 9 would shift every
// field after it.
char codeCharacter(int code) { return static_cast<char>('0' + std::clamp(code, 0, 9)); }

void appendCodedField(Bytes& out, std::string_view prefix, int a, int b, int c, int d) {
    appendText(out, prefix);
    for (int code : {a, b, c, d}) out.push_back(static_cast<uint8_t>(codeCharacter(code)));
}

bool readCourseSpeed(APRSPacket& packet, Field field) {
    const std::size_t slash = field.find('/');
    if (slash == Field::npos || field.find('/', slash + 1) != Field::npos) return false;
    const auto course = parseFieldValue(field.substr(0, slash));
    const auto knots = parseFieldValue(field.substr(slash + 1));
    if (!course || !knots) return false;
    packet.course = *course;
    packet.speed = std::nearbyint(*knots * kMetresPerSecondPerKnot);
    packet.dataExtensions.push_back(APRSDataExtension::courseAndSpeed(packet.course, packet.speed));
    return true;
}

void readPHG(APRSPacket& packet, Field field) {
    const int p = codeDigit(field[3]);
    const int h = codeDigit(field[4]);
    const int g = codeDigit(field[5]);
    const int d = codeDigit(field[6]);
    const double power = static_cast<double>(p) * p;
    const double feet = feetFromDigit(h);
    const double gainRatio = gainRatioFromDigit(g);
    const double directivity = 45.0 * d;
    if (directivity > 0) packet.directivity = directivity;
    packet.dataExtensions.push_back(APRSDataExtension::phg(power, feet * kMetresPerFoot, g, directivity));
    packet.range = std::sqrt(2 * feet * std::sqrt(gainRatio * 0.5 * power / 10)) * kMetresPerMile;
}

bool readRadioRange(APRSPacket& packet, Field field) {
    const auto miles = parseFloatingNumber(field.substr(3));
    if (!miles || !std::isfinite(*miles)) return false;
    packet.dataExtensions.push_back(APRSDataExtension::radioRange(*miles * kMetresPerMile));
    return true;
}

void readDFS(APRSPacket& packet, Field field) {
    packet.dataExtensions.push_back(APRSDataExtension::dfs(codeDigit(field[3]), feetFromDigit(codeDigit(field[4])) * kMetresPerFoot,
                                                           codeDigit(field[5]), 45.0 * codeDigit(field[6])));
}

bool readAreaObject(APRSPacket& packet, Field field) {
    auto areaObject = AreaObject::fromDescriptor(field);
    if (!areaObject) return false;
    packet.dataExtensions.push_back(APRSDataExtension::area(std::make_shared<AreaObject>(std::move(*areaObject))));
    return true;
}

// "{", then digits up to "}": the line width of the area objects read.
void readAreaLineWidth(APRSPacket& packet, BufferCursor& cursor) {
    cursor.nextByte();
    std::string digits;
    while (cursor.hasMoreData()) {
        const uint8_t byte = cursor.nextByte();
        if (byte == '}') break;
        if (isDigit(byte)) digits += static_cast<char>(byte);
    }
    const auto width = parseWholeNumber(digits);
    if (!width) return;
    for (APRSDataExtension& extension : packet.dataExtensions) {
        if (auto* area = extension.as<APRSDataExtension::Area>(); area && area->areaObject) {
            area->areaObject->setLineWidth(*width);
        }
    }
}

// "ddd/sss", each rounded to a whole number.
void appendWind(Bytes& out, double direction, double speed) {
    std::string text;
    appendFixedText(text, direction, 0, 3);
    text += '/';
    appendFixedText(text, speed, 0, 3);
    appendText(out, text);
}

// Course in degrees, speed in metres per second written in knots.
void appendCourseSpeed(Bytes& out, double course, double speed) {
    appendWind(out, course, (speed > 0 ? speed : 0) / kMetresPerSecondPerKnot);
}

}  // namespace

void APRSPacket::decodeDataExtension(BufferCursor& cursor) {
    // The field is looked at in place; the cursor moves only past one that is read.
    const Field field = peekSeven(cursor);
    if (field.empty()) return;

    if (isCourseSpeedShape(field) || isDigitsAndSlashes(field)) {
        const bool wind = dataType == APRSDataType::WEATHER_REPORT ||
                          (symbol && symbol->type() == Symbol::SymbolType::weather);
        const bool area = symbol && symbol->table() == "\\" && symbol->code() == "l";
        if (wind) {
            // A weather station's course/speed field is its wind.
            decodeWind(field);
        } else if (!(area ? readAreaObject(*this, field) : readCourseSpeed(*this, field))) {
            return;
        }
        cursor.nextBytesView(7);
        if (area && !wind && cursor.peekNext() == uint8_t('{')) readAreaLineWidth(*this, cursor);
        skipBearing(cursor);
        return;
    }

    if (isCodedField(field, "PHG")) {
        readPHG(*this, field);
        cursor.nextBytesView(7);
        // A rate digit may stand between the field and a slash: "PHG51325/".
        const auto bytes = cursor.buffer();
        const auto at = static_cast<std::size_t>(cursor.position());
        if (at + 2 < bytes.size() && bytes[at] != '/' && bytes[at + 1] == '/') cursor.nextByte();
    } else if (isCodedField(field, "RNG")) {
        if (readRadioRange(*this, field)) cursor.nextBytesView(7);
    } else if (isCodedField(field, "DFS")) {
        readDFS(*this, field);
        cursor.nextBytesView(7);
    }
}

void APRSPacket::skipBearing(BufferCursor& cursor) {
    if (cursor.peekNext() != uint8_t('/')) return;
    cursor.mark();
    cursor.next();
    if (isCourseSpeedShape(peekSeven(cursor))) {
        cursor.nextBytesView(7);
        cursor.clearMark();
    } else {
        cursor.rewind();
    }
}

int APRSPacket::encodeDataExtension(Bytes& out) {
    // A weather station sends its wind in the course/speed field, in miles
    // per hour.
    auto writeCourseSpeed = [&](double courseValue, double speedValue) {
        if (weather_) {
            appendWind(out, weather_->windDirection.value_or(0), weather_->windSpeed.value_or(0));
        } else {
            appendCourseSpeed(out, courseValue, speedValue);
        }
    };
    if (dataExtensions.empty()) {
        if (includeCourseSpeed && (speed > 0 || course > 0)) {
            writeCourseSpeed(course, speed);
            return 7;
        }
        return 0;
    }
    // Callers cut the comment by 7 whatever the first extension wrote.
    std::visit(
        [&](const auto& extension) {
            using E = APRSDataExtension;
            using T = std::decay_t<decltype(extension)>;
            if constexpr (std::is_same_v<T, E::CourseAndSpeed>) {
                writeCourseSpeed(extension.course, extension.speed);
            } else if constexpr (std::is_same_v<T, E::WindDirectionAndSpeed>) {
                if (includeCourseSpeed) writeCourseSpeed(extension.direction, extension.speed);
            } else if constexpr (std::is_same_v<T, E::PHG>) {
                appendCodedField(out, "PHG", E::powerCode(extension.power), E::heightCode(extension.height),
                                 E::gainCode(extension.gain), E::directivityCode(extension.directivity));
            } else if constexpr (std::is_same_v<T, E::RadioRange>) {
                appendText(out, "RNG");
                std::string miles;
                appendFixedText(miles, extension.range / kMetresPerMile, 0, 4);
                appendText(out, miles);
            } else if constexpr (std::is_same_v<T, E::DFS>) {
                appendCodedField(out, "DFS", extension.strength, E::heightCode(extension.height),
                                 E::gainCode(extension.gain), E::directivityCode(extension.directivity));
            } else if constexpr (std::is_same_v<T, E::Area>) {
                if (extension.areaObject) appendText(out, extension.areaObject->generateDescriptor());
            } else {
                out.push_back('{');
                appendText(out, firstCharacters(extension.text, 3));
                out.push_back('}');
            }
        },
        dataExtensions.front().value());
    return 7;
}

}  // namespace tessaly
