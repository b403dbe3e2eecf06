/*
 * Wraps libuuid for the Uuid class: generation, parsing and formatting each go through a libuuid
 * call. The 16 bytes are copied between the class's array and a uuid_t on the way in and out.
 */
#include "tessaly/platform/Uuid.hpp"

#include <uuid/uuid.h>

#include <algorithm>
#include <cstring>

namespace tessaly {

Uuid Uuid::generate() {
    uuid_t raw;
    // uuid_generate_random fills all 16 bytes from a random source. The result is never the nil
    // value in practice, which the tests rely on.
    uuid_generate_random(raw);
    std::array<uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), raw, bytes.size());
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    // uuid_parse reads a NUL-terminated string, so the view's 36 characters are first copied into
    // a terminated buffer. Any other length, including empty text, is refused before parsing.
    if (text.size() != 36) return std::nullopt;
    char buffer[37];
    std::memcpy(buffer, text.data(), 36);
    buffer[36] = '\0';
    uuid_t raw;
    if (uuid_parse(buffer, raw) != 0) return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), raw, bytes.size());
    return Uuid(bytes);
}

std::string Uuid::toString() const {
    uuid_t raw;
    std::memcpy(raw, bytes_.data(), bytes_.size());
    char buffer[37];
    // The upper-case form always has 36 characters, so the terminator is left out of the returned
    // string.
    uuid_unparse_upper(raw, buffer);
    return std::string(buffer, 36);
}

bool Uuid::isNil() const {
    return std::all_of(bytes_.begin(), bytes_.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace tessaly
