/*
 * Checks the catalogue in two ways: against a small JSON whose tocall keys overlap on purpose, and
 * against the shipped catalogue from DeviceCatalogue::shared(). The fixture's expected lists pin
 * the ordering rules, and a reversed copy of the same JSON shows that the order of keys in the
 * file changes nothing. A seeded random sweep compares the indexed identify calls with a plain
 * first-match walk of the ordered lists. Each faulty resource file must leave an empty catalogue
 * and one logged error, and concurrent first calls to shared() must all see one object.
 */
#include "tessaly/DeviceCatalogue.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tessaly/platform/Resources.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using tessaly::Device;
using tessaly::DeviceCatalogue;

// Reduces a lookup result to a comparable string: "none" for a null device, "?" for a device
// without a model.
std::string modelOf(const std::shared_ptr<const Device>& device) { return device ? device->model.value_or("?") : "none"; }

// Tocall keys that overlap on purpose, listed in an order unlike the one the
// catalogue must use.
constexpr const char* overlappingCatalogue = R"({
  "classes": {"ht": {"shown": "HT"}},
  "tocalls": {
    "AP*":    {"model": "any AP"},
    "APK0??": {"model": "two wild"},
    "APK0?n": {"model": "wild digit"},
    "APK00n": {"model": "one digit"},
    "APK003": {"model": "exact"},
    "APK*":   {"model": "run"},
    "APKX??": {"model": "x two"},
    "APKX*":  {"model": "x run"},
    "APQ+":   {"model": "broken"}
  },
  "mice": {
    "_\"": {"vendor": "Yaesu", "model": "FTM-350", "class": "rig"},
    "(5":  {"model": "D578UV"},
    "_ ":  {"model": "VX-8"}
  },
  "micelegacy": {
    ">":  {"prefix": ">", "model": "TH-D7A"},
    ">=": {"prefix": ">", "suffix": "=", "model": "TH-D72"},
    "]":  {"prefix": "]", "model": "TM-D700"},
    "x":  {"suffix": "=", "model": "suffix alone"}
  }
})";

// The same entries with every member's keys in reverse order.
std::string reversedCatalogue() {
    // ordered_json keeps members in insertion order; the plain nlohmann::json sorts object keys,
    // which would undo the reversal when dumped.
    const auto json = nlohmann::ordered_json::parse(overlappingCatalogue);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [member, entries] : json.items()) {
        nlohmann::ordered_json reversed = nlohmann::ordered_json::object();
        std::vector<std::string> keys;
        for (const auto& [key, value] : entries.items()) keys.push_back(key);
        // Inserting the keys last to first makes the dumped text list every member's entries
        // backwards, so the catalogue reads them in the opposite file order.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) reversed[*it] = entries[*it];
        out[member] = reversed;
    }
    return out.dump();
}

class DeviceCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The key "APQ+" fails to compile and is logged; capturing the log keeps that out of the
        // test output while the fixture builds.
        orvia::testing::LogCapture quiet;  // the broken key is logged
        catalogue_ = DeviceCatalogue::fromJSON(overlappingCatalogue);
    }
    DeviceCatalogue catalogue_;
};

TEST_F(DeviceCatalogueTest, MostSpecificTocallWins) {
    struct Row {
        const char* destination;
        const char* model;
    };
    const std::vector<Row> rows = {
        {"APK003", "exact"},
        {"APK003-7", "exact"},
        {"APK004", "one digit"},
        {"APK00A", "two wild"},
        {"APK012", "two wild"},  // same prefix and wildcards as "wild digit": key order decides
        {"APK0", "run"},
        {"APKX12", "x run"},  // fewer wildcards than "x two"
        {"APKZ", "run"},
        {"APRS", "any AP"},
        {"AP", "any AP"},
        {"A", "none"},
        {"BPK003", "none"},
        {"APQ+", "any AP"},  // the key that did not compile is never chosen
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.destination);
        EXPECT_EQ(modelOf(catalogue_.identifyToCall(row.destination)), row.model);
    }
}

