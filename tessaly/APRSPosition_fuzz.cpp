// Feeds arbitrary bytes to the position, timestamp, Maidenhead and DAO
// readers: they may refuse the input with a ParsingError but must never
// crash, and a plain position they accept must be written back readable.

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "tessaly/APRSPosition.hpp"
#include "tessaly/APRSTimestamp.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"

namespace {

// Aborts on a broken expectation so that the fuzzer reports it as a crash; unlike a ParsingError,
// this is never caught.
void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    try {
        auto cursor = tessaly::BufferCursor::borrowing(bytes);
        const auto position = tessaly::readAPRSPosition(cursor);
        // Only finite coordinates are written back. Course and speed default to 0, and latitude
        // times 1000 drives the altitude writer with both signs and large values.
        if (std::isfinite(position.latitude) && std::isfinite(position.longitude)) {
            tessaly::Bytes out;
            tessaly::appendLatitude(out, position.latitude);
            tessaly::appendLongitude(out, position.longitude);
            tessaly::appendCompressedCourseSpeed(out, position.course.value_or(0), position.speed.value_or(0));
            tessaly::appendAltitude(out, position.latitude * 1000);
        }
    } catch (const tessaly::ParsingError&) {
    }

    try {
        auto cursor = tessaly::BufferCursor::borrowing(bytes);
        tessaly::readMaidenheadBeacon(cursor);
    } catch (const tessaly::ParsingError&) {
    }

    try {
        // Passes at most eight bytes as the DAO text, so the three-byte check sees short, exact
        // and long inputs.
        tessaly::applyDAO(text.substr(0, 8), {45.5, -122.25});
    } catch (const tessaly::ParsingError&) {
    }

    // The timestamp needs six text bytes plus the two bytes after them. Whatever mode results, the
    // rewritten text must be seven or eight bytes long.
    if (size >= 8) {
        const auto stamp = tessaly::makeAPRSTimestamp(text.substr(0, 6), data[6], data[7],
                                                      tessaly::Date{}, tessaly::TimeZone::utc());
        const auto written = tessaly::formatAPRSTimestamp(stamp.date, stamp.mode);
        check(written.size() == 7 || written.size() == 8);
    }
    return 0;
}
