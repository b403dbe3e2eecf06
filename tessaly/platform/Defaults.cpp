/*
 * Keeps settings as tagged values in two layers: values stored in a JSON file, and registered
 * fallbacks that are never written. A read looks in the stored layer first, then the registered
 * one, converting each candidate by a per-type rule. Each change bumps a generation, is written by
 * synchronize() through an atomic file write, and is then passed to the key's observers. The
 * constructor loads the file; an unreadable or damaged file is set aside and the store starts
 * empty. Each Observation owns its registration and unregisters it when destroyed or reassigned.
 */
#include "tessaly/platform/Defaults.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "tessaly/platform/AtomicFile.hpp"
#include "tessaly/platform/Log.hpp"

namespace tessaly {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------- values

std::optional<bool> DefaultsValue::asBool() const {
    // Numbers convert by being non-zero, with NaN counting as false: 0.5 gives true, NaN false.
    // Text, arrays and dictionaries give no value.
    if (const auto* value = get<bool>()) {
        return *value;
    }
    if (const auto* value = get<int64_t>()) {
        return *value != 0;
    }
    if (const auto* value = get<double>()) {
        return !std::isnan(*value) && *value != 0.0;
    }
    return std::nullopt;
}

std::optional<int64_t> DefaultsValue::asInteger() const {
    if (const auto* value = get<bool>()) {
        return *value ? 1 : 0;
    }
    if (const auto* value = get<int64_t>()) {
        return *value;
    }
    // Reals truncate toward zero and saturate at the 64-bit limits: -2.7 gives -2, 1e300 gives
    // INT64_MAX and NaN gives no value.
    if (const auto* value = get<double>()) {
        const double real = *value;
        if (std::isnan(real)) {
            return std::nullopt;
        }
        // 2^63 is the first real above INT64_MAX; -2^63 is exactly INT64_MIN.
        if (real >= 0x1p63) {
            return std::numeric_limits<int64_t>::max();
        }
        if (real < -0x1p63) {
            return std::numeric_limits<int64_t>::min();
        }
        return static_cast<int64_t>(real);  // truncates toward zero
    }
    return std::nullopt;
}

std::optional<double> DefaultsValue::asDouble() const {
    if (const auto* value = get<bool>()) {
        return *value ? 1.0 : 0.0;
    }
    if (const auto* value = get<int64_t>()) {
        // Integers beyond 2^53 are rounded to the nearest representable double.
        return static_cast<double>(*value);
    }
    if (const auto* value = get<double>()) {
        return *value;
    }
    return std::nullopt;
}

std::string_view toString(DefaultsValue::Kind kind) {
    switch (kind) {
        case DefaultsValue::Kind::boolean: return "bool";
        case DefaultsValue::Kind::integer: return "int";
        case DefaultsValue::Kind::real: return "real";
        case DefaultsValue::Kind::text: return "text";
        case DefaultsValue::Kind::array: return "array";
        case DefaultsValue::Kind::dictionary: return "dict";
    }
    // Reached only for a Kind value outside the listed enumerators.
    return "?";
}

// ---------------------------------------------------------------- file form

namespace {

// Stored under "format" in every file and checked on load; any other value makes the file count as
// damaged.
constexpr std::string_view fileFormat = "orvia-defaults";
constexpr int fileVersion = 1;
// Deeper nesting than any setting needs; a file deeper than this is damaged.
constexpr int maximumDepth = 64;

// Each value becomes a one-member object keyed by its kind tag, such as {"int": 5}. Non-finite
// reals become the strings "nan", "inf" and "-inf", because JSON numbers cannot hold them.
json encodeValue(const DefaultsValue& value) {
    json body = std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>) {
                if (std::isnan(v)) {
                    return "nan";
                }
                if (std::isinf(v)) {
                    return v > 0 ? "inf" : "-inf";
                }
                return v;
            } else if constexpr (std::is_same_v<T, DefaultsArray>) {
                json items = json::array();
                for (const auto& item : v) {
                    items.push_back(encodeValue(item));
                }
                return items;
            } else if constexpr (std::is_same_v<T, DefaultsDictionary>) {
                json members = json::object();
                for (const auto& [key, item] : v) {
                    members[key] = encodeValue(item);
                }
                return members;
            } else {
                return v;
            }
        },
        value.storage());
    return json{{std::string(toString(value.kind())), std::move(body)}};
}

// Every decoding failure throws this exception; load() catches it and sets the file aside.
[[noreturn]] void damaged(const std::string& why) { throw std::runtime_error(why); }

