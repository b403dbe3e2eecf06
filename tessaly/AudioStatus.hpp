#pragma once

// Readable texts of the audio-queue status codes that the software modem and
// the device queries report.

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

// The empty text for 0 (no error), a fixed English sentence for each of the
// audio-queue result codes -66687 to -66669, -66632 and -66626, and nothing
// for every other code.
std::optional<std::string> audioStatusMessage(int32_t status);

}  // namespace tessaly
