#pragma once

// What the map, the info panels and the lists read of an entity without
// knowing its kind. APRSEntity is the one class that adopts both; time,
// coordinate, course, speed, altitude and the mobile flag derive from its
// location and symbol.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaly/Callsign.hpp"
#include "tessaly/Coordinate.hpp"
#include "tessaly/Date.hpp"
#include "tessaly/Location.hpp"
#include "tessaly/model/Color.hpp"
#include "tessaly/model/Unique.hpp"

namespace tessaly {

class Device;
class FrequencyInfo;
class Symbol;

class Entity : public Unique {
public:
    // The id as upper-case 8-4-4-4-12 hexadecimal text.
    virtual std::string key() const { return id().toString(); }
    virtual const std::string& name() const = 0;
    virtual const Callsign& owner() const = 0;
    virtual const Location& location() const = 0;

    // The location lies within 30 metres of 0 N 0 E, which stands for "no
    // position". The invalid coordinate (-180, -180) is not nowhere.
    bool isNowhere() const;
};

class TrackableEntity : public Entity {
public:
    virtual Color titleColor() const = 0;
    virtual const Color& trackColor() const = 0;
    virtual const std::shared_ptr<Symbol>& symbol() const = 0;
    virtual bool favorite() const = 0;
    virtual bool supportsMessaging() const = 0;
    virtual double range() const = 0;        // metres
    virtual double directivity() const = 0;  // degrees
    virtual const std::shared_ptr<const Device>& device() const = 0;
    virtual const std::shared_ptr<FrequencyInfo>& frequency() const = 0;
    virtual const std::vector<Callsign>& lastPath() const = 0;
    virtual const std::optional<std::string>& tacticalName() const = 0;
    virtual const std::shared_ptr<Symbol>& tacticalSymbol() const = 0;

    Date timestamp() const { return location().timestamp; }
    Coordinate coordinate() const { return location().coordinate; }
    // Metres per second; negative when the location has no valid speed.
    double speed() const { return location().speed; }
    // Degrees; negative when the location has no valid course.
    double course() const { return location().course; }
    double altitude() const { return location().altitude; }  // metres
    // Moving (speed above 0), or drawn with a symbol of the mobile type, so a
    // parked car counts as mobile.
    bool mobile() const;
};

}  // namespace tessaly