DefaultsValue decodeValue(const json& node, int depth) {
    // Top-level values start at depth 1, so values nested more than 64 levels deep make the file
    // count as damaged.
    if (depth > maximumDepth) {
        damaged("values nested too deeply");
    }
    if (!node.is_object() || node.size() != 1) {
        damaged("a value is not an object with one kind tag");
    }
    const auto member = node.begin();
    const std::string& tag = member.key();
    const json& body = member.value();
    if (tag == "bool" && body.is_boolean()) {
        return body.get<bool>();
    }
    if (tag == "int" && body.is_number_integer()) {
        // JSON integers above INT64_MAX are parsed as unsigned; they are refused here rather than
        // wrapped by get<int64_t>().
        if (body.is_number_unsigned() && body.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
            damaged("an integer beyond the 64-bit range");
        }
        return body.get<int64_t>();
    }
    // A "real" body may be any JSON number, including an integer such as 3, or one of the three
    // special strings. Anything else falls through to the error below.
    if (tag == "real") {
        if (body.is_number()) {
            return body.get<double>();
        }
        if (body == "nan") {
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (body == "inf") {
            return std::numeric_limits<double>::infinity();
        }
        if (body == "-inf") {
            return -std::numeric_limits<double>::infinity();
        }
    }
    if (tag == "text" && body.is_string()) {
        return body.get<std::string>();
    }
    if (tag == "array" && body.is_array()) {
        DefaultsArray items;
        items.reserve(body.size());
        for (const auto& item : body) {
            items.push_back(decodeValue(item, depth + 1));
        }
        return items;
    }
    if (tag == "dict" && body.is_object()) {
        DefaultsDictionary members;
        for (const auto& [key, item] : body.items()) {
            members.emplace(key, decodeValue(item, depth + 1));
        }
        return members;
    }
    // Reached for an unknown tag or a body of the wrong JSON type, such as {"bool": 1}.
    damaged("a value tagged \"" + tag + "\" holds " + body.type_name());
}

std::string encodeFile(const DefaultsDictionary& values) {
    json members = json::object();
    for (const auto& [key, value] : values) {
        members[key] = encodeValue(value);
    }
    json root = {{"format", fileFormat}, {"version", fileVersion}, {"values", std::move(members)}};
    // The replace handler substitutes invalid UTF-8 in text instead of throwing, so encoding never
    // stops a write.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

DefaultsDictionary decodeFile(const std::string& text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& error) {
        // Parse errors become the same damage exception, so load() treats them like a bad
        // structure.
        damaged(error.what());
    }
    // A missing "format" yields the default "", so the file counts as foreign. A missing "version"
    // likewise yields 0 and is refused.
    if (!root.is_object() || root.value("format", "") != fileFormat) {
        damaged("not a settings file");
    }
    if (root.value("version", 0) != fileVersion) {
        damaged("unknown version");
    }
    const auto values = root.find("values");
    if (values == root.end() || !values->is_object()) {
        damaged("no values");
    }
    DefaultsDictionary result;
    for (const auto& [key, value] : values->items()) {
        result.emplace(key, decodeValue(value, 1));
    }
    return result;
}

fs::path homeFolder() {
    // HOME wins when it is set and non-empty. Otherwise the password entry of the real user is
    // used, then "/" when neither gives a folder.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    // An entry too large for this buffer makes getpwuid_r fail, which leads to the "/" fallback.
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/";
}

}  // namespace

// ---------------------------------------------------------------- observers

struct Defaults::Observation::Registration {
    Registration(std::string key_, Observer callback_, std::weak_ptr<Observers> owner_)
        : key(std::move(key_)), callback(std::move(callback_)), owner(std::move(owner_)) {}

    const std::string key;
    const Observer callback;
    const std::weak_ptr<Observers> owner;
    // Held while the callback runs, so removal waits for a call in progress on
    // another thread. Recursive: the callback may write the key again, or
    // remove itself.
    std::recursive_mutex callMutex;
    bool active = true;  // guarded by callMutex
};

struct Defaults::Observers {
    std::mutex mutex;
    // Per key, in registration order.
    std::map<std::string, std::vector<std::shared_ptr<Observation::Registration>>, std::less<>> byKey;
};

Defaults::Observation::Observation(std::shared_ptr<Registration> registration)
    : registration_(std::move(registration)) {}

