/*
 * Tests Device, the catalogue entry that maps a tracker to its vendor and model. The entry has a
 * semicolon-delimited stored form with four fields. It reads exact class words and catalogue JSON,
 * and compares entries by vendor and model only. It builds match patterns from Mic-E, legacy Mic-E
 * and tocall keys. The tests also pin which prefix, suffix and type-code combinations satisfy the
 * Mic-E rule.
 */
#include "tessaly/Device.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/LogCapture.hpp"

namespace {

using tessaly::Device;
using Class = Device::DeviceClass;

// Builds a default Device with only prefix and suffix set, so Mic-E rows differ in nothing else.
Device micE(std::optional<std::string> prefix, std::optional<std::string> suffix) {
    Device device;
    device.prefix = std::move(prefix);
    device.suffix = std::move(suffix);
    return device;
}

TEST(Device, StoredFormRoundTrip) {
    Device device;
    device.deviceClass = Class::ht;
    device.messaging = true;
    // An absent vendor and model are written as empty fields, and messaging true is written as "1"
    // (false as "0", as the Kenwood case shows).
    EXPECT_EQ(device.delimited(), ";;ht;1");
    const Device back = Device::fromDelimited(device.delimited());
    // Reading back gives present empty strings, not absent ones, so absent fields do not survive a
    // round trip.
    EXPECT_EQ(back.vendor, std::optional<std::string>(""));
    EXPECT_EQ(back.model, std::optional<std::string>(""));
    EXPECT_EQ(back.deviceClass, Class::ht);
    EXPECT_TRUE(back.messaging);

    const Device kenwood("Kenwood", "TH-D72", "ht");
    EXPECT_EQ(kenwood.delimited(), "Kenwood;TH-D72;ht;0");
    // Fields past the fourth are ignored; a fourth field of "1" sets messaging.
    const Device read = Device::fromDelimited("Kenwood;TH-D72;rig;1;extra");
    EXPECT_EQ(read.vendor, "Kenwood");
    EXPECT_EQ(read.model, "TH-D72");
    EXPECT_EQ(read.deviceClass, Class::rig);
    EXPECT_TRUE(read.messaging);

    // Not escaped: a ";" in the vendor shifts the fields.
    const Device shifted = Device::fromDelimited(Device("A;B", "M", "ht").delimited());
    // "A;B;M;ht;0" splits as vendor "A", model "B", class word "M" (no class), and a fourth field
    // "ht" that is not "1", so messaging is false.
    EXPECT_EQ(shifted.vendor, "A");
    EXPECT_EQ(shifted.model, "B");
    EXPECT_EQ(shifted.deviceClass, std::nullopt);
    EXPECT_FALSE(shifted.messaging);
}

TEST(Device, ShortStoredTextReadsAsEmptyFields) {
    // Text with fewer than four fields still yields present vendor and model, and messaging
    // defaults to false.
    for (const char* text : {"", "Vendor", "Vendor;Model", "Vendor;Model;ht"}) {
        SCOPED_TRACE(text);
        const Device device = Device::fromDelimited(text);
        EXPECT_TRUE(device.vendor.has_value());
        EXPECT_TRUE(device.model.has_value());
        EXPECT_FALSE(device.messaging);
    }
    // The third field alone is enough to set the class.
    EXPECT_EQ(Device::fromDelimited("Vendor;Model;ht").deviceClass, Class::ht);
}

TEST(Device, ClassWordsAreExact) {
    // Each of the nine class words maps to a class whose toString gives back the same word.
    for (const char* word : {"digi", "wx", "rig", "app", "dstar", "tracker", "satellite", "ht", "software"}) {
        SCOPED_TRACE(word);
        const auto value = tessaly::deviceClassFromRawValue(word);
        ASSERT_TRUE(value);
        EXPECT_EQ(tessaly::toString(*value), word);
    }
    // Matching is exact: a different case, an unknown word or a trailing blank each gives no
    // class.
    for (const char* word : {"", "HT", "igate", "ht "}) EXPECT_EQ(tessaly::deviceClassFromRawValue(word), std::nullopt);
    EXPECT_EQ(tessaly::deviceClassFromValue(nlohmann::json("wx")), Class::wx);
    // A JSON value that is not a string, or is null, gives no class rather than throwing.
    EXPECT_EQ(tessaly::deviceClassFromValue(nlohmann::json(3)), std::nullopt);
    EXPECT_EQ(tessaly::deviceClassFromValue(nlohmann::json()), std::nullopt);
    // The constructor never throws on its class word; an unknown or absent word just leaves
    // deviceClass empty.
    EXPECT_EQ(Device("V", "M", "nonsense").deviceClass, std::nullopt);
    EXPECT_EQ(Device("V", "M", std::nullopt).deviceClass, std::nullopt);
}

TEST(Device, EqualityAndTextGoByVendorAndModel) {
    Device a("Kenwood", "TH-D72", "ht");
    Device b("Kenwood", "TH-D72", "rig");
    b.messaging = true;
    b.suffix = "=";
    // Equality ignores class, messaging and suffix.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Device("Kenwood", "TH-D74", "ht"));
    // withModel leaves vendor absent, and equality tells absent apart from "".
    EXPECT_NE(Device::withModel("X"), Device("", "X", std::nullopt));  // absent vendor is not the empty vendor

    // description prefers the model, falls back to the vendor, and is empty when both are absent.
    EXPECT_EQ(a.description(), "TH-D72");
    Device vendorOnly;
    vendorOnly.vendor = "Yaesu";
    EXPECT_EQ(vendorOnly.description(), "Yaesu");
    EXPECT_EQ(Device().description(), "");
}

TEST(Device, ReadsCatalogueObjects) {
    const auto json = nlohmann::json::parse(R"({"vendor": "Kenwood", "model": "TH-D72", "class": "ht",
        "prefix": ">", "suffix": "=", "features": ["messaging", "other"], "extra": 1})");
    // Unknown keys and unknown feature words are ignored; the feature "messaging" sets messaging.
    // Reading JSON builds no pattern.
    const Device device = Device::fromJSON(json);
    EXPECT_EQ(device.vendor, "Kenwood");
    EXPECT_EQ(device.model, "TH-D72");
    EXPECT_EQ(device.deviceClass, Class::ht);
    EXPECT_EQ(device.prefix, ">");
    EXPECT_EQ(device.suffix, "=");
    EXPECT_TRUE(device.messaging);
    EXPECT_FALSE(device.pattern);

