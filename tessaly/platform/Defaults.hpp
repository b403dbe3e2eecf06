#pragma once

// The user defaults: a persistent per-user map from text keys to typed values,
// with a registration layer held in memory.
//
// Values. A `DefaultsValue` is a bool, a 64-bit integer, a double, a UTF-8
// text, an array or a dictionary of values. The kinds stay distinct in memory
// and on disk: a stored 3.0 is still a real after a restart, a stored `true`
// is never the integer 1.
//
// Reads. Every typed read looks at the stored value, then at the registered
// default, then gives 0, 0.0, false or no value. At each layer the value is
// converted to the kind of the read:
//   - integer read: an integer as is; a bool as 0 or 1; a real truncated
//     toward zero (113.995 reads 113, -2.7 reads -2), saturated at the ends of
//     the int64 range (so a huge or infinite real never overflows); NaN does
//     not convert.
//   - real read: a real as is; an integer widened; a bool as 0.0 or 1.0.
//   - bool read: a bool as is; a number is true when non-zero (NaN is false).
//   - text, array and dictionary reads take only their own kind.
// A text never reads as a number and a number never reads as a text.
// A value that does not convert for a read counts as absent for that read:
// the next layer answers. So a stored "12" under a key registered as 5 reads 5
// through `integerForKey`, and 0 when nothing is registered. A wrongly typed
// value (a hand-edited file, an older version) therefore never hides the
// registered default.
//
// Writes. `set` stores a value, `removeObject` removes the stored one so the
// registered default shows again. Registered defaults are never written to
// disk. Every change is written to the file before `set`/`removeObject`
// returns, so nothing is lost at exit; a failed write is logged and retried at
// the next change, at `synchronize()` and at destruction.
//
// File. One JSON file, by default `$XDG_CONFIG_HOME/orvia/defaults.json`
// (`~/.config/orvia/defaults.json` when XDG_CONFIG_HOME is unset or not an
// absolute path). Every value is tagged with its kind, so the file round-trips
// exactly; non-finite reals are written as the texts "nan", "inf", "-inf":
//   {"format": "orvia-defaults", "version": 1,
//    "values": {"beacon-rate": {"int": 2}, "qru-distance": {"real": 80000.0},
//               "beacon-manual-location": {"dict": {"lat": {"real": 48.1}, ...}},
//               "alerts": {"array": [{"text": "..."}]}, "flag": {"bool": true}}}
// Written atomically: a temporary file in the same folder (mode 0600), fsync,
// rename over the file, fsync of the folder. A folder that is created is made
// with mode 0700. A file that cannot be read or decoded is renamed aside as
// `<file>.corrupt-<UTC yyyymmddThhmmss>` and logged as an error; the store then
// starts empty. Temporary files left by a crash are removed when a store opens.
// Texts must be UTF-8; invalid bytes are written as U+FFFD.
//
// Observers. `addObserver(key, callback)` calls `callback(key, newValue)` after
// each `set` of the key (also one that stores an equal value) and after a
// `removeObject` that removed a stored value; `newValue` is what `objectForKey`
// then gives. Callbacks run on the writing thread, after the value is stored and
// written, with no lock of the store held: they may read and write the store.
// Registration does not notify. The returned `Observation` removes the observer
// when it is destroyed or `remove()`d; once that returns, the callback is never
// called again (a call running on another thread is waited for, so do not
// remove an observer while holding a lock that its callback takes).
//
// Threads. Every member function may be called from any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace tessaly {

class DefaultsValue;
using DefaultsArray = std::vector<DefaultsValue>;
using DefaultsDictionary = std::map<std::string, DefaultsValue, std::less<>>;

class DefaultsValue {
public:
    enum class Kind { boolean, integer, real, text, array, dictionary };
    using Storage = std::variant<bool, int64_t, double, std::string, DefaultsArray, DefaultsDictionary>;

    DefaultsValue(bool value) : storage_(value) {}
    // Any integer type other than bool and the character types; unsigned values
    // above INT64_MAX wrap.
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                 !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
                 !std::is_same_v<T, wchar_t>)
    DefaultsValue(T value) : storage_(static_cast<int64_t>(value)) {}
    DefaultsValue(double value) : storage_(value) {}
    DefaultsValue(float value) : storage_(static_cast<double>(value)) {}
    DefaultsValue(std::string value) : storage_(std::move(value)) {}
    DefaultsValue(std::string_view value) : storage_(std::string(value)) {}
    DefaultsValue(const char* value) : storage_(std::string(value)) {}
    DefaultsValue(DefaultsArray value) : storage_(std::move(value)) {}
    DefaultsValue(DefaultsDictionary value) : storage_(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    const Storage& storage() const { return storage_; }
    // The value when it is of kind T (bool, int64_t, double, std::string,
    // DefaultsArray, DefaultsDictionary), else null.
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&storage_);
    }

    // The conversions of the typed reads (see the top of this file); no value
    // when this kind does not convert.
    std::optional<bool> asBool() const;
    std::optional<int64_t> asInteger() const;
    std::optional<double> asDouble() const;

    friend bool operator==(const DefaultsValue&, const DefaultsValue&) = default;

private:
    Storage storage_;
};

std::string_view toString(DefaultsValue::Kind kind);

class Defaults {
public:
    using Observer = std::function<void(const std::string& key, const std::optional<DefaultsValue>& newValue)>;

    // Keeps an observer registered while it lives. Move-only; outliving the
    // store is harmless.
    class [[nodiscard]] Observation {
    public:
        Observation() = default;
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;
        ~Observation();
        void remove();
        bool active() const;

        struct Registration;  // opaque

    private:
        friend class Defaults;
        explicit Observation(std::shared_ptr<Registration> registration);
        std::shared_ptr<Registration> registration_;
    };

    // A store over `file`: loads it now (a missing file is an empty store).
    explicit Defaults(std::filesystem::path file);
    // Writes any change that is not yet on disk.
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    // The process-wide store over `standardFile()`, opened on first use.
    static Defaults& standard();
    // `$XDG_CONFIG_HOME/orvia/defaults.json`, or `~/.config/orvia/defaults.json`.
    static std::filesystem::path standardFile();

    const std::filesystem::path& file() const { return file_; }

    // Adds to (and replaces entries of) the registration layer. Memory only.
    void registerDefaults(const DefaultsDictionary& values);

    bool boolForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<DefaultsArray> arrayForKey(std::string_view key) const;
    std::optional<DefaultsDictionary> dictionaryForKey(std::string_view key) const;
    // The stored value, else the registered one, of whatever kind.
    std::optional<DefaultsValue> objectForKey(std::string_view key) const;

    void set(std::string_view key, DefaultsValue value);
    void removeObject(std::string_view key);

    // Writes pending changes now. False when the file could not be written
    // (already logged); the change stays pending.
    bool synchronize();

    Observation addObserver(std::string key, Observer callback);

private:
    struct Observers;

    template <typename T, typename Convert>
    std::optional<T> read(std::string_view key, Convert convert) const;
    void load();
    void notify(const std::string& key, const std::optional<DefaultsValue>& newValue);

    const std::filesystem::path file_;
    mutable std::mutex mutex_;  // guards the maps and generation_
    DefaultsDictionary registered_;
    DefaultsDictionary stored_;
    uint64_t generation_ = 0;  // bumped by every change of stored_

    std::mutex fileMutex_;  // serialises writes; guards writtenGeneration_
    uint64_t writtenGeneration_ = 0;

    std::shared_ptr<Observers> observers_;
};

}  // namespace tessaly
