/*
 * Tests the user defaults store and its value type, each against the rules set out in the header.
 * Every fixture test opens one or more `Defaults` objects over a `defaults.json` inside a fresh
 * temporary folder, then checks memory, reopened stores, the raw file bytes or the folder listing.
 * The file-level checks cover a restart, file permissions, leftover temporary files, failed
 * renames and files that are set aside as corrupt. The observer checks cover call order,
 * re-entrant writes, exceptions and removal from inside a callback or from another thread.
 */
#include "tessaly/platform/Defaults.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "tests/support/LogCapture.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using tessaly::Defaults;
using tessaly::DefaultsArray;
using tessaly::DefaultsDictionary;
using tessaly::DefaultsValue;
using orvia::testing::LogCapture;
namespace fs = std::filesystem;

// Edge values that the read and round-trip rows use: NaN, infinity and the two ends of the int64
// range.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

// Reads the whole file as raw bytes, so a test can compare it exactly with an earlier copy or
// search it for a key.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first, so a test can plant a damaged or half-written file before any
// store has made the folder.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sorted so the result can be compared with a fixed vector, whatever order the directory iteration
// yields; stray temporary or set-aside files show up as extra names.
std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Equal kinds and equal values, reals compared bit for bit (so NaN and -0.0
// count as round-tripped only when they come back exactly).
bool identical(const DefaultsValue& a, const DefaultsValue& b) {
    // The kinds must match before anything else, because each branch below dereferences
    // `b.get<T>()` without a null check.
    if (a.kind() != b.kind()) {
        return false;
    }
    // Bits rather than `==`: NaN never equals itself, and -0.0 equals 0.0, so `==` could not show
    // whether the exact value survived.
    if (const auto* x = a.get<double>()) {
        return std::bit_cast<uint64_t>(*x) == std::bit_cast<uint64_t>(*b.get<double>());
    }
    if (const auto* x = a.get<DefaultsArray>()) {
        const auto& y = *b.get<DefaultsArray>();
        // The size check must come first, because this form of `std::equal` assumes the second
        // range is at least as long as the first.
        return x->size() == y.size() && std::equal(x->begin(), x->end(), y.begin(), identical);
    }
    if (const auto* x = a.get<DefaultsDictionary>()) {
        const auto& y = *b.get<DefaultsDictionary>();
        // Both maps are ordered by key, so walking them side by side pairs equal keys; a key
        // mismatch at any position means different dictionaries.
        return x->size() == y.size() && std::equal(x->begin(), x->end(), y.begin(), [](const auto& p, const auto& q) {
                   return p.first == q.first && identical(p.second, q.second);
               });
    }
    // Booleans, integers and texts have no inexact cases, so the defaulted equality is enough.
    return a == b;
}

// The `orvia` folder is not created here, so the first write by the store must create it; the
// permission test checks the mode that write gives it.
class DefaultsTest : public ::testing::Test {
protected:
    orvia::testing::TempDir dir;
    fs::path folder = dir / "orvia";
    fs::path file = folder / "defaults.json";
};

TEST(DefaultsValue, KindsStayDistinct) {
    EXPECT_EQ(DefaultsValue(true).kind(), DefaultsValue::Kind::boolean);
    EXPECT_EQ(DefaultsValue(1).kind(), DefaultsValue::Kind::integer);
    // `uint8_t` and `size_t` take the integer template constructor, not the bool or character
    // path, so both give the integer kind.
    EXPECT_EQ(DefaultsValue(uint8_t{7}).kind(), DefaultsValue::Kind::integer);
    EXPECT_EQ(DefaultsValue(size_t{7}).kind(), DefaultsValue::Kind::integer);
    EXPECT_EQ(DefaultsValue(1.0).kind(), DefaultsValue::Kind::real);
    EXPECT_EQ(DefaultsValue("1").kind(), DefaultsValue::Kind::text);
    EXPECT_EQ(DefaultsValue(DefaultsArray{}).kind(), DefaultsValue::Kind::array);
    EXPECT_EQ(DefaultsValue(DefaultsDictionary{}).kind(), DefaultsValue::Kind::dictionary);
    // The defaulted equality compares the variant, so two alternatives never compare equal, even
    // when they hold the same number.
    EXPECT_NE(DefaultsValue(true), DefaultsValue(1));
    EXPECT_NE(DefaultsValue(1), DefaultsValue(1.0));
    EXPECT_NE(DefaultsValue(1), DefaultsValue("1"));
}

// What each typed read gives, by what is stored and what is registered.
TEST_F(DefaultsTest, TypedReadsFollowTheFallbackRules) {
    // One case: what is stored, what is registered, and the expected result of each typed read.
    struct Row {
        const char* name;
        std::optional<DefaultsValue> stored;
        std::optional<DefaultsValue> registered;
        bool asBool;
        int64_t asInteger;
        double asDouble;
        std::optional<std::string> asString;
    };
    const DefaultsValue array = DefaultsArray{1, 2};
    const DefaultsValue dictionary = DefaultsDictionary{{"lat", 1.5}};
    // Example, the NaN row: the bool read converts the stored NaN to false and stops there, even
    // though the registered 3 would read true; the integer read cannot convert NaN, so it falls
    // through to 3; the real read returns NaN as is.
    const Row rows[] = {
        {"nothing at all", {}, {}, false, 0, 0.0, {}},
        {"stored integer", 5, {}, true, 5, 5.0, {}},
        {"stored integer wins over registered", 0, 7, false, 0, 0.0, {}},
        {"registered only", {}, 7, true, 7, 7.0, {}},
        {"stored real truncates", 113.995, {}, true, 113, 113.995, {}},
        {"negative real truncates toward zero", -2.7, {}, true, -2, -2.7, {}},
        {"real below one is a true zero", 0.4, {}, true, 0, 0.4, {}},
        {"registered real truncates", {}, 107.5, true, 107, 107.5, {}},
        {"stored bool", true, {}, true, 1, 1.0, {}},
        {"stored false over registered true", false, true, false, 0, 0.0, {}},
        {"text is not a number, registered answers", "12", 5, true, 5, 5.0, "12"},
        {"text is not a number, nothing registered", "12", {}, false, 0, 0.0, "12"},
        {"number is not a text, registered text answers", 12, "hms", true, 12, 12.0, "hms"},
        {"huge real saturates", 1e300, {}, true, int64Max, 1e300, {}},
        {"two to the 63 saturates", 0x1p63, {}, true, int64Max, 0x1p63, {}},
        {"minus two to the 63 is exact", -0x1p63, {}, true, int64Min, -0x1p63, {}},
        {"minus infinity saturates", -inf, {}, true, int64Min, -inf, {}},
        {"NaN is false and no integer", nan, 3, false, 3, nan, {}},
        {"array is no number", array, 4, true, 4, 4.0, {}},
        {"dictionary is nothing scalar", dictionary, {}, false, 0, 0.0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh store per row discards the previous row's registrations. All rows share one
        // file, so the `removeObject` at the end of each row is what lets the next store load with
        // nothing stored.
        Defaults defaults(file);
        if (row.registered) {
            defaults.registerDefaults({{"key", *row.registered}});
        }
        if (row.stored) {
            defaults.set("key", *row.stored);
        }
        EXPECT_EQ(defaults.boolForKey("key"), row.asBool);
        EXPECT_EQ(defaults.integerForKey("key"), row.asInteger);
        // The NaN row needs `isnan`, since `EXPECT_EQ` on NaN always fails.
        if (std::isnan(row.asDouble)) {
            EXPECT_TRUE(std::isnan(defaults.doubleForKey("key")));
        } else {
            EXPECT_EQ(defaults.doubleForKey("key"), row.asDouble);
        }
        EXPECT_EQ(defaults.stringForKey("key"), row.asString);
        defaults.removeObject("key");
    }
}

// Checks that array and dictionary reads accept only their own kind, and otherwise fall through to
// the registered value or to no value.
TEST_F(DefaultsTest, CollectionReadsTakeOnlyTheirKind) {
    Defaults defaults(file);
    const DefaultsArray presets{"WIDE1-1", "WIDE2-1"};
    const DefaultsDictionary location{{"lat", 48.1}, {"lon", 11.5}};
    defaults.registerDefaults({{"list", presets}, {"place", location}});

    EXPECT_EQ(defaults.arrayForKey("list"), presets);
    EXPECT_EQ(defaults.dictionaryForKey("place"), location);
    EXPECT_EQ(defaults.arrayForKey("place"), std::nullopt);
    EXPECT_EQ(defaults.dictionaryForKey("missing"), std::nullopt);

    defaults.set("list", "not a list");
    // The stored text does not convert to an array, so the registered array answers, while
    // `objectForKey` still returns the raw stored text.
    EXPECT_EQ(defaults.arrayForKey("list"), presets) << "a wrongly typed value must not hide the default";
    EXPECT_EQ(defaults.objectForKey("list"), DefaultsValue("not a list"));

    defaults.set("list", DefaultsArray{"APRS"});
    EXPECT_EQ(defaults.arrayForKey("list"), (DefaultsArray{"APRS"}));
    defaults.removeObject("list");
    // Removing the stored array uncovers the registered one again.
    EXPECT_EQ(defaults.arrayForKey("list"), presets);
    EXPECT_EQ(defaults.objectForKey("missing"), std::nullopt);
}

TEST_F(DefaultsTest, ReopenKeepsEveryKindExactly) {
    // Each entry targets a case a JSON round trip can lose: -0.0, denormals, the largest double,
    // non-finite reals, int64 ends, escapes and non-BMP characters in text, mixed kinds in one
    // array, and an empty dictionary key.
    const DefaultsDictionary values{
        {"real-three", 3.0},
        {"real-negative-zero", -0.0},
        {"real-tenth", 0.1},
        {"real-max", std::numeric_limits<double>::max()},
        {"real-denormal", std::numeric_limits<double>::denorm_min()},
        {"real-nan", nan},
        {"real-inf", inf},
        {"real-minus-inf", -inf},
        {"int-one", 1},
        {"int-min", int64Min},
        {"int-max", int64Max},
        {"bool-true", true},
        {"bool-false", false},
        {"text-empty", ""},
        {"text-tricky", "Zürich \"quoted\" \\ back\nline\ttab \u00b0 \U0001F4E1"},
        {"text-number", "3.0"},
        {"array-mixed", DefaultsArray{1, 1.0, true, "1", DefaultsArray{}, DefaultsDictionary{}}},
        {"dict-nested", DefaultsDictionary{{"inner", DefaultsDictionary{{"deep", DefaultsArray{2.5, false}}}},
                                           {"", "empty key"}}},
    };
    {
        // The inner scope destroys the first store before the reopen, which also exercises the
        // write done at destruction.
        Defaults defaults(file);
        for (const auto& [key, value] : values) {
            defaults.set(key, value);
        }
    }
    Defaults reopened(file);
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        const auto back = reopened.objectForKey(key);
        ASSERT_TRUE(back.has_value());
        // `identical` is used instead of `==`, so NaN and -0.0 pass only when they come back bit
        // for bit.
        EXPECT_TRUE(identical(*back, value)) << "kind " << toString(back->kind());
    }
}

TEST_F(DefaultsTest, RegisteredDefaultsAreNeverWritten) {
    {
        Defaults defaults(file);
        defaults.registerDefaults({{"beacon-rate", 0}, {"msg-max-retries", 3}});
        defaults.set("beacon-rate", 2);
    }
    Defaults reopened(file);
    EXPECT_EQ(reopened.integerForKey("beacon-rate"), 2) << "a stored value survives a restart";
    EXPECT_EQ(reopened.objectForKey("msg-max-retries"), std::nullopt);
    // Searching the raw file shows that the registered key never reaches the disk, not even as a
    // zero value.
    EXPECT_EQ(fileText(file).find("msg-max-retries"), std::string::npos);
}

TEST_F(DefaultsTest, WritesAreAtomicAndPrivate) {
    Defaults defaults(file);
    defaults.set("local-station-callsign", "N0CALL");
    defaults.set("local-station-ssid", 9);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Masking with 07777 drops the file-type bits of `st_mode`, leaving only the permission and
    // special bits to compare.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // The atomic write renames its temporary file over the target, so nothing else may remain in
    // the folder.
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"defaults.json"}) << "no temporary file is left";

    // Already on disk before the store goes away: another reader sees it now.
    Defaults other(file);
    // The first store is still alive here, so this read proves that `set` had already written the
    // file before it returned.
    EXPECT_EQ(other.integerForKey("local-station-ssid"), 9);
}

