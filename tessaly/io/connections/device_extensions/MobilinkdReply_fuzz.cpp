// Feeds arbitrary hardware replies to the reply decoder: first byte the code,
// second byte chooses the API version, the rest is the payload. Nothing may
// crash or read past the payload, and every decoded value must be one the
// model can hold.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "tessaly/io/connections/device_extensions/MobilinkdReply.hpp"

using tessaly::mobilinkd::MobilinkdReply;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const uint8_t code = data[0];
    const uint16_t api = (data[1] & 1) ? 0x0100 : 0x0102;
    // A copy of exactly the payload, so that the sanitizer sees any read past it.
    const std::vector<uint8_t> payload(data + 2, data + size);
    const auto reply = MobilinkdReply::parse(code, payload, api);
    check(reply.subcommand == code);
    if (reply.outcome != MobilinkdReply::Outcome::value) {
        check(std::holds_alternative<std::monostate>(reply.value));
        return 0;
    }
    if (const auto* number = std::get_if<int64_t>(&reply.value)) {
        check(*number >= -32768 && *number <= 65535);
        if (code == 0x04) check(*number >= 0 && *number <= 10);
        if (code == 0x1B) check(*number >= 0 && *number <= 127);
    }
    if (const auto* text = std::get_if<std::string>(&reply.value)) check(text->size() <= 3 * payload.size());
    return 0;
}
