#pragma once

// Hexadecimal text of bytes, for logs and packet views: each byte as two
// lower-case digits, the bytes separated by one blank ("0a ff").

#include <cstdint>
#include <span>
#include <string>

namespace tessaly {

std::string hexEncoded(std::span<const uint8_t> bytes);

}  // namespace tessaly
