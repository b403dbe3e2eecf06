#pragma once

// The sample rates the software modem works at, and how it writes them.

#include <string>

namespace tessaly {

constexpr double MIN_MODEM_SAMPLE_RATE = 8000;
constexpr double MAX_MODEM_SAMPLE_RATE = 384000;

// `rate` when it lies from 8 kHz to 384 kHz; otherwise throws
// ConnectionError::ioFailed ("Unsupported sample rate ...").
double checkedSampleRate(double rate);

// The rate with at least one fractional digit: "48000.0", "44100.5".
std::string sampleRateText(double rate);

}  // namespace tessaly
