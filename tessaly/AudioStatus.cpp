/*
 * Maps an audio-queue status code to its text by binary search in a constant table sorted by code.
 * The static_assert checks that order at compile time, so a look-up never runs on an unsorted
 * table. A code with no entry gives nothing, while 0 gives an empty string, which is a value and
 * not nothing.
 */
#include "tessaly/AudioStatus.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tessaly {

namespace {

// Sorted by code, so a look-up is a binary search.
constexpr std::array<std::pair<int32_t, std::string_view>, 22> kMessages{{
    {-66687, "The specified buffer does not belong to the audio queue."},
    {-66686, "The buffer is empty (that is, the mAudioDataByteSize field = 0)."},
    {-66685, "The function cannot act on the audio queue because it is being asynchronously disposed of."},
    {-66684, "The specified property ID is invalid."},
    {-66683, "The size of the specified property is invalid."},
    {-66682, "The specified parameter ID is invalid."},
    {-66681, "The audio queue has encountered a problem and cannot start."},
    {-66680, "The device assigned to the queue could not be located."},
    {-66679, "The buffer cannot be disposed of when it is enqueued."},
    {-66678, "The queue is running but the function can only operate on the queue when it is stopped, or vice versa."},
    {-66677, "The queue is an input queue but the function can only operate on an output queue, or vice versa."},
    {-66676, "You do not have the required permissions to call the function"},
    {-66675, "The specified property value is invalid."},
    {-66674, "During Prime, the queue's AudioConverter failed to convert the requested number of sample frames."},
    {-66673, "The required audio codec was not found."},
    {-66672, "Access to the required codec is not permitted (possibly due to incompatible AudioSession settings on "
             "iPhoneOS)."},
    {-66671, "On iPhoneOS, the audio server has exited, causing this audio queue to have become invalid."},
    {-66670, "There can only be one processing tap per audio queue."},
    {-66669, "GetTapSourceAudio can only be called from the tap's callback."},
    {-66632, "During Reset, Stop, or Dispose, it is not permitted to enqueue buffers."},
    {-66626, "The operation requires the queue to be in offline mode but it isn't, or vice versa. (Offline mode is "
             "entered and exited via AudioQueueSetOfflineRenderFormat)."},
    {0, ""},
}};

// An entry added out of order stops the build here; without this check lower_bound could pass over
// a present code and return nothing.
static_assert(std::is_sorted(kMessages.begin(), kMessages.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));

}  // namespace

std::optional<std::string> audioStatusMessage(int32_t status) {
    // lower_bound gives the first entry whose code is not below status; for -66650 that is -66632,
    // whose code differs, so the result is nothing.
    auto it = std::lower_bound(kMessages.begin(), kMessages.end(), status,
                               [](const auto& entry, int32_t code) { return entry.first < code; });
    // end() is reached only for a status above 0, the largest code in the table.
    if (it == kMessages.end() || it->first != status) return std::nullopt;
    return std::string(it->second);
}

}  // namespace tessaly
