// The AX.25 UI frame header, as KISS TNCs, AGW engines and the software modem
// carry it (no flags, no bit stuffing, no check sequence here):
//
//   | dest 7 | source 7 | digipeater 7 x 0..8 | control 0x03 | PID 0xF0 | information |
//
// Each address is six characters shifted left by one, then the SSID byte
// (bit 7: command bit on the destination, has-been-repeated on a digipeater;
// bits 6-5 reserved 1; bits 4-1 SSID; bit 0 set on the last address only).

#include <algorithm>
#include <string>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/BufferCursor.hpp"
#include "tessaly/Errors.hpp"

namespace tessaly {

namespace {
constexpr uint8_t kControlUI = 0x03;
constexpr uint8_t kProtocolNone = 0xF0;
constexpr int kMaxDigipeaters = 8;
}  // namespace

std::shared_ptr<APRSPacket> APRSPacket::fromAX25(std::span<const uint8_t> frame) {
    // The two calls go straight into the new packet; the rest is read from
    // the packet's own copy of the frame, at the same position.
    BufferCursor addresses = BufferCursor::borrowing(frame);
    Callsign destination = Callsign::fromAX25bytes(addresses.nextBytesView(7), false);
    const std::span<const uint8_t> last = addresses.nextBytesView(7);
    Callsign source = Callsign::fromAX25bytes(last, false);

    auto packet = std::make_shared<APRSPacket>(DecodingTag{}, std::nullopt, std::move(source), std::move(destination));
    packet->rawData.assign(frame.begin(), frame.end());
    packet->format = PacketFormat::AX25;
    BufferCursor cursor = BufferCursor::borrowing(std::span<const uint8_t>(packet->rawData));
    cursor.setPosition(addresses.position());
    packet->readAX25Header(cursor, last);
    return packet;
}

void APRSPacket::readAX25Header(BufferCursor& cursor, std::span<const uint8_t> last) {
    // Room for every digipeater address the frame announces, at once.
    const std::span<const uint8_t> buffer = cursor.buffer();
    const auto at = static_cast<std::size_t>(std::max<BufferCursor::Position>(cursor.position(), 0));
    const std::span<const uint8_t> rest = buffer.subspan(std::min(at, buffer.size()));
    std::size_t addresses = 0;
    bool more = !last.empty() && (last.back() & 0x01) == 0;
    for (std::size_t end = 6; more && end < rest.size() && addresses <= kMaxDigipeaters; end += 7) {
        ++addresses;
        more = (rest[end] & 0x01) == 0;
    }
    path.reserve(addresses);

    // Seven bytes per address, read from the buffer directly as the cursor
    // reads them: fewer at the end of a short frame, and a read that reaches
    // the end leaves the position on the last byte, which the next read hands
    // out again (a cut frame runs into the digipeater allowance). The cursor
    // takes the position afterwards.
    const std::size_t lastByte = buffer.empty() ? 0 : buffer.size() - 1;
    std::size_t position = at;
    int allowance = kMaxDigipeaters;
    while (!last.empty() && (last.back() & 0x01) == 0) {
        const std::size_t take = position < buffer.size() ? std::min<std::size_t>(7, buffer.size() - position) : 0;
        last = buffer.subspan(take ? position : 0, take);
        position = std::min(position + take, lastByte);
        path.push_back(Callsign::fromAX25bytes(last, true));
        if (allowance == 0) {
            throw ParsingError::specViolation("Too many digipeaters: " + std::to_string(path.size()));
        }
        --allowance;
    }
    cursor.setPosition(static_cast<BufferCursor::Position>(position));

    const uint8_t control = cursor.nextByte();
    if (control != kControlUI) {
        throw ParsingError::specViolation("Encountered AX.25 control: " + std::to_string(control));
    }
    const uint8_t protocol = cursor.nextByte();
    if (protocol != kProtocolNone) {
        throw ParsingError::specViolation("Encountered invalid protocol ID: " + std::to_string(protocol));
    }
    const auto start = static_cast<std::size_t>(cursor.position());
    payloadRange = ByteRange{std::min(start, rawData.size()), rawData.size()};
    decodePayload(cursor);
}

void APRSPacket::writeAX25Header(Bytes& out) const {
    const std::size_t start = out.size();
    const auto destination = destinationCallsign.toAX25bytes();
    out.insert(out.end(), destination.begin(), destination.end());
    out.back() |= 0x80;  // command frame
    const auto source = sourceCallsign.toAX25bytes();
    out.insert(out.end(), source.begin(), source.end());
    for (const Callsign& entry : path) {
        if (entry == Callsign::DIRECT()) continue;
        const auto address = entry.toAX25bytes();
        out.insert(out.end(), address.begin(), address.end());
    }
    if (out.size() > start) out.back() |= 0x01;  // end of the address field
    out.push_back(kControlUI);
    out.push_back(kProtocolNone);
}

}  // namespace tessaly