// The moved-from observation has no registration, so its destructor does nothing.
Defaults::Observation::Observation(Observation&& other) noexcept : registration_(std::move(other.registration_)) {}

Defaults::Observation& Defaults::Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        // The current registration is removed first, so assigning over a live observation stops
        // its callback.
        remove();
        registration_ = std::move(other.registration_);
    }
    return *this;
}

Defaults::Observation::~Observation() { remove(); }

void Defaults::Observation::remove() {
    if (!registration_) {
        return;
    }
    // Moved out first, so a second remove(), even one made from inside the callback, finds nothing
    // to do.
    const auto registration = std::move(registration_);
    {
        // Waits for a call already running on another thread. Once active is false, notify() skips
        // this registration even if it is in a snapshot taken earlier.
        std::lock_guard lock(registration->callMutex);
        registration->active = false;
    }
    // When the store is already gone, only the flag is cleared.
    if (const auto owner = registration->owner.lock()) {
        std::lock_guard lock(owner->mutex);
        const auto list = owner->byKey.find(registration->key);
        if (list != owner->byKey.end()) {
            // Removed by pointer identity. An emptied list is erased, so byKey only holds keys
            // that are observed.
            std::erase(list->second, registration);
            if (list->second.empty()) {
                owner->byKey.erase(list);
            }
        }
    }
}

bool Defaults::Observation::active() const {
    if (!registration_) {
        return false;
    }
    std::lock_guard lock(registration_->callMutex);
    return registration_->active;
}

Defaults::Observation Defaults::addObserver(std::string key, Observer callback) {
    // The caller must keep the returned Observation, because destroying it unregisters the
    // callback.
    auto registration = std::make_shared<Observation::Registration>(key, std::move(callback), observers_);
    std::lock_guard lock(observers_->mutex);
    observers_->byKey[std::move(key)].push_back(registration);
    return Observation(std::move(registration));
}

void Defaults::notify(const std::string& key, const std::optional<DefaultsValue>& newValue) {
    std::vector<std::shared_ptr<Observation::Registration>> snapshot;
    {
        std::lock_guard lock(observers_->mutex);
        const auto list = observers_->byKey.find(key);
        if (list == observers_->byKey.end()) {
            return;
        }
        // Callbacks run on this copy with the list mutex released, so they can add or remove
        // observers without deadlock or disturbing the iteration.
        snapshot = list->second;
    }
    for (const auto& registration : snapshot) {
        std::lock_guard lock(registration->callMutex);
        if (!registration->active) {
            continue;
        }
        // Exceptions are logged and swallowed, so one failing observer does not stop the others or
        // the setter.
        try {
            registration->callback(key, newValue);
        } catch (const std::exception& error) {
            TLOG_ERROR("observer of setting \"{}\" failed: {}", key, error.what());
        } catch (...) {
            TLOG_ERROR("observer of setting \"{}\" failed", key);
        }
    }
}

// ---------------------------------------------------------------- store

Defaults::Defaults(fs::path file) : file_(std::move(file)), observers_(std::make_shared<Observers>()) { load(); }

// Writes any unwritten changes; a failure is only logged.
Defaults::~Defaults() { synchronize(); }

Defaults& Defaults::standard() {
    // The logger is made first so that it is destroyed after the store: the
    // last write at exit may have to log.
    (void)log::logger();
    static Defaults instance(standardFile());
    return instance;
}

fs::path Defaults::standardFile() {
    fs::path base;
    // XDG_CONFIG_HOME is used only when it is absolute; a relative or missing value falls back to
    // the home folder's .config.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        base = homeFolder() / ".config";
    }
    return base / "orvia" / "defaults.json";
}

void Defaults::load() {
    // Leftovers from an interrupted write are removed before reading.
    removeStaleTemporaryFiles(file_);
    std::error_code error;
    const auto text = readWholeFile(file_, error);
    std::string problem;
    if (text) {
        try {
            stored_ = decodeFile(*text);
            return;
        } catch (const std::exception& damage) {
            problem = damage.what();
        }
    } else if (error == std::errc::no_such_file_or_directory) {
        // A missing file is a normal first start: the store starts empty and nothing is set aside.
        return;
    } else {
        problem = error.message();
    }
    std::error_code asideError;
    // A read error or damaged contents moves the file aside, so the next write cannot overwrite
    // what is left of it.
    if (const auto aside = setFileAside(file_, asideError)) {
        TLOG_ERROR("settings file {} is unreadable ({}); kept as {}; starting with empty settings", file_.string(),
                   problem, aside->string());
    } else {
        TLOG_ERROR("settings file {} is unreadable ({}) and could not be set aside ({}); starting with empty settings",
                   file_.string(), problem, asideError.message());
    }
}

