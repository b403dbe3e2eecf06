#pragma once

// ASCII85 text of message signatures. Bytes are taken in groups of four, each
// a 32-bit number with the first byte most significant, written as five
// base-85 digits, most significant first, each as the character digit + 33
// ("!" to "u"):
//
//   bytes   FF FF FF FF     00 00 00 00     00
//   text    s 8 W - !       z               ! !
//
// A complete group of four zero bytes is the single "z". A final group of
// r = 1..3 bytes is padded with zeros and only its first r + 1 characters are
// written. No start or end markers, no line breaks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tessaly/Bytes.hpp"

namespace tessaly {

std::string encodeASCII85(std::span<const uint8_t> bytes);

// Never fails: text with any character outside ASCII gives empty bytes, and
// characters that are no base-85 digit inside a group ("v" to "~", "z", or
// below "!") still count as their code - 33, so such text decodes to bytes
// that match nothing. A final lone character gives nothing.
Bytes decodeASCII85(std::string_view text);

}  // namespace tessaly
