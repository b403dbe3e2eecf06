#pragma once

// Payload-level helpers for packet codec tests: decode a payload under a fixed
// header, take the payload back out of an encoded packet, and read the text of
// an encoding failure.

#include <memory>
#include <string>
#include <string_view>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"

namespace tessaly::testing {

// The payload bytes exactly as given (no TNC2 character-set handling), from
// N0CALL to APRS without a path.
inline std::shared_ptr<APRSPacket> decodePayload(std::string_view payload) {
    return APRSPacket::decode(std::nullopt, Callsign("N0CALL"), std::nullopt, Callsign("APRS"), {}, bytesOf(payload),
                              std::nullopt);
}

// What follows the header of the packet's TNC2 line.
inline std::string encodedPayload(APRSPacket& packet) {
    const auto line = stringOf(packet.toBytes(PacketFormat::TNC2));
    return line.substr(line.find(':') + 1);
}

// The description of the EncodingError that encoding throws, or "no error".
inline std::string encodeFailure(APRSPacket& packet) {
    try {
        packet.toBytes(PacketFormat::TNC2);
    } catch (const EncodingError& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace tessaly::testing
