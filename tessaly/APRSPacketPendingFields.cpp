// Rules of the packet record that need value types the codec does not hold yet
// (devices, Mic-E statuses). No such value can be attached to a packet until
// its type exists, so these have nothing to do today; each module replaces its
// part here when it lands:
//   - devices: deviceFromWeatherStation() (the device a weather station's
//     signature names; until then the signature stays in the comment);
//   - Mic-E: micEStatusDescription().

#include "tessaly/APRSPacket.hpp"

namespace tessaly {

std::shared_ptr<const Device> APRSPacket::deviceFromWeatherStation(const WeatherStationIdentity&) { return nullptr; }

std::optional<std::string> APRSPacket::micEStatusDescription() const { return std::nullopt; }

}  // namespace tessaly
