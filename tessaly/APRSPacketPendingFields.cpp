// Rules of the packet record that need value types the codec does not hold yet
// (weather reports, Mic-E statuses). No such value can be attached to
// a packet until its type exists, so these have nothing to do today; each
// module replaces its part here when it lands:
//   - weather: applyWeatherRule() (weather symbol for position packets, wind as
//     the only data extension) and adoptWeatherId() (a copy gives the shared
//     report its own id);
//   - Mic-E: micEStatusDescription().

#include "tessaly/APRSPacket.hpp"

namespace tessaly {

void APRSPacket::applyWeatherRule() {}

void APRSPacket::adoptWeatherId() {}

std::optional<std::string> APRSPacket::micEStatusDescription() const { return std::nullopt; }

}  // namespace tessaly
