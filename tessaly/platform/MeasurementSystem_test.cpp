/*
 * Checks the metric decision for fixed locale ids, in POSIX and ICU form, then the choice of the
 * current locale from the environment. The fixture saves and unsets LC_ALL, LC_MEASUREMENT and
 * LANG before each test, and afterwards restores or unsets each one. This way a test neither sees
 * the caller's locale nor leaks its own.
 */
#include "tessaly/platform/MeasurementSystem.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace tessaly;

TEST(MeasurementSystem, OnlyTheUSSystemIsNotMetric) {
    const struct {
        const char* locale;
        bool metric;
    } rows[] = {
        {"en_US", false},     {"en_US.UTF-8", false}, {"es_US", false},    {"en_LR", false},
        {"de_DE", true},      {"de_CH.UTF-8@euro", true}, {"fr_CA", true}, {"en_GB", true},
        {"en_AU.UTF-8", true}, {"ja_JP", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(localeUsesMetricSystem(row.locale), row.metric);
    }
}

// Sets environment variables for one test and puts them back afterwards.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            // Keeps "unset" distinct from "empty", so TearDown unsets a variable that was absent
            // instead of setting it to an empty value.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    static constexpr const char* names[] = {"LC_ALL", "LC_MEASUREMENT", "LANG"};

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Sets the variables from lowest to highest precedence. LANG alone gives en_US, LC_MEASUREMENT
// then overrides it with de_DE, and LC_ALL overrides both.
TEST_F(LocaleEnvironment, TheMeasurementCategoryDecides) {
    ::setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(currentMeasurementLocale(), "en_US");
    EXPECT_FALSE(currentLocaleUsesMetricSystem());

    ::setenv("LC_MEASUREMENT", "de_DE.UTF-8", 1);
    EXPECT_EQ(currentMeasurementLocale(), "de_DE");
    EXPECT_TRUE(currentLocaleUsesMetricSystem());

    ::setenv("LC_ALL", "en_US", 1);
    EXPECT_EQ(currentMeasurementLocale(), "en_US");
    EXPECT_FALSE(currentLocaleUsesMetricSystem());

    // "C" names no country: ICU's default locale stands in.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // C.UTF-8 strips to "C", which is skipped, so the id comes from ICU's default. That default
    // depends on the machine, so the test only checks that the id is not "C".
    EXPECT_NE(currentMeasurementLocale(), "C");
}

}  // namespace
