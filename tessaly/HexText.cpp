/*
 * Turns bytes into lower-case hex pairs joined by single blanks.
 */
#include "tessaly/HexText.hpp"

namespace tessaly {

std::string hexEncoded(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    if (bytes.empty()) return out;
    // Two digits per byte plus a blank between bytes, so 2 bytes need 5 chars; the empty case
    // returned above.
    out.reserve(bytes.size() * 3 - 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace tessaly