TEST_F(DefaultsTest, InterruptedWriteLeavesTheFileIntact) {
    {
        Defaults defaults(file);
        defaults.set("beacon-comment", "kept");
    }
    const std::string before = fileText(file);
    // What a crash in the middle of a write leaves behind: a half-written
    // temporary file beside the real one.
    writeText(folder / ".defaults.json.tmp-Ab12Cd", R"({"format": "orvia-defaults", "version": 1, "values": {"beac)");

    // Opening must ignore the half-written temporary and delete it; the real file stays untouched,
    // since opening does not rewrite it.
    Defaults reopened(file);
    EXPECT_EQ(reopened.stringForKey("beacon-comment"), "kept");
    EXPECT_EQ(fileText(file), before);
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"defaults.json"}) << "the stale temporary is cleared";
}

TEST_F(DefaultsTest, FailedWriteIsKeptAndRetried) {
    Defaults defaults(file);
    defaults.set("first", 1);
    // A non-empty folder in the file's place makes the rename fail.
    fs::remove(file);
    // A rename cannot replace a non-empty directory, so every write fails for as long as the
    // blocker exists.
    fs::create_directories(file / "blocker");
    {
        LogCapture log;
        defaults.set("second", 2);
        EXPECT_NE(log.text().find("error settings could not be written"), std::string::npos) << log.text();
        EXPECT_EQ(defaults.integerForKey("second"), 2) << "the value stays in memory";
        // The change is still pending and the blocker is still there, so the retry fails too.
        EXPECT_FALSE(defaults.synchronize());
    }
    // The only name left is the blocking directory: the failed write removed its own temporary
    // file.
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"defaults.json"}) << "no temporary file is left";

    fs::remove_all(file);
    // After the blocker is gone, the pending change is written. The reopen then finds `first` as
    // well, even though its file was deleted, so each write holds the whole stored map.
    EXPECT_TRUE(defaults.synchronize());
    Defaults reopened(file);
    EXPECT_EQ(reopened.integerForKey("first"), 1);
    EXPECT_EQ(reopened.integerForKey("second"), 2);
}