    // A null model reads as absent, and an unknown class word ("igate") gives no class instead of
    // an error.
    const Device sparse = Device::fromJSON(nlohmann::json::parse(R"({"model": null, "class": "igate", "features": []})"));
    EXPECT_EQ(sparse.model, std::nullopt);
    EXPECT_EQ(sparse.deviceClass, std::nullopt);
    EXPECT_FALSE(sparse.messaging);

    // Wrong JSON types throw from fromJSON, including a non-string class, which
    // deviceClassFromValue alone would turn into nullopt, and a top-level array.
    for (const char* wrong : {R"({"model": 5})", R"({"class": true})", R"({"features": "messaging"})",
                              R"({"features": [1]})", R"([])"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(Device::fromJSON(nlohmann::json::parse(wrong)), nlohmann::json::exception);
    }
}

TEST(Device, BuildsPatternsFromCatalogueKeys) {
    struct Row {
        const char* name;
        Device device;
        std::string source;
    };
    // The legacy builder takes its prefix ">" and suffix "=" from the device passed in.
    Device legacy = micE(">", "=");
    // Mic-E keys become an end-anchored suffix with metacharacters escaped. Legacy patterns ignore
    // the key and wrap the device prefix and suffix as "^prefix.*suffix$". Tocall keys map "?" to
    // ".", "*" to ".*" and "n" to "\d", anchored only at the start.
    const std::vector<Row> rows = {
        {"mice", Device::buildMicEPattern("_\"", Device()), "_\"$"},
        {"mice metacharacters", Device::buildMicEPattern("*v", Device()), "\\*v$"},
        {"legacy both", Device::buildLegacyMicEPattern("ignored", legacy), "^>.*=$"},
        {"legacy prefix", Device::buildLegacyMicEPattern("", micE("]", std::nullopt)), "^\\].*$"},
        {"tocall wildcards", Device::buildToCallPattern("APK0??", Device()), "^APK0.."},
        {"tocall run", Device::buildToCallPattern("APZ*", Device()), "^APZ.*"},
        {"tocall digits", Device::buildToCallPattern("APKDXn", Device()), "^APKDX\\d"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.device.pattern);
        EXPECT_EQ(row.device.pattern->source(), row.source);
    }
    // The Mic-E builder stores its key as the suffix; the legacy builder keeps the device's own
    // suffix.
    EXPECT_EQ(Device::buildMicEPattern("_\"", Device()).suffix, "_\"");
    EXPECT_EQ(Device::buildLegacyMicEPattern("ignored", legacy).suffix, "=");
}

TEST(Device, KeyThatDoesNotCompileLeavesNoPattern) {
    orvia::testing::LogCapture log;
    // A key whose pattern cannot be built leaves the device with no pattern and logs a warning
    // instead of throwing.
    const Device device = Device::buildToCallPattern("AP+X", Device::withModel("M"));
    EXPECT_FALSE(device.pattern);
    // Without a pattern, matches is false even for the key's own text.
    EXPECT_FALSE(device.matches("AP+X"));
    EXPECT_NE(log.text().find("warning"), std::string::npos) << log.text();
}

TEST(Device, TocallPatternsMatchDestinationCalls) {
    struct Row {
        const char* key;
        const char* destination;
        bool expected;
    };
    // Only the start is anchored, so longer calls and "-9" style suffixes still match, while calls
    // too short for the wildcards ("APK00") do not.
    const std::vector<Row> rows = {
        {"APK0??", "APK004", true},  {"APK0??", "APK0045", true}, {"APK0??", "APK00", false},
        {"APKDXn", "APKDX7", true},  {"APKDXn", "APKDXA", false}, {"APZ*", "APZ", true},
        {"APZ*", "APZQQQ-15", true}, {"APDR??", "APDR16-9", true}, {"APDR??", "APDR1", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " / " + row.destination);
        EXPECT_EQ(Device::buildToCallPattern(row.key, Device()).matches(row.destination), row.expected);
    }
    // A device with no pattern matches no destination.
    EXPECT_FALSE(Device().matches("APK004"));
}

TEST(Device, MicERule) {
    struct Row {
        const char* name;
        Device device;
        std::optional<std::string> typeCode;
        std::string text;
        bool expected;
    };
    // A two-character suffix at the end matches under any type code. A one-character suffix never
    // matches alone. A prefix must equal the type code, and with both set, both must hold.
    // Matching is case-sensitive.
    const std::vector<Row> rows = {
        {"two-character suffix, any type code", micE(std::nullopt, "_\""), "`", "Hello_\"", true},
        {"two-character suffix, no type code", micE(std::nullopt, "_\""), std::nullopt, "Hello_\"", true},
        {"suffix elsewhere", micE(std::nullopt, "_\""), "`", "_\"Hello", false},
        {"suffix ending in a blank", micE(std::nullopt, "_ "), "`", "Hello_ ", true},
        {"one-character suffix alone never", micE(std::nullopt, "="), ">", "Hello=", false},
        {"prefix and suffix", micE(">", "="), ">", "Hello=", true},
        {"prefix and suffix, other ending", micE(">", "="), ">", "Hello^", false},
        {"prefix and suffix, other type code", micE(">", "="), "]", "Hello=", false},
        {"prefix and suffix, no type code", micE(">", "="), std::nullopt, "Hello=", false},
        {"prefix only", micE(">", std::nullopt), ">", "Hello", true},
        {"prefix only, other type code", micE(">", std::nullopt), "`", "Hello", false},
        {"prefix only, no type code", micE(">", std::nullopt), std::nullopt, "Hello", false},
        {"case matters", micE(std::nullopt, "^v"), "`", "text^V", false},
        {"nothing to go by", Device(), "`", "Hello", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Builds a string_view into the row's own string, which stays valid while the row does.
        const auto typeCode = row.typeCode ? std::optional<std::string_view>(*row.typeCode) : std::nullopt;
        EXPECT_EQ(row.device.matches(typeCode, row.text), row.expected);
    }
}

}  // namespace