void Defaults::registerDefaults(const DefaultsDictionary& values) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : values) {
        // A later registration replaces an earlier one for the same key; registered values only
        // live in memory.
        registered_.insert_or_assign(key, value);
    }
}

template <typename T, typename Convert>
std::optional<T> Defaults::read(std::string_view key, Convert convert) const {
    std::lock_guard lock(mutex_);
    // A stored value that the conversion rejects falls through to the registered layer. For
    // example, stored text read by boolForKey returns the registered bool.
    for (const DefaultsDictionary* layer : {&stored_, &registered_}) {
        const auto found = layer->find(key);
        if (found != layer->end()) {
            if (std::optional<T> value = convert(found->second)) {
                return value;
            }
        }
    }
    return std::nullopt;
}

namespace {
template <typename T>
std::optional<T> exactly(const DefaultsValue& value) {
    if (const T* held = value.get<T>()) {
        return *held;
    }
    return std::nullopt;
}
}  // namespace

bool Defaults::boolForKey(std::string_view key) const {
    // A key missing in both layers, or not convertible, gives false; the integer and double
    // getters likewise give 0.
    return read<bool>(key, [](const DefaultsValue& value) { return value.asBool(); }).value_or(false);
}

int64_t Defaults::integerForKey(std::string_view key) const {
    return read<int64_t>(key, [](const DefaultsValue& value) { return value.asInteger(); }).value_or(0);
}

double Defaults::doubleForKey(std::string_view key) const {
    return read<double>(key, [](const DefaultsValue& value) { return value.asDouble(); }).value_or(0.0);
}

std::optional<std::string> Defaults::stringForKey(std::string_view key) const {
    return read<std::string>(key, exactly<std::string>);
}

std::optional<DefaultsArray> Defaults::arrayForKey(std::string_view key) const {
    return read<DefaultsArray>(key, exactly<DefaultsArray>);
}

std::optional<DefaultsDictionary> Defaults::dictionaryForKey(std::string_view key) const {
    return read<DefaultsDictionary>(key, exactly<DefaultsDictionary>);
}

std::optional<DefaultsValue> Defaults::objectForKey(std::string_view key) const {
    return read<DefaultsValue>(key, [](const DefaultsValue& value) { return std::optional(value); });
}

void Defaults::set(std::string_view key, DefaultsValue value) {
    {
        std::lock_guard lock(mutex_);
        stored_.insert_or_assign(std::string(key), value);
        ++generation_;
    }
    // Observers run after the write attempt and outside mutex_, so they may read or set keys
    // themselves.
    synchronize();
    notify(std::string(key), value);
}

void Defaults::removeObject(std::string_view key) {
    std::optional<DefaultsValue> shown;
    {
        std::lock_guard lock(mutex_);
        const auto found = stored_.find(key);
        // A key that is not stored leaves everything alone: no write and no notification.
        if (found == stored_.end()) {
            return;
        }
        stored_.erase(found);
        ++generation_;
        if (const auto registered = registered_.find(key); registered != registered_.end()) {
            // Observers receive the registered value now in effect, or no value when none is
            // registered.
            shown = registered->second;
        }
    }
    synchronize();
    notify(std::string(key), shown);
}

bool Defaults::synchronize() {
    // One writer at a time; whoever comes writes the newest state, so a burst
    // of changes from several threads may share one write.
    std::lock_guard fileLock(fileMutex_);
    DefaultsDictionary snapshot;
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        // Nothing to write when the newest change is already on disk; the destructor after a
        // successful set() takes this path.
        if (generation_ == writtenGeneration_) {
            return true;
        }
        snapshot = stored_;
        generation = generation_;
    }
    std::error_code error;
    // Written without mutex_ held, so reads and sets are not blocked by the disk while fileMutex_
    // keeps writes in order.
    if (!writeFileAtomically(file_, encodeFile(snapshot), error, 0600)) {
        TLOG_ERROR("settings could not be written to {}: {}", file_.string(), error.message());
        // writtenGeneration_ stays behind, so the next synchronize() tries again with the newest
        // state.
        return false;
    }
    // Records the snapshot's generation, not the current one, so a change made during the write is
    // still written next time.
    writtenGeneration_ = generation;
    return true;
}

}  // namespace tessaly