TEST_F(DefaultsTest, CorruptFileIsSetAsideAndLogged) {
    // Builds a value 100 array tags deep, which the loader must reject rather than decode.
    std::string deep = R"({"format": "orvia-defaults", "version": 1, "values": {"k": )";
    for (int i = 0; i < 100; ++i) {
        deep += R"({"array": [)";
    }
    for (int i = 0; i < 100; ++i) {
        deep += "]}";
    }
    deep += "}}";
    const struct {
        const char* name;
        std::string contents;
    } rows[] = {
        {"broken JSON", R"({"format": "orvia-defaults", "values": {)"},
        {"empty file", ""},
        {"not our format", R"([1, 2, 3])"},
        {"unknown version", R"({"format": "orvia-defaults", "version": 99, "values": {}})"},
        {"untagged value", R"({"format": "orvia-defaults", "version": 1, "values": {"a": 5}})"},
        {"tag and body disagree", R"({"format": "orvia-defaults", "version": 1, "values": {"a": {"int": "5"}}})"},
        {"integer out of range",
         R"({"format": "orvia-defaults", "version": 1, "values": {"a": {"int": 18446744073709551615}}})"},
        {"nested too deeply", deep},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the set-aside file from the previous row, so each row starts with only its
        // damaged file.
        fs::remove_all(folder);
        writeText(file, row.contents);
        LogCapture log;
        Defaults defaults(file);

        EXPECT_EQ(defaults.objectForKey("a"), std::nullopt) << "the store starts empty";
        const auto names = folderNames(folder);
        ASSERT_EQ(names.size(), 1u);
        // `rfind(prefix, 0) == 0` is a starts-with test for the set-aside name.
        EXPECT_EQ(names[0].rfind("defaults.json.corrupt-", 0), 0u) << names[0];
        EXPECT_EQ(fileText(folder / names[0]), row.contents) << "the damaged contents are kept";
        EXPECT_NE(log.text().find("error settings file"), std::string::npos) << log.text();
        EXPECT_NE(log.text().find(names[0]), std::string::npos) << "the log says where it went";

        defaults.set("a", 1);
        // The new file and the set-aside file coexist; the store does not overwrite the damaged
        // copy.
        EXPECT_EQ(folderNames(folder).size(), 2u) << "a new file beside the set-aside one";
    }
}

