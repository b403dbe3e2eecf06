#pragma once

// Base64 text of bytes in the standard alphabet (A-Z a-z 0-9 + /), padded with
// "=" to a multiple of four characters, without line breaks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessaly/Bytes.hpp"

namespace tessaly {

std::string base64Encode(std::span<const uint8_t> bytes);

// Strict: the text must be whole groups of four characters of the alphabet,
// with "=" only as the one or two last characters. Anything else (white
// space, line breaks, the URL alphabet, a missing pad) gives nothing. Unused
// low bits of the last character are ignored.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace tessaly
