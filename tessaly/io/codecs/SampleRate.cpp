/*
 * Range-checks modem sample rates and formats them with a fractional part.
 */
#include "tessaly/io/codecs/SampleRate.hpp"

#include "tessaly/Errors.hpp"

#include <fmt/format.h>

namespace tessaly {

double checkedSampleRate(double rate) {
    // Written as a negation so NaN, which fails both comparisons, is rejected too.
    if (!(rate >= MIN_MODEM_SAMPLE_RATE && rate <= MAX_MODEM_SAMPLE_RATE)) {
        throw ConnectionError::ioFailed("Unsupported sample rate " + sampleRateText(rate) + " Hz");
    }
    return rate;
}

std::string sampleRateText(double rate) {
    std::string text = fmt::format("{}", rate);
    if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
    return text;
}

}  // namespace tessaly