TEST_F(DefaultsTest, ObserversSeeTheNewValueAfterItIsStored) {
    Defaults defaults(file);
    defaults.registerDefaults({{"units", "metric"}});
    std::vector<std::pair<std::string, std::optional<DefaultsValue>>> calls;
    std::vector<std::optional<std::string>> readInside;
    auto observation = defaults.addObserver("units", [&](const std::string& key, const auto& value) {
        calls.emplace_back(key, value);
        // Reading the store from inside the callback only works because no store lock is held
        // during callbacks; the value read is already the new one.
        readInside.push_back(defaults.stringForKey("units"));
    });

    defaults.set("units", "imperial");
    defaults.set("other", "x");
    defaults.set("units", "imperial");  // an equal value is still a write
    defaults.removeObject("units");     // the registered value shows again
    defaults.removeObject("units");     // nothing stored: no change, no call

    // Three calls: both sets of `units` and the first removal. The set of `other` and the second
    // removal, which changed nothing, produce no call.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].first, "units");
    EXPECT_EQ(calls[0].second, DefaultsValue("imperial"));
    EXPECT_EQ(calls[1].second, DefaultsValue("imperial"));
    // After removal, the new value reported is the registered "metric", which is what
    // `objectForKey` gives at that point.
    EXPECT_EQ(calls[2].second, DefaultsValue("metric"));
    EXPECT_EQ(readInside, (std::vector<std::optional<std::string>>{"imperial", "imperial", "metric"}));

    calls.clear();
    observation.remove();
    EXPECT_FALSE(observation.active());
    defaults.set("units", "nautical");
    EXPECT_TRUE(calls.empty()) << "a removed observer is never called again";
}

