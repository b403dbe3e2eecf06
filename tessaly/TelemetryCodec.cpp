// The telemetry payload:
//
//   T#sss,aaa,aaa,aaa,aaa,aaa,bbbbbbbb<comment>
//    |  |   analog channels 0-4   channel 5: eight bits, first most significant
//    |  sequence text, three characters (the comma after it is optional)
//    sequence marker
//
// The values are read from a window of 28 characters (five three-digit
// values, eight bits, five commas); missing pieces count as "0", pieces that
// are not numbers leave their channel at its default.

#include <string>
#include <string_view>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/CommentText.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/NumberText.hpp"
#include "tessaly/TelemetryReport.hpp"
#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

constexpr std::size_t kWindow = 28;
constexpr std::size_t kAnalogChannels = 5;

// Pieces between commas, empty ones included.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

void APRSPacket::decodeTelemetry(BufferCursor& cursor) {
    auto report = std::make_shared<TelemetryReport>(timestamp);
    report->channels.reserve(kAnalogChannels + 1);
    if (cursor.nextByte() != '#') throw ParsingError::specViolation("Missing sequence number pound sign");

    // Read by offset rather than by the cursor's bulk reads, which stay on the
    // last byte and would read the end of a short payload twice.
    const std::span<const uint8_t> bytes = cursor.buffer();
    std::size_t at = static_cast<std::size_t>(cursor.position());
    auto take = [&](std::size_t count) {
        const auto piece = bytes.subspan(at, std::min(count, bytes.size() - at));
        at += piece.size();
        return piece;
    };
    const auto sequence = take(3);
    report->sequence = textFromUTF8OrLatin1(sequence);
    if (at == bytes.size() && sequence.empty()) throw ParsingError::noMoreBytes();
    if (at < bytes.size() && bytes[at] == ',') ++at;

    // The window is cut at 28 bytes; its pieces are ASCII numbers, so a
    // character split there only spoils a piece that would not read anyway.
    const std::string window = textFromUTF8OrLatin1(take(kWindow));
    std::vector<std::string_view> pieces = splitAtCommas(window);
    while (pieces.size() < kAnalogChannels + 1) pieces.push_back("0");
    for (std::size_t channel = 0; channel < kAnalogChannels; ++channel) {
        if (const auto value = parseFloatingNumber(pieces[channel])) report->setChannelValue(channel, *value);
    }
    report->setChannelBits(kAnalogChannels, pieces[kAnalogChannels]);

    telemetry = std::move(report);
    comment = textFromUTF8OrLatin1(bytes.subspan(at));
    // Nothing is left for the comment of the payload's tail.
    cursor.seek(cursor.count());
}

void APRSPacket::encodeTelemetry(Bytes& out) {
    if (!telemetry) throw EncodingError::missingData("telemetry");
    std::string text = "#";
    text += telemetry->sequence ? firstCharacters(*telemetry->sequence, 3) : std::string_view("000");
    text += ',';
    for (std::size_t channel = 0; channel < telemetry->channels.size(); ++channel) {
        if (channel > 0) text += ',';
        const TelemetryValue& value = telemetry->channels[channel];
        if (channel < kAnalogChannels) {
            appendFixedText(text, value.value, 0, 3);
        } else {
            // All eight digits: receivers read each bit by its place, so a
            // dropped leading zero would shift every bit after it.
            const uint8_t bits = value.binaryValue();
            for (int bit = 7; bit >= 0; --bit) text += (bits >> bit) & 1 ? '1' : '0';
        }
    }
    out.insert(out.end(), text.begin(), text.end());
    encodeComment(out, 36);
}

}  // namespace tessaly
