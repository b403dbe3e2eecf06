/*
 * Defines the notification names and user-info keys that the header declares. Each event name is
 * its constant's name with "orvia." in front, or "orvia.map." for the two annotation events. Keys
 * are the bare key names. Both macros are undefined once the names are defined.
 */
#include "tessaly/model/Events.hpp"

// The definitions sit in one translation unit of the library, which is
// initialised before any program that links it, so observers registered from
// the program's own start-up code always see the finished texts.

namespace tessaly::events {

// #name turns the argument into a literal and adjacent literals join, so TESSALY_EVENT(gpsFix)
// defines gpsFix as "orvia.gpsFix".
#define TESSALY_EVENT(name) const std::string name{"orvia." #name}
// Gives, for example, "orvia.map.annotationAdded" for annotationAdded.
#define TESSALY_MAP_EVENT(name) const std::string name{"orvia.map." #name}

TESSALY_EVENT(aprsPacketReceived);
TESSALY_EVENT(aprsPacketTransmit);
TESSALY_EVENT(aprsStationUpdate);
TESSALY_EVENT(aprsObjectUpdate);
TESSALY_EVENT(aprsTrackLoaded);
TESSALY_EVENT(aprsTrackCleared);
TESSALY_EVENT(aprsEntityTrackColorUpdate);
TESSALY_EVENT(aprsEntityFavoriteUpdate);
TESSALY_EVENT(aprsEntitySelected);
TESSALY_EVENT(aprsEntityDeselected);
TESSALY_EVENT(performPeriodicMaintenance);
TESSALY_EVENT(clearHistory);
// Only the two annotation events carry the map prefix.
TESSALY_MAP_EVENT(annotationAdded);
TESSALY_MAP_EVENT(annotationRemoved);
TESSALY_EVENT(connectionAdded);
TESSALY_EVENT(connectionRemoved);
TESSALY_EVENT(connectionStatusError);
TESSALY_EVENT(connectionStatusStopped);
TESSALY_EVENT(connectionStatusStarting);
TESSALY_EVENT(connectionStatusStopping);
TESSALY_EVENT(connectionStatusStarted);
TESSALY_EVENT(connectionTXChanged);
TESSALY_EVENT(aprsMessageReceived);
TESSALY_EVENT(aprsMessageTransmit);
TESSALY_EVENT(aprsMessageStatusChange);
TESSALY_EVENT(mapRegionDidChange);
TESSALY_EVENT(locationUpdate);
TESSALY_EVENT(gpsFix);
TESSALY_EVENT(gpsSatelliteInView);
TESSALY_EVENT(gpsSatelliteInUse);
TESSALY_EVENT(callsignChanged);

#undef TESSALY_EVENT
#undef TESSALY_MAP_EVENT

namespace keys {
// Keys have no prefix; each text is exactly its constant's name.
const std::string packet{"packet"};
const std::string entity{"entity"};
const std::string editing{"editing"};
const std::string track{"track"};
const std::string id{"id"};
const std::string color{"color"};
const std::string favorite{"favorite"};
const std::string annotation{"annotation"};
const std::string connectionId{"connectionId"};
const std::string connection{"connection"};
const std::string message{"message"};
const std::string oldStatus{"oldStatus"};
const std::string region{"region"};
const std::string location{"location"};
const std::string fix{"fix"};
const std::string satelliteInfo{"satelliteInfo"};
const std::string satellitesInUse{"satellitesInUse"};
const std::string callsign{"callsign"};
}  // namespace keys

}  // namespace tessaly::events
