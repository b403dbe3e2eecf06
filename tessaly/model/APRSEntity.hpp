#pragma once

// What the system knows about one station, APRS object or APRS item: who
// reports it, where it is, how it is drawn and what it last said. Only the
// kinds are ever made (Station, APRSObject, APRSItem); the kind is the class.
//
//   auto station = std::make_shared<Station>(Uuid::generate(), *packet);
//   station->setFavorite(true);          // dirty: the value changed
//   if (station->dirty()) { save(station); station->setDirty(false); }
//   auto packet = APRSPacket::make(*station);   // and back to the wire
//
// Change tracking: every field except `dirty` marks the entity dirty when it
// is assigned a value that differs from the old one (each field has its own
// rule of sameness, see the setters); an equal value leaves `dirty` alone.
// The owner of the entity table saves only dirty entities and clears the flag.
//
// Windows observe the fields listed by observableKeys() by name: observe()
// reports every assignment, also of an equal value, after it is stored.
//
// Entities are shared by reference and carry no lock: one thread at a time
// (the packet hub's queue builds them, the main thread shows and edits them).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessaly/APRSDataExtension.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/model/Entity.hpp"
#include "tessaly/model/GeofenceMode.hpp"
#include "tessaly/model/Observable.hpp"
#include "tessaly/model/Scope.hpp"
#include "tessaly/platform/Uuid.hpp"

namespace tessaly {

class APRSPacket;
class QRUCategory;
class WeatherReport;

// The picture an entity is drawn with: a cell of the symbol sprite sheets, or
// an image of the application given by its name (drawn area objects).
using EntityIcon = std::variant<SymbolImageAddress, std::string>;

class APRSEntity : public TrackableEntity {
public:
    // A blank entity of the local station: new id, owner and name the local
    // call sign, mine, at 0 N 0 E, heard now.
    APRSEntity();
    // Filled from a decoded packet: name (object or item name, else the
    // source call), owner, mine, comment, status, symbol, range, directivity,
    // killed, frequency, the last data extension, device, location, messaging,
    // weather, lastHeard (the packet's time) and the last path. The packet's
    // scope is not taken.
    APRSEntity(const Uuid& id, const APRSPacket& packet);
    // A call sign without a position (imported tracks): at the invalid
    // coordinate (-180, -180), heard now; the name is the text unchanged.
    APRSEntity(const Uuid& id, std::string_view callsign);
    // An own object or item the operator places; heard at the location's time.
    APRSEntity(const Uuid& id, std::string name, Location location);

    APRSEntity(const APRSEntity&) = delete;
    APRSEntity& operator=(const APRSEntity&) = delete;
    ~APRSEntity() override;

    // ---- Kind ---------------------------------------------------------------

    // Station 0, APRSObject 1, APRSItem 2: stored, and used to pick own objects.
    virtual int64_t typeCode() const = 0;

    // ---- Fields (each setter follows the change rule) -------------------------

    const Uuid& id() const override { return id_; }
    void setId(const Uuid& id);
    bool killed() const { return killed_; }
    void setKilled(bool killed);
    // Same call and SSID (a missing SSID counts as "0"); the used flag does not count.
    const Callsign& owner() const override { return owner_; }
    void setOwner(Callsign owner);
    bool mine() const { return mine_; }
    void setMine(bool mine);
    const std::string& name() const override { return name_; }
    void setName(std::string name);
    bool favorite() const override { return favorite_; }
    void setFavorite(bool favorite);
    const Color& trackColor() const override { return trackColor_; }
    void setTrackColor(const Color& color);
    // Never null; null is taken as Symbol::invalid(). Same table and code are the same symbol.
    const std::shared_ptr<Symbol>& symbol() const override { return symbol_; }
    void setSymbol(std::shared_ptr<Symbol> symbol);
    const std::optional<std::string>& comment() const { return comment_; }
    void setComment(std::optional<std::string> comment);
    const std::optional<std::string>& status() const { return status_; }
    void setStatus(std::optional<std::string> status);
    // A location is a shared object: a new one always differs, even with the
    // same contents; assigning the object already held changes nothing.
    const Location& location() const override { return *location_; }
    const std::shared_ptr<const Location>& locationObject() const { return location_; }
    void setLocation(std::shared_ptr<const Location> location);
    void setLocation(const Location& location) { setLocation(std::make_shared<const Location>(location)); }
    // A value that is not a number differs from everything, itself included.
    double range() const override { return range_; }
    void setRange(double metres);
    double directivity() const override { return directivity_; }
    void setDirectivity(double degrees);
    const std::optional<APRSDataExtension>& dataExtension() const { return dataExtension_; }
    void setDataExtension(std::optional<APRSDataExtension> extension);
    Scope scope() const { return scope_; }
    void setScope(Scope scope);
    GeofenceMode geofence() const { return geofence_; }
    void setGeofence(GeofenceMode mode);
    // Same vendor and model are the same device.
    const std::shared_ptr<const Device>& device() const override { return device_; }
    void setDevice(std::shared_ptr<const Device> device);
    // Shared object: only the report already held is the same.
    const std::shared_ptr<WeatherReport>& weather() const { return weather_; }
    void setWeather(std::shared_ptr<WeatherReport> report);
    bool supportsMessaging() const override { return supportsMessaging_; }
    void setSupportsMessaging(bool supportsMessaging);
    // Equal announcements are the same frequency.
    const std::shared_ptr<FrequencyInfo>& frequency() const override { return frequency_; }
    void setFrequency(std::shared_ptr<FrequencyInfo> frequency);
    // How often this own entity has been transmitted.
    int64_t txCount() const { return txCount_; }
    void setTxCount(int64_t count);
    Date lastHeard() const { return lastHeard_; }
    void setLastHeard(Date date);
    // The category under which an own object answers QRU queries; same query text is the same.
    const std::shared_ptr<QRUCategory>& qruGroup() const { return qruGroup_; }
    void setQruGroup(std::shared_ptr<QRUCategory> group);
    const std::vector<Callsign>& lastPath() const override { return lastPath_; }
    void setLastPath(std::vector<Callsign> path);
    const std::optional<std::string>& tacticalName() const override { return tacticalName_; }
    void setTacticalName(std::optional<std::string> name);
    const std::shared_ptr<Symbol>& tacticalSymbol() const override { return tacticalSymbol_; }
    void setTacticalSymbol(std::shared_ptr<Symbol> symbol);

