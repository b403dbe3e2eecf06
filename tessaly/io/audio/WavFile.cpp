/*
 * Moves PCM audio between WAV files and PcmBuffer through libsndfile. Reading pulls fixed-size
 * chunks of interleaved float frames until the library returns none, spreading each frame over the
 * per-channel lists. Writing checks the buffer first, then interleaves it chunk by chunk and
 * writes with clipping enabled. The file handle sits in a unique_ptr, so every throw closes it.
 */
#include "tessaly/io/audio/WavFile.hpp"

#include "tessaly/Errors.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace tessaly {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// Frames moved per library call.
constexpr sf_count_t kChunkFrames = 1 << 14;

}  // namespace

PcmBuffer WavFile::read(const std::filesystem::path& path) {
    SF_INFO info{};
    SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        // exists is given an error_code so a failing check does not throw. Only an absent path
        // gives pathNotFound; every other open failure, such as a text file, gives the library's
        // message.
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored)) throw IOError::pathNotFound(path.string());
        throw OperationError::runtimeError("Cannot open " + path.string() + ": " + sf_strerror(nullptr));
    }
    if (info.channels < 1 || info.samplerate < 1) throw OperationError::runtimeError("No audio in " + path.string());

    PcmBuffer buffer;
    buffer.sampleRate = info.samplerate;
    const auto channels = static_cast<std::size_t>(info.channels);
    buffer.channels.resize(channels);
    // The header's frame count is only a hint: reserve within reason, read to the end.
    const sf_count_t hint = info.frames > 0 && info.frames < (sf_count_t{1} << 28) ? info.frames : 0;
    for (auto& channel : buffer.channels) channel.reserve(static_cast<std::size_t>(hint));

    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * channels);
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), kChunkFrames);
        if (got <= 0) break;
        for (sf_count_t frame = 0; frame < got; ++frame) {
            for (std::size_t c = 0; c < channels; ++c) {
                // In the interleaved layout with two channels, frame 3 of channel 1 sits at index
                // 3 * 2 + 1 = 7.
                buffer.channels[c].push_back(chunk[static_cast<std::size_t>(frame) * channels + c]);
            }
        }
    }
    // A zero or negative read ends the loop both at end of file and on error; the error state
    // tells the two apart.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        throw OperationError::runtimeError("Cannot read " + path.string() + ": " + sf_strerror(file.get()));
    }
    return buffer;
}

void WavFile::write(const std::filesystem::path& path, const PcmBuffer& buffer, Encoding encoding) {
    const std::size_t channels = buffer.channels.size();
    const std::size_t frames = buffer.frameLength();
    // The range test is negated so that a NaN rate, for which every comparison is false, is
    // rejected too. The upper bound keeps the rounded rate within SF_INFO's int.
    if (channels < 1 || !(buffer.sampleRate >= 1 && buffer.sampleRate <= std::numeric_limits<int>::max())) {
        throw OperationError::runtimeError("Nothing to write to " + path.string());
    }
    for (const auto& channel : buffer.channels) {
        if (channel.size() != frames) throw OperationError::runtimeError("Channels of unequal length for " + path.string());
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(buffer.sampleRate));
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_WAV | (encoding == Encoding::pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SndfileHandle file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) throw OperationError::runtimeError("Cannot create " + path.string() + ": " + sf_strerror(nullptr));
    // Makes float samples beyond -1.0 .. 1.0 saturate on conversion to 16-bit instead of wrapping.
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * channels);
    // 50,000 frames go out as three chunks of 16,384 and one of 848; zero frames write nothing but
    // the header.
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(kChunkFrames)) {
        const std::size_t count = std::min(frames - start, static_cast<std::size_t>(kChunkFrames));
        for (std::size_t frame = 0; frame < count; ++frame) {
            for (std::size_t c = 0; c < channels; ++c) chunk[frame * channels + c] = buffer.channels[c][start + frame];
        }
        if (sf_writef_float(file.get(), chunk.data(), static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count)) {
            throw OperationError::runtimeError("Cannot write " + path.string() + ": " + sf_strerror(file.get()));
        }
    }
    // release() hands the handle to sf_close so the unique_ptr does not close it a second time.
    // The close result is checked because closing completes the file.
    if (sf_close(file.release()) != 0) throw OperationError::runtimeError("Cannot finish " + path.string());
}

}  // namespace tessaly
