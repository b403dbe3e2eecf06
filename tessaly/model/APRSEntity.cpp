/*
 * Holds one APRS station, object or item and tracks its unsaved changes and per-field observers.
 * Every constructor first runs the private StartValues one for the default track colour and
 * invalid symbol, then writes fields directly without announcing them. Every setter goes through
 * assign(), which stores the value, announces the field's key on assigned_ when it has one, and
 * sets dirty_ when the field's sameness rule reports a change; observe() filters those
 * announcements by key. copy() rebuilds an entity through the setters, and isChanged() compares
 * the fields that matter for display and transmission.
 */
#include "tessaly/model/APRSEntity.hpp"

#include <chrono>
#include <utility>

#include "tessaly/APRSDataType.hpp"
#include "tessaly/APRSPacket.hpp"
#include "tessaly/Device.hpp"
#include "tessaly/FrequencyInfo.hpp"
#include "tessaly/MicEStatus.hpp"
#include "tessaly/QRUCategory.hpp"
#include "tessaly/WeatherReport.hpp"
#include "tessaly/model/Config.hpp"

namespace tessaly {

namespace {

constexpr std::string_view kId = "id";
constexpr std::string_view kKilled = "killed";
constexpr std::string_view kMine = "mine";
constexpr std::string_view kName = "name";
constexpr std::string_view kFavorite = "favorite";
constexpr std::string_view kTrackColor = "trackColor";
constexpr std::string_view kSymbol = "symbol";
constexpr std::string_view kComment = "comment";
constexpr std::string_view kStatus = "status";
constexpr std::string_view kLocation = "location";
constexpr std::string_view kRange = "range";
constexpr std::string_view kDirectivity = "directivity";
constexpr std::string_view kSupportsMessaging = "supportsMessaging";
constexpr std::string_view kTxCount = "txCount";
constexpr std::string_view kLastHeard = "lastHeard";
constexpr std::string_view kQruGroup = "qruGroup";
constexpr std::string_view kDirty = "dirty";
// Fields that are not observed by name announce nothing.
constexpr std::string_view kUnobserved;

// Wall-clock time, used for lastHeard and location timestamps of entities built without a packet.
Date now() { return std::chrono::system_clock::now(); }

// Values compare with their own ==; doubles so that NaN differs from itself.
const auto equalValues = [](const auto& a, const auto& b) { return a == b; };

// Shared objects compared by what they hold; two absent ones are the same.
const auto equalPointees = [](const auto& a, const auto& b) { return a && b ? *a == *b : !a && !b; };

// Shared objects that are the same only when they are one object.
const auto sameObject = [](const auto& a, const auto& b) { return a == b; };

// The same rule for the location's numbers: NaN is always a difference.
bool locationDiffers(const Location& a, const Location& b) {
    // Only coordinate, altitude, course and speed count; other Location members, such as the
    // timestamp, never make two locations differ here.
    return !(a.coordinate.latitude == b.coordinate.latitude) || !(a.coordinate.longitude == b.coordinate.longitude) ||
           !(a.altitude == b.altitude) || !(a.course == b.course) || !(a.speed == b.speed);
}

}  // namespace

// ------------------------------------------------------------------ making

APRSEntity::APRSEntity(StartValues)
    : trackColor_(Config::defaultTrackColor()), symbol_(Symbol::invalid()) {}

// Delegates first so trackColor_ and symbol_ get their defaults; the lines below write fields
// directly, so nothing is announced.
APRSEntity::APRSEntity() : APRSEntity(StartValues{}) {
    id_ = Uuid::generate();
    owner_ = Config::localStationCallsign();
    mine_ = true;
    name_ = owner_.description();
    Location nowhere;
    nowhere.timestamp = now();
    location_ = std::make_shared<const Location>(nowhere);
    dirty_ = true;
    lastHeard_ = now();
}

APRSEntity::APRSEntity(const Uuid& id, const APRSPacket& packet) : APRSEntity(StartValues{}) {
    id_ = id;
    // An object or item name wins over the source call, so an object keeps its own name while its
    // owner is the station that sent it.
    name_ = packet.objectName ? *packet.objectName : packet.sourceCallsign.description();
    owner_ = packet.sourceCallsign;
    mine_ = owner_ == Config::localStationCallsign();
    comment_ = packet.comment;
    // A status packet's comment doubles as the status; otherwise a Mic-E status, when present, is
    // turned into text; with neither, status_ stays empty.
    if (packet.dataType == APRSDataType::STATUS) {
        status_ = packet.comment;
    } else if (packet.micEStatus) {
        status_ = description(*packet.micEStatus);
    }
    // Without a symbol in the packet, the invalid symbol from StartValues stays, keeping symbol_
    // non-null.
    if (packet.symbol) symbol_ = packet.symbol;
    range_ = packet.range.value_or(0);
    directivity_ = packet.directivity.value_or(0);
    killed_ = packet.killed;
    frequency_ = packet.frequency;
    // Only the last of several data extensions is kept.
    if (!packet.dataExtensions.empty()) dataExtension_ = packet.dataExtensions.back();
    device_ = packet.device;
    location_ = std::make_shared<const Location>(packet.location());
    supportsMessaging_ = packet.supportsMessaging;
    weather_ = packet.weather();
    // Heard at the packet's location time, not at the moment of decoding.
    lastHeard_ = location_->timestamp;
    lastPath_ = packet.path;
    dirty_ = true;
}

APRSEntity::APRSEntity(const Uuid& id, std::string_view callsign) : APRSEntity(StartValues{}) {
    id_ = id;
    owner_ = Callsign(callsign);
    mine_ = owner_ == Config::localStationCallsign();
    name_ = std::string(callsign);
    Location invalid;
    // A latitude of -180 lies outside any valid range, marking a call sign with no known position.
    invalid.coordinate = Coordinate{-180, -180};
    invalid.timestamp = now();
    location_ = std::make_shared<const Location>(invalid);
    dirty_ = true;
    lastHeard_ = now();
}

APRSEntity::APRSEntity(const Uuid& id, std::string name, Location location) : APRSEntity(StartValues{}) {
    id_ = id;
    owner_ = Config::localStationCallsign();
    mine_ = true;
    name_ = std::move(name);
    dirty_ = true;
    location_ = std::make_shared<const Location>(std::move(location));
    // Unlike the call-sign and blank constructors, lastHeard_ takes the location's own timestamp.
    lastHeard_ = location_->timestamp;
}

APRSEntity::~APRSEntity() = default;

// ------------------------------------------------------------------ change rule

template <typename T, typename Same>
void APRSEntity::assign(T& field, T value, std::string_view key, Same same) {
    // Sameness is judged against the old value before it is overwritten; the key is announced
    // after storing, so observers read the new value, and on a change setDirty() then announces
    // "dirty" too.
    const bool changed = !same(field, value);
    field = std::move(value);
    // An empty key, as kUnobserved, stores the value without announcing anything.
    if (!key.empty()) assigned_.set(key);
    if (changed) setDirty(true);
}

void APRSEntity::setDirty(bool dirty) {
    // Announces "dirty" on every call, even when the flag already had this value.
    dirty_ = dirty;
    assigned_.set(kDirty);
}

void APRSEntity::setId(const Uuid& id) { assign(id_, id, kId, equalValues); }
void APRSEntity::setKilled(bool killed) { assign(killed_, killed, kKilled, equalValues); }
void APRSEntity::setOwner(Callsign owner) { assign(owner_, std::move(owner), kUnobserved, equalValues); }
void APRSEntity::setMine(bool mine) { assign(mine_, mine, kMine, equalValues); }
void APRSEntity::setName(std::string name) { assign(name_, std::move(name), kName, equalValues); }
void APRSEntity::setFavorite(bool favorite) { assign(favorite_, favorite, kFavorite, equalValues); }
void APRSEntity::setTrackColor(const Color& color) { assign(trackColor_, color, kTrackColor, equalValues); }
void APRSEntity::setSymbol(std::shared_ptr<Symbol> symbol) {
    // A null symbol is replaced by the invalid one, so symbol_ stays non-null for symbolIcon(),
    // isWeatherStation() and isChanged(), which dereference it unchecked.
    assign(symbol_, symbol ? std::move(symbol) : Symbol::invalid(), kSymbol, equalPointees);
}
void APRSEntity::setComment(std::optional<std::string> comment) {
    assign(comment_, std::move(comment), kComment, equalValues);
}
void APRSEntity::setStatus(std::optional<std::string> status) {
    assign(status_, std::move(status), kStatus, equalValues);
}
void APRSEntity::setLocation(std::shared_ptr<const Location> location) {
    // A null location becomes a default one; since locations compare by identity, even this fresh
    // default always marks the entity dirty.
    if (!location) location = std::make_shared<const Location>();
    assign(location_, std::move(location), kLocation, sameObject);
}
void APRSEntity::setRange(double metres) { assign(range_, metres, kRange, equalValues); }
void APRSEntity::setDirectivity(double degrees) { assign(directivity_, degrees, kDirectivity, equalValues); }
void APRSEntity::setDataExtension(std::optional<APRSDataExtension> extension) {
    assign(dataExtension_, std::move(extension), kUnobserved, equalValues);
}
void APRSEntity::setScope(Scope scope) { assign(scope_, scope, kUnobserved, equalValues); }
void APRSEntity::setGeofence(GeofenceMode mode) { assign(geofence_, mode, kUnobserved, equalValues); }
void APRSEntity::setDevice(std::shared_ptr<const Device> device) {
    assign(device_, std::move(device), kUnobserved, equalPointees);
}
void APRSEntity::setWeather(std::shared_ptr<WeatherReport> report) {
    // Compared by identity: a new report with the same readings still marks the entity dirty.
    assign(weather_, std::move(report), kUnobserved, sameObject);
}
void APRSEntity::setSupportsMessaging(bool supportsMessaging) {
    assign(supportsMessaging_, supportsMessaging, kSupportsMessaging, equalValues);
}
void APRSEntity::setFrequency(std::shared_ptr<FrequencyInfo> frequency) {
    assign(frequency_, std::move(frequency), kUnobserved, equalPointees);
}
void APRSEntity::setTxCount(int64_t count) { assign(txCount_, count, kTxCount, equalValues); }
void APRSEntity::setLastHeard(Date date) { assign(lastHeard_, date, kLastHeard, equalValues); }
void APRSEntity::setQruGroup(std::shared_ptr<QRUCategory> group) {
    assign(qruGroup_, std::move(group), kQruGroup, equalPointees);
}
void APRSEntity::setLastPath(std::vector<Callsign> path) {
    assign(lastPath_, std::move(path), kUnobserved, equalValues);
}
void APRSEntity::setTacticalName(std::optional<std::string> name) {
    assign(tacticalName_, std::move(name), kUnobserved, equalValues);
}
void APRSEntity::setTacticalSymbol(std::shared_ptr<Symbol> symbol) {
    assign(tacticalSymbol_, std::move(symbol), kUnobserved, equalPointees);
}

// ------------------------------------------------------------------ derived

Color APRSEntity::titleColor() const { return Color::purple().blended(0.8, Color::white()); }

std::optional<EntityIcon> APRSEntity::symbolIcon(SymbolImageSize size) const {
    // When the symbol has no icon address for this size, the result is nullopt.
    if (const auto address = symbol_->iconAddress(size)) return EntityIcon(*address);
    return std::nullopt;
}

bool APRSEntity::isWeatherStation() const {
    if (weather_) return true;
    const auto& station = Symbol::weatherStation();
    // A weather report decides first; otherwise both table and code must match, so the same code
    // on another table is no weather station.
    return symbol_->table() == station->table() && symbol_->code() == station->code();
}

// ------------------------------------------------------------------ copying, comparing

std::shared_ptr<APRSEntity> APRSEntity::copy() const {
    // Each setter below may mark the copy dirty, which is why setDirty(false) comes last.
    auto copy = makeBlank();
    copy->setId(id_);
    copy->setKilled(killed_);
    copy->setOwner(owner_);
    copy->setMine(mine_);
    copy->setName(name_);
    copy->setFavorite(favorite_);
    copy->setTrackColor(trackColor_);
    // Symbol, location, weather and the other shared pointers are passed as they are, so the copy
    // shares those objects and isChanged() sees the same weather report.
    copy->setSymbol(symbol_);
    copy->setComment(comment_);
    copy->setStatus(status_);
    copy->setLocation(location_);
    copy->setRange(range_);
    copy->setDirectivity(directivity_);
    copy->setDataExtension(dataExtension_);
    copy->setScope(scope_);
    copy->setGeofence(geofence_);
    copy->setDevice(device_);
    copy->setWeather(weather_);
    copy->setSupportsMessaging(supportsMessaging_);
    copy->setQruGroup(qruGroup_);
    copy->setLastPath(lastPath_);
    copy->setDirty(false);
    return copy;
}

bool APRSEntity::isChanged(const APRSEntity& other) const {
    // NaN in range, directivity or the location's numbers always counts as changed, even against
    // itself, because each compares with ==.
    if (id_ != other.id_ || killed_ != other.killed_ || !(owner_ == other.owner_) || mine_ != other.mine_ ||
        name_ != other.name_ || !(*symbol_ == *other.symbol_) || comment_ != other.comment_ ||
        status_ != other.status_ || locationDiffers(*location_, *other.location_) || !(range_ == other.range_) ||
        !(directivity_ == other.directivity_) || dataExtension_ != other.dataExtension_ ||
        scope_ != other.scope_ || weather_ != other.weather_) {
        return true;
    }
    return supportsMessaging_ != other.supportsMessaging_;
}

// ------------------------------------------------------------------ observing

const std::vector<std::string_view>& APRSEntity::observableKeys() {
    // Built once on first call; the list holds every key that assign() and setDirty() announce.
    static const std::vector<std::string_view> keys = {
        kId,       kKilled, kMine,  kName,       kFavorite,          kTrackColor, kSymbol,   kComment, kStatus,
        kLocation, kRange,  kDirectivity, kSupportsMessaging, kTxCount, kLastHeard, kQruGroup, kDirty};
    return keys;
}

PropertyObservation APRSEntity::observe(std::string_view key, std::function<void()> observer) const {
    // The key is copied into a string because the caller's view may not outlive the observation;
    // the closure sees each announced key and calls observer only for its own.
    return assigned_.observe([key = std::string(key), observer = std::move(observer)](const std::string_view& assigned) {
        if (assigned == key) observer();
    });
}

}  // namespace tessaly