    // Unsaved changes. Only an explicit assignment clears it.
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty);

    // ---- Derived values -------------------------------------------------------

    // The system purple blended 80 % toward white; stations override it.
    Color titleColor() const override;
    // The icon of the symbol; objects show drawn area objects by their shape.
    virtual std::optional<EntityIcon> symbolIcon(SymbolImageSize size = SymbolImageSize::px24) const;
    // A weather report, or the primary-table weather symbol "/_" (the
    // alternate-table weather site does not count).
    bool isWeatherStation() const;

    // ---- Copying and comparing ------------------------------------------------

    // A clean entity of the same kind under the same id, sharing symbol,
    // colour, location, weather and QRU category. Frequency, transmit count,
    // tactical name and symbol are not copied, and lastHeard is now: an
    // editor that renames a transmitted own object goes on with a copy that
    // counts as never transmitted.
    std::shared_ptr<APRSEntity> copy() const;

    // The two differ on what matters for display and transmission: id,
    // killed, owner, mine, name, symbol, comment, status, latitude, longitude,
    // altitude, course, speed, range, directivity, data extension, scope,
    // weather (the same report) and messaging. Not compared: favourite, track
    // colour, geofence, device, frequency, transmit count, lastHeard, QRU
    // category, last path, the tactical fields and dirty.
    bool isChanged(const APRSEntity& other) const;

    // Equal ids, whatever the kinds; containers hold one entry per id.
    bool isEqual(const APRSEntity* other) const { return other && other->id_ == id_; }
    std::size_t hash() const { return std::hash<Uuid>{}(id_); }
    friend bool operator==(const APRSEntity& a, const APRSEntity& b) { return a.id_ == b.id_; }

    // For containers of shared entities keyed by id.
    struct IdHash {
        std::size_t operator()(const std::shared_ptr<APRSEntity>& entity) const { return entity ? entity->hash() : 0; }
    };
    struct IdEqual {
        bool operator()(const std::shared_ptr<APRSEntity>& a, const std::shared_ptr<APRSEntity>& b) const {
            return a && b ? *a == *b : a == b;
        }
    };

    // ---- Observing fields by name ----------------------------------------------

    // "id", "killed", "mine", "name", "favorite", "trackColor", "symbol",
    // "comment", "status", "location", "range", "directivity",
    // "supportsMessaging", "txCount", "lastHeard", "qruGroup", "dirty".
    static const std::vector<std::string_view>& observableKeys();
    // Calls `observer` after every assignment of the field `key`, on the
    // assigning thread, until the observation is dropped.
    PropertyObservation observe(std::string_view key, std::function<void()> observer) const;

protected:
    // A blank entity of the receiver's own kind, for copy().
    virtual std::shared_ptr<APRSEntity> makeBlank() const = 0;

private:
    struct StartValues {};
    explicit APRSEntity(StartValues);

    // Stores `value`, announces the assignment of `key` (none for fields not
    // observed by name), then marks the entity dirty when `same` says the
    // value changed.
    template <typename T, typename Same>
    void assign(T& field, T value, std::string_view key, Same same);

    Uuid id_;
    bool killed_ = false;
    Callsign owner_;
    bool mine_ = true;
    std::string name_;
    bool favorite_ = false;
    Color trackColor_;
    std::shared_ptr<Symbol> symbol_;
    std::optional<std::string> comment_;
    std::optional<std::string> status_;
    std::shared_ptr<const Location> location_;
    double range_ = 0;
    double directivity_ = 0;
    std::optional<APRSDataExtension> dataExtension_;
    Scope scope_ = Scope::private_();
    GeofenceMode geofence_ = GeofenceMode::none();
    std::shared_ptr<const Device> device_;
    std::shared_ptr<WeatherReport> weather_;
    bool supportsMessaging_ = false;
    std::shared_ptr<FrequencyInfo> frequency_;
    int64_t txCount_ = 0;
    Date lastHeard_;
    std::shared_ptr<QRUCategory> qruGroup_;
    std::vector<Callsign> lastPath_;
    std::optional<std::string> tacticalName_;
    std::shared_ptr<Symbol> tacticalSymbol_;
    bool dirty_ = true;

    Observable<std::string_view> assigned_;
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::APRSEntity> {
    std::size_t operator()(const tessaly::APRSEntity& entity) const noexcept { return entity.hash(); }
};
