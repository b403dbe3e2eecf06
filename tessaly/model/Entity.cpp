#include "tessaly/model/Entity.hpp"

#include <cmath>

#include "tessaly/Symbol.hpp"
#include "tessaly/model/Config.hpp"

namespace tessaly {

bool Entity::isNowhere() const {
    // A coordinate off the globe (the invalid coordinate -180, -180 among
    // them) lies in no region, although its trigonometry would wrap it onto
    // 0 N 0 E.
    const Coordinate& here = location().coordinate;
    const bool onTheGlobe = std::fabs(here.latitude) <= 90 && std::fabs(here.longitude) <= 180;
    return onTheGlobe && Config::nullIsland().contains(here);
}

bool TrackableEntity::mobile() const {
    if (speed() > 0) return true;
    const auto& drawnWith = symbol();
    return drawnWith && drawnWith->type() == Symbol::SymbolType::mobile;
}

}  // namespace tessaly