TEST_F(DeviceCatalogueTest, ListOrderDoesNotDependOnTheFile) {
    orvia::testing::LogCapture quiet;
    // The reversed JSON must yield the same two lists, element by element, as the fixture built
    // from the original order.
    const auto reversed = DeviceCatalogue::fromJSON(reversedCatalogue());
    auto models = [](const DeviceCatalogue::DeviceList& list) {
        std::vector<std::string> out;
        for (const auto& device : list) out.push_back(modelOf(device));
        return out;
    };
    EXPECT_EQ(models(reversed.toCallDevices()), models(catalogue_.toCallDevices()));
    EXPECT_EQ(models(reversed.micEDevices()), models(catalogue_.micEDevices()));
    // Fixed prefixes are APK003 (6), APK00 (5), then four keys sharing APK0 or APKX (4), APK (3)
    // and AP (2). Among the four, "APKX*" has one wildcard and leads, and the other three have two
    // and follow in key order. "broken" has no pattern and comes last.
    EXPECT_EQ(models(catalogue_.toCallDevices()),
              (std::vector<std::string>{"exact", "one digit", "x run", "two wild", "wild digit", "x two", "run",
                                        "any AP", "broken"}));
    // TH-D72 names both a prefix and a suffix. The three "mice" entries follow as suffix-only
    // devices in key order ("(5" < "_ " < "_\""), then the legacy suffix-only entry, then the
    // legacy prefix-only ones, ">" before "]".
    EXPECT_EQ(models(catalogue_.micEDevices()), (std::vector<std::string>{"TH-D72", "D578UV", "VX-8", "FTM-350",
                                                                          "suffix alone", "TH-D7A", "TM-D700"}));
}

