#pragma once

// Reading and writing WAV files (through libsndfile): recorded receiver audio
// for the demodulator, rendered transmissions from the modulator.

#include "tessaly/io/audio/PcmBuffer.hpp"

#include <filesystem>

namespace tessaly {

class WavFile {
public:
    enum class Encoding { pcm16, float32 };

    // Every channel of the file, scaled to -1.0 .. 1.0. Throws
    // IOError::pathNotFound for a missing file, OperationError when the file
    // cannot be read as audio.
    static PcmBuffer read(const std::filesystem::path& path);

    // Writes `buffer` (channels of equal length, a rate above 0). Samples
    // beyond -1.0 .. 1.0 clip in 16-bit files. Throws OperationError.
    static void write(const std::filesystem::path& path, const PcmBuffer& buffer, Encoding encoding = Encoding::pcm16);
};

}  // namespace tessaly