TEST_F(DefaultsTest, ObserversMayWriteAndRemoveFromInsideACallback) {
    Defaults defaults(file);
    std::vector<std::string> order;
    Defaults::Observation selfRemoving;
    auto onA = defaults.addObserver("a", [&](const std::string&, const auto& value) {
        // `template` is needed because `value` is a generic lambda parameter, so `get` is a
        // dependent member template.
        order.push_back("a=" + std::to_string(*value->template get<int64_t>()));
        if (defaults.integerForKey("a") < 3) {
            defaults.set("a", defaults.integerForKey("a") + 1);  // the same key again
        }
        defaults.set("b", 1);  // and another one
    });
    selfRemoving = defaults.addObserver("b", [&](const std::string&, const auto&) {
        order.push_back("b");
        selfRemoving.remove();
    });
    auto removedLater = defaults.addObserver("a", [&](const std::string&, const auto&) { order.push_back("second"); });

    defaults.set("a", 1);
    // Trace: set a=1 calls onA, which sets a=2, whose onA sets a=3, whose onA sets b, and
    // `selfRemoving` records "b" and removes itself. Then "second" runs for a=3, a=2 and a=1 in
    // turn. So a nested set notifies completely before the outer set's remaining observers run,
    // and each set calls its observers in the order they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"a=1", "a=2", "a=3", "b", "second", "second", "second"}));
    EXPECT_EQ(defaults.integerForKey("a"), 3);
    // Removed during its first call, so the later sets of `b` from the unwinding callbacks reach
    // no one.
    EXPECT_FALSE(selfRemoving.active());
}