TEST_F(DeviceCatalogueTest, MicECandidates) {
    struct Row {
        const char* name;
        std::optional<std::string> typeCode;
        std::string text;
        const char* model;
    };
    // ">" with "Hello=" fits both TH-D72 and TH-D7A, and the list order picks TH-D72. The empty
    // text has no last byte, so it goes through the slot for the empty text and still finds the
    // prefix-only TH-D7A.
    const std::vector<Row> rows = {
        {"suffix whatever the type code", "`", "On my way_\"", "FTM-350"},
        {"suffix ending in a blank", "'", "Hello_ ", "VX-8"},
        {"prefix and suffix before prefix alone", ">", "Hello=", "TH-D72"},
        {"prefix alone when the suffix differs", ">", "Hello^", "TH-D7A"},
        {"other prefix", "]", "Hello=", "TM-D700"},
        {"empty text", ">", "", "TH-D7A"},
        {"one-character suffix without its prefix", "`", "Hello=", "none"},
        {"no type code", std::nullopt, "Hello=", "none"},
        {"nothing known", "`", "Hello", "none"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Turns the owned optional string into the optional view identifyMicE takes, keeping
        // nullopt for the "no type code" row.
        const auto typeCode = row.typeCode ? std::optional<std::string_view>(*row.typeCode) : std::nullopt;
        EXPECT_EQ(modelOf(catalogue_.identifyMicE(typeCode, row.text)), row.model);
    }
}

// The index must give exactly what a walk of the ordered lists gives.
TEST(DeviceCatalogue, IndexAgreesWithTheOrderedLists) {
    // The size floors keep the sweep from passing trivially on an empty or truncated shipped list.
    const auto& catalogue = DeviceCatalogue::shared();
    ASSERT_GT(catalogue.toCallDevices().size(), 300u);
    ASSERT_GT(catalogue.micEDevices().size(), 20u);

    // A fixed seed gives the same destinations and status texts on every run, so a failure
    // reproduces.
    std::mt19937 random(7);
    const std::string alphabet = "APKDRXZNMLT0123456789-?*";
    std::vector<std::string> destinations;
    for (const auto& device : catalogue.toCallDevices()) {
        // Each key's own shape, with its wildcards filled at random.
        std::string text = device->pattern ? device->pattern->fixedPrefix() : "";
        const int extra = static_cast<int>(random() % 5);
        for (int i = 0; i < extra; ++i) text += alphabet[random() % alphabet.size()];
        destinations.push_back(text);
        // A second copy carries an SSID from "-0" to "-15", so matches must also hold with a
        // trailing SSID.
        destinations.push_back(text + "-" + std::to_string(random() % 16));
    }
    // 2000 further texts: "AP" followed by zero to five random characters, probing the crowded AP
    // branch of the trie.
    for (int i = 0; i < 2000; ++i) {
        std::string text = "AP";
        const int length = static_cast<int>(random() % 6);
        for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
        destinations.push_back(text);
    }
    for (const auto& destination : destinations) {
        std::shared_ptr<const Device> expected;
        // The reference answer is the first device of the ordered list that matches, found by a
        // full walk with no index.
        for (const auto& device : catalogue.toCallDevices()) {
            if (device->matches(destination)) {
                expected = device;
                break;
            }
        }
        // Compares pointers, so the index must return the very same device object, not merely an
        // equal one.
        ASSERT_EQ(catalogue.identifyToCall(destination), expected) << destination;
    }

    const std::vector<std::string> typeCodes = {" ", ">", "]", "`", "'"};
    // Appending zero to two of these characters to "status" spreads the last byte over many suffix
    // slots; with none appended the text simply ends in 's'.
    const std::string endings = "_\"#$()0123456789 =^&|v*:X[1]>";
    for (int i = 0; i < 3000; ++i) {
        std::string text = "status";
        const int length = static_cast<int>(random() % 3);
        for (int k = 0; k < length; ++k) text += endings[random() % endings.size()];
        const std::string& typeCode = typeCodes[random() % typeCodes.size()];
        std::shared_ptr<const Device> expected;
        for (const auto& device : catalogue.micEDevices()) {
            if (device->matches(typeCode, text)) {
                expected = device;
                break;
            }
        }
        ASSERT_EQ(catalogue.identifyMicE(typeCode, text), expected) << typeCode << " " << text;
    }
}

TEST(DeviceCatalogue, ShippedCatalogueIdentifiesKnownDevices) {
    const auto& catalogue = DeviceCatalogue::shared();
    struct Row {
        const char* destination;
        const char* model;
    };
    const std::vector<Row> rows = {
        {"APDR16", "APRSdroid"}, {"APK003", "TH-D72"},   {"APK007", "TH-D7"},      {"APK102-1", "TM-D700"},
        {"APZ186", "UIdigi"}, {"APZ999", "Experimental"}, {"APXR12", "Xrouter"}, {"APX219", "Xastir"},   {"BEACON", "none"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.destination);
        const auto device = catalogue.identifyToCall(row.destination);
        if (std::string(row.model) == "none") {
            EXPECT_FALSE(device);
        } else {
            ASSERT_TRUE(device);
            EXPECT_EQ(device->model, row.model);
        }
    }
    // The type code '`' with a status ending in "_\"" must pick out the FTM-350 by its suffix.
    const auto yaesu = catalogue.identifyMicE(std::string_view("`"), "Hello_\"");
    ASSERT_TRUE(yaesu);
    EXPECT_EQ(yaesu->model, "FTM-350");
    EXPECT_EQ(yaesu->suffix, "_\"");
    // Device's lists of known devices must be the shared catalogue's own lists: the same objects,
    // compared by address.
    EXPECT_EQ(&Device::knownToCallDevices(), &catalogue.toCallDevices());
    EXPECT_EQ(&Device::knownMicEDevices(), &catalogue.micEDevices());
}

TEST(DeviceCatalogue, FaultyCatalogueIdentifiesNothing) {
    struct Row {
        const char* name;
        std::optional<std::string> contents;  // absent: no file at all
        const char* logged;
    };
    // Each row names the text that the single logged error must contain; the "missing" row writes
    // no file at all.
    const std::vector<Row> rows = {
        {"missing", std::nullopt, "Could not find devices json file"},
        {"not JSON", "{\"mice\": ", "parse"},
        {"member missing", R"({"mice": {}, "tocalls": {}})", "micelegacy"},
        {"member of the wrong type", R"({"mice": [], "micelegacy": {}, "tocalls": {}})", "mice"},
        {"entry of the wrong type", R"({"mice": {}, "micelegacy": {}, "tocalls": {"APX": {"model": 3}}})", "type"},
        {"not an object", "[]", "object"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh directory for each row, so one row's file cannot reach the next.
        orvia::testing::TempDir dir;
        // The temporary stream is flushed and closed at the end of this statement, before load()
        // reads the file.
        if (row.contents) std::ofstream(dir / "tocalls.pretty.json") << *row.contents;
        orvia::testing::LogCapture log;
        const auto catalogue = DeviceCatalogue::load(tessaly::Resources(dir.path()));
        EXPECT_TRUE(catalogue.toCallDevices().empty());
        EXPECT_TRUE(catalogue.micEDevices().empty());
        EXPECT_FALSE(catalogue.identifyToCall("APX123"));
        EXPECT_FALSE(catalogue.identifyMicE(std::string_view(">"), "text"));
        const std::string text = log.text();
        EXPECT_NE(text.find("error"), std::string::npos) << text;
        EXPECT_NE(text.find(row.logged), std::string::npos) << text;
        // The first and last newline coincide, so the captured log holds no more than one line.
        EXPECT_EQ(text.find('\n'), text.rfind('\n')) << "logged once: " << text;
    }
}

// Eight threads race into shared(); every one must receive the address of the same catalogue.
TEST(DeviceCatalogue, SharedCatalogueIsBuiltOnceAcrossThreads) {
    std::vector<const DeviceCatalogue*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &DeviceCatalogue::shared(); });
    }
    // Joining before reading seen makes every thread's write visible here.
    for (auto& thread : threads) thread.join();
    for (const auto* catalogue : seen) EXPECT_EQ(catalogue, seen.front());
}

}  // namespace
