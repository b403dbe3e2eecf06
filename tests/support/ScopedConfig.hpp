#pragma once

// Points the settings facade at a private store for one test and chooses the
// measurement system the locale-dependent defaults follow; on destruction the
// facade goes back to the standard store and the locale, and the station's
// in-memory call sign and matcher are forgotten.
//
//   orvia::testing::TempDir dir;
//   tessaly::Defaults store(dir / "defaults.json");
//   orvia::testing::ScopedConfig config(store, /*metric=*/true);
//   tessaly::Config::registerDefaults();

#include <gtest/gtest.h>

#include <optional>

#include "tessaly/model/Config.hpp"
#include "tessaly/platform/Defaults.hpp"
#include "tests/support/TempDir.hpp"

namespace orvia::testing {

class ScopedConfig {
public:
    explicit ScopedConfig(tessaly::Defaults& store, std::optional<bool> metric = true) {
        tessaly::Config::useStore(&store);
        tessaly::Config::useMetricSystem(metric);
        tessaly::Config::resetLocalStationForTesting();
    }
    ~ScopedConfig() {
        tessaly::Config::resetLocalStationForTesting();
        tessaly::Config::useMetricSystem(std::nullopt);
        tessaly::Config::useStore(nullptr);
    }
    ScopedConfig(const ScopedConfig&) = delete;
    ScopedConfig& operator=(const ScopedConfig&) = delete;
};

// A fixture whose tests read the facade over a private store with every
// default registered, in a metric locale.
class ConfigStoreTest : public ::testing::Test {
protected:
    ConfigStoreTest() { tessaly::Config::registerDefaults(); }

    TempDir dir_;
    tessaly::Defaults store_{dir_ / "defaults.json"};
    ScopedConfig config_{store_, true};
};

}  // namespace orvia::testing
