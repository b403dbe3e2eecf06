/*
 * Table test: the text form of each rate, and whether checkedSampleRate returns the rate unchanged
 * or throws a ConnectionError naming that same text.
 */
#include "tessaly/io/codecs/SampleRate.hpp"

#include "tessaly/Errors.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SampleRate, TextAndRange) {
    struct Case {
        double rate;
        const char* text;
        bool usable;
    };
    // Both bounds, 8000 and 384000, are accepted. NaN and infinity print as "nan" and "inf" with
    // no ".0", because their letters are in the suffix check's set. 1e6 prints in fixed form.
    const Case cases[] = {
        {48000, "48000.0", true}, {44100.5, "44100.5", true}, {8000, "8000.0", true},   {384000, "384000.0", true},
        {7999, "7999.0", false},  {0, "0.0", false},          {-48000, "-48000.0", false}, {1e6, "1000000.0", false},
        {NAN, "nan", false},      {INFINITY, "inf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tessaly::sampleRateText(c.rate), c.text);
        if (c.usable) {
            EXPECT_EQ(tessaly::checkedSampleRate(c.rate), c.rate);
        } else {
            try {
                tessaly::checkedSampleRate(c.rate);
                ADD_FAILURE() << "accepted";
            } catch (const tessaly::ConnectionError& e) {
                EXPECT_EQ(e.description(), std::string("Unsupported sample rate ") + c.text + " Hz");
            }
        }
    }
}

}  // namespace
