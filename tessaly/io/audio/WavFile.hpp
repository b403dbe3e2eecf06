#pragma once

// Reading and writing WAV files (through libsndfile): recorded receiver audio
// for the demodulator, rendered transmissions from the modulator.

#include "tessaly/io/audio/PcmBuffer.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tessaly {

class AudioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WavFile {
public:
    enum class Encoding { pcm16, float32 };

    // Every channel of the file, scaled to -1.0 .. 1.0. Throws AudioFileError
    // when the file cannot be opened or read as audio.
    static PcmBuffer read(const std::filesystem::path& path);

    // Writes `buffer` (channels of equal length, a rate above 0). Samples
    // beyond -1.0 .. 1.0 clip in 16-bit files. Throws AudioFileError.
    static void write(const std::filesystem::path& path, const PcmBuffer& buffer, Encoding encoding = Encoding::pcm16);
};

}  // namespace tessaly
