/*
 * Checks that each settings enumeration turns the raw values 0 to 2 into its cases and back.
 * Values outside that range, down to the int64 extremes, give no value. Each call-sign lookup
 * service maps to its storage key.
 */
#include "tessaly/model/SettingsEnumerations.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tessaly;

// Every raw value from -1 to 3 against the case it must give back.
template <class E>
void expectRawValues(const std::vector<std::pair<int64_t, std::optional<E>>>& rows) {
    for (const auto& [raw, expected] : rows) {
        SCOPED_TRACE("raw " + std::to_string(raw));
        EXPECT_EQ(fromRawValue<E>(raw), expected);
        // Only rows that carry a case can be turned back into a number, so the round trip
        // rawValue(case) == raw is checked just for those rows.
        if (expected) {
            EXPECT_EQ(rawValue(*expected), raw);
        }
    }
}

TEST(SettingsEnumerations, RawValuesAreTheStoredNumbers) {
    {
        // The trace names the enumeration, so a failing row reports both the type and the raw
        // value it came from.
        SCOPED_TRACE("BeaconRate");
        expectRawValues<BeaconRate>({{-1, std::nullopt},
                                     {0, BeaconRate::manual},
                                     {1, BeaconRate::interval},
                                     {2, BeaconRate::smart},
                                     {3, std::nullopt}});
    }
    {
        SCOPED_TRACE("BeaconSource");
        expectRawValues<BeaconSource>({{-1, std::nullopt},
                                       {0, BeaconSource::manual},
                                       {1, BeaconSource::locationServices},
                                       {2, BeaconSource::gps},
                                       {3, std::nullopt}});
    }
    {
        SCOPED_TRACE("BeaconPositionType");
        expectRawValues<BeaconPositionType>({{-1, std::nullopt},
                                             {0, BeaconPositionType::uncompressed},
                                             {1, BeaconPositionType::compressed},
                                             {2, BeaconPositionType::micE},
                                             {3, std::nullopt}});
    }
    {
        SCOPED_TRACE("BeaconDataExtension");
        expectRawValues<BeaconDataExtension>({{-1, std::nullopt},
                                              {0, BeaconDataExtension::none},
                                              {1, BeaconDataExtension::courseSpeed},
                                              {2, BeaconDataExtension::PHG},
                                              {3, std::nullopt}});
    }
    {
        SCOPED_TRACE("CallsignLookupServiceType");
        expectRawValues<CallsignLookupServiceType>({{-1, std::nullopt},
                                                    {0, CallsignLookupServiceType::none},
                                                    {1, CallsignLookupServiceType::QRZ},
                                                    {2, CallsignLookupServiceType::HamQTH},
                                                    {3, std::nullopt}});
    }
    // The extremes test both bound checks far from the case range: INT64_MIN fails raw < 0 and
    // INT64_MAX fails raw >= the case count of 3.
    EXPECT_EQ(fromRawValue<BeaconRate>(INT64_MIN), std::nullopt);
    EXPECT_EQ(fromRawValue<BeaconRate>(INT64_MAX), std::nullopt);
}

// Each service gets a distinct key, including none.
TEST(SettingsEnumerations, LookupServicesHaveTheirKeys) {
    EXPECT_EQ(serviceKey(CallsignLookupServiceType::none), "com.ferlow.callsign.service.none");
    EXPECT_EQ(serviceKey(CallsignLookupServiceType::QRZ), "com.ferlow.callsign.service.qrz");
    EXPECT_EQ(serviceKey(CallsignLookupServiceType::HamQTH), "com.ferlow.callsign.service.hamqth");
}

}  // namespace