TEST_F(DefaultsTest, FailingObserverDoesNotStopTheOthers) {
    Defaults defaults(file);
    int called = 0;
    // Throws on every call; the store must catch it, log it and still call the next observer of
    // the same key.
    auto failing = defaults.addObserver("k", [](const std::string&, const auto&) { throw std::runtime_error("boom"); });
    auto counting = defaults.addObserver("k", [&](const std::string&, const auto&) { ++called; });
    LogCapture log;
    defaults.set("k", 1);
    EXPECT_EQ(called, 1);
    EXPECT_NE(log.text().find("boom"), std::string::npos);
}

TEST_F(DefaultsTest, ObservationMayOutliveTheStore) {
    auto defaults = std::make_unique<Defaults>(file);
    auto observation = defaults->addObserver("k", [](const std::string&, const auto&) {});
    defaults.reset();
    // The registration outlives the store, so the observation stays active, and `remove()` still
    // works on it afterwards.
    EXPECT_TRUE(observation.active());
    observation.remove();
    EXPECT_FALSE(observation.active());
}

TEST_F(DefaultsTest, ConcurrentWritersLoseNothing) {
    constexpr int threads = 4;
    constexpr int writes = 40;
    std::atomic<int> notified{0};
    {
        Defaults defaults(file);
        std::vector<Defaults::Observation> observations;
        for (int t = 0; t < threads; ++t) {
            observations.push_back(defaults.addObserver(
                "counter-" + std::to_string(t), [&](const std::string&, const auto&) { ++notified; }));
        }
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // Each thread writes only its own key, so its read must return its own last write,
            // whatever the other threads are doing.
            workers.emplace_back([&defaults, t] {
                const std::string key = "counter-" + std::to_string(t);
                for (int i = 1; i <= writes; ++i) {
                    defaults.set(key, i);
                    EXPECT_EQ(defaults.integerForKey(key), i);
                }
            });
        }
        for (auto& worker : workers) {
            // All workers are joined before the store's scope ends, so the destructor never races
            // with a `set`.
            worker.join();
        }
    }
    // Every set notifies exactly once, even when it stores a value no different from another
    // write: 4 threads × 40 writes = 160 calls.
    EXPECT_EQ(notified.load(), threads * writes);
    Defaults reopened(file);
    for (int t = 0; t < threads; ++t) {
        // Each key's last write is 40, and it must be the value on disk, so no write from one
        // thread may overwrite another thread's newer value with a stale map.
        EXPECT_EQ(reopened.integerForKey("counter-" + std::to_string(t)), writes);
    }
}

TEST(DefaultsStandardFile, FollowsXdgConfigHome) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    // Saves both variables so they can be restored after the rows, keeping other tests in the
    // process unaffected by the changes below.
    std::vector<Saved> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    const struct {
        const char* name;
        const char* xdg;
        fs::path expected;
    } rows[] = {
        {"absolute XDG_CONFIG_HOME", "/srv/cfg", "/srv/cfg/orvia/defaults.json"},
        {"relative XDG_CONFIG_HOME is ignored", "cfg", "/home/op/.config/orvia/defaults.json"},
        {"empty XDG_CONFIG_HOME is ignored", "", "/home/op/.config/orvia/defaults.json"},
        {"unset XDG_CONFIG_HOME", nullptr, "/home/op/.config/orvia/defaults.json"},
    };
    ::setenv("HOME", "/home/op", 1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.xdg) {
            ::setenv("XDG_CONFIG_HOME", row.xdg, 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        // The expected path changes from row to row, so `standardFile()` must read the environment
        // again on each call.
        EXPECT_EQ(Defaults::standardFile(), row.expected);
    }
    // Restores each variable to its saved value, or unsets it when it was unset before.
    for (const auto& [name, value] : saved) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
}

}  // namespace
