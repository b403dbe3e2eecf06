// Feeds arbitrary bytes to the address reader and the text parser: neither may
// crash, and whatever they accept must write back as a seven-byte address and
// stay equal to itself read again from its own address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "tessaly/Callsign.hpp"
#include "tessaly/Errors.hpp"

using tessaly::Callsign;

namespace {

void check(const Callsign& c) {
    const auto address = c.toAX25bytes();
    if ((address[6] & 0x61) != 0x60) std::abort();
    (void)c.description();
    (void)c.hops();
    (void)c.reqHops();
    (void)c.hash();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    for (bool inPath : {false, true}) {
        try {
            Callsign c = Callsign::fromAX25bytes(bytes, inPath);
            check(c);
            if (size == Callsign::CALLSIGN_LENGTH && c.callsign().size() <= 6) {
                // An address read back from its own writing is the same call sign.
                if (!(Callsign::fromAX25bytes(c.toAX25bytes(), inPath) == c)) std::abort();
            }
        } catch (const tessaly::ParsingError&) {
        }
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        check(Callsign(text));
    } catch (const tessaly::ParsingError&) {
    }
    (void)Callsign::looksLikeCallsign(text);
    (void)Callsign::canonicalize(text, text.substr(0, 2));
    (void)Callsign::withoutSSID(text);
    return 0;
}
