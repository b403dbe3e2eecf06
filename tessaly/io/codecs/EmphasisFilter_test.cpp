/*
 * Tests the receiver's emphasis filter. The fixed tables must be symmetric and shared rather than
 * copied, and the coefficients for every common rate must give the same gains at 1200 Hz, at 2200
 * Hz, at the peak and in both stopbands. Filtering in blocks of any size must give outputs
 * bit-identical to sample-by-sample filtering and to a direct newest-first sum.
 */
#include "tessaly/io/codecs/EmphasisFilter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <deque>
#include <random>

namespace {

using tessaly::EmphasisFilter;

// Magnitude of the filter's frequency response at one frequency: the sum of h[k]·e^(−jωk), with ω
// = 2π·frequency/rate.
double gainAt(std::span<const float> h, double frequency, double rate) {
    std::complex<double> sum;
    for (std::size_t k = 0; k < h.size(); ++k) {
        sum += static_cast<double>(h[k]) * std::polar(1.0, -2 * M_PI * frequency * static_cast<double>(k) / rate);
    }
    return std::abs(sum);
}

TEST(EmphasisFilter, FixedTablesAreSymmetric) {
    struct Case {
        double rate;
        std::size_t taps;
        float first, middle;
    };
    const Case cases[] = {{44100, 72, -0.003076732f, 0.04247681f}, {48000, 80, -0.001555936f, 0.03900592f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const EmphasisFilter filter(c.rate);
        const auto h = filter.coefficients();
        ASSERT_EQ(h.size(), c.taps);
        EXPECT_EQ(h.front(), c.first);
        // taps/2 − 1 is the last entry of the stored first half; for 44.1 kHz that is index 35.
        EXPECT_EQ(h[c.taps / 2 - 1], c.middle);
        for (std::size_t i = 0; i < h.size(); ++i) ASSERT_EQ(h[i], h[h.size() - 1 - i]) << "tap " << i;
    }
    // Shared, not copied, between filters.
    EXPECT_EQ(EmphasisFilter::coefficientsFor(48000)->data(), EmphasisFilter::table48000().data());
    // Designs for other rates are cached, so two requests for 96 kHz return the same object.
    EXPECT_EQ(EmphasisFilter::coefficientsFor(96000).get(), EmphasisFilter::coefficientsFor(96000).get());
}

// A table only has its gains at the rate it was made for; every rate gets
// coefficients that have them.
TEST(EmphasisFilter, SameGainsAtEveryRate) {
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        const auto h = EmphasisFilter::coefficientsFor(rate);
        EXPECT_NEAR(gainAt(*h, 1200, rate), 0.32, 0.02);
        EXPECT_NEAR(gainAt(*h, 2200, rate), 0.66, 0.02);
        double peak = 0, peakAt = 0, below = 0, above = 0;
        // A 10 Hz sweep up to Nyquist; at 8 kHz the range above 3000 Hz covers only 3000–4000 Hz.
        for (double f = 0; f < rate / 2; f += 10) {
            const double gain = gainAt(*h, f, rate);
            if (gain > peak) {
                peak = gain;
                peakAt = f;
            }
            if (f < 900) below = std::max(below, gain);
            if (f > 3000) above = std::max(above, gain);
        }
        EXPECT_NEAR(peak, 0.91, 0.02);
        EXPECT_NEAR(peakAt, 1850, 60);
        EXPECT_LT(below, 0.1);
        EXPECT_LT(above, 0.1);
    }
}

TEST(EmphasisFilter, BlocksFilterAsSampleBySample) {
    for (double rate : {44100.0, 48000.0, 22050.0}) {
        SCOPED_TRACE(rate);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> uniform(-1, 1);
        std::vector<float> input(5000);
        for (float& x : input) x = uniform(random);

        // Newest first, summed in index order.
        const auto h = EmphasisFilter::coefficientsFor(rate);
        // Starts from zero history, like a new filter, with the newest input at index 0, so
        // history[i] is x[n − i].
        std::deque<float> history(h->size(), 0.0f);
        std::vector<float> literal;
        for (float x : input) {
            history.push_front(x);
            history.pop_back();
            float sum = 0;
            for (std::size_t i = 0; i < h->size(); ++i) sum += (*h)[i] * history[i];
            literal.push_back(sum);
        }

        EmphasisFilter single(rate);
        EmphasisFilter blocks(rate);
        std::vector<float> blocked = input;
        // Block sizes run 1, 4, 13, 40, 121, 107, … and stay within 1–257, so blocks both span and
        // fall short of the filter's 64-sample chunks.
        for (std::size_t start = 0, size = 1; start < blocked.size(); start += size, size = size * 3 % 257 + 1) {
            blocks.apply(std::span<float>(blocked).subspan(start, std::min(size, blocked.size() - start)));
        }
        for (std::size_t i = 0; i < input.size(); ++i) {
            // Exact float equality is expected, which relies on every path adding the products in
            // the same tap order.
            ASSERT_EQ(single.apply(input[i]), literal[i]) << "sample " << i;
            ASSERT_EQ(blocked[i], literal[i]) << "sample " << i;
        }
    }
}

}  // namespace
