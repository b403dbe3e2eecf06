#pragma once

// Where rendered audio is played: a sound device's output stream, or a file
// or memory in tests and tools. Buffers play one after another in the order
// they were scheduled; between them the output is silent.

#include "tessaly/io/audio/PcmBuffer.hpp"

#include <functional>
#include <memory>

namespace tessaly {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Opens the stream; throws when the device cannot play.
    virtual void start() = 0;
    // Closes the stream; what was queued and not yet played is dropped.
    virtual void stop() = 0;
    // Queues `buffer`; `played` is called, on whatever thread the output
    // plays on, once the last sample has been played back (not merely taken).
    virtual void schedule(std::shared_ptr<const PcmBuffer> buffer, std::function<void()> played) = 0;
};

}  // namespace tessaly
