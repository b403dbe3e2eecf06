#pragma once

// Names of the notifications that cross subsystems, and the user-info keys
// their posters write and their observers read. Parts of the system that hold
// no reference to each other meet on the default notification centre under
// these names; the texts are a contract between poster and observer, so they
// live here once and nobody spells them out again.
//
// Each constant is a std::string that lives for the whole process, so it binds
// to `const std::string&` and converts to `std::string_view` without a copy.

#include <string>

namespace tessaly::events {

// What the poster passes as object and user info is noted beside each name.

extern const std::string aprsPacketReceived;          // object: connection; "packet"
extern const std::string aprsPacketTransmit;          // no object; "packet"
extern const std::string aprsStationUpdate;           // object: entity service; "entity", "editing"
extern const std::string aprsObjectUpdate;            // no object; "entity", "editing"
extern const std::string aprsTrackLoaded;             // no object; "track"
extern const std::string aprsTrackCleared;            // no object; "id"
extern const std::string aprsEntityTrackColorUpdate;  // object: entity service; "id", "color"
extern const std::string aprsEntityFavoriteUpdate;    // object: entity service; "id", "favorite"
extern const std::string aprsEntitySelected;          // object: map view or none; "id"
extern const std::string aprsEntityDeselected;        // object: map view or none; no user info
extern const std::string performPeriodicMaintenance;  // object: maintenance service
extern const std::string clearHistory;                // object: maintenance service
extern const std::string annotationAdded;             // object: map view; "annotation"
extern const std::string annotationRemoved;           // object: map view; "annotation"
extern const std::string connectionAdded;             // object: connection manager; "connectionId"
extern const std::string connectionRemoved;           // object: connection manager; "connectionId"
extern const std::string connectionStatusError;       // object: connection
extern const std::string connectionStatusStopped;     // object: connection
extern const std::string connectionStatusStarting;    // object: connection
extern const std::string connectionStatusStopping;    // object: connection
extern const std::string connectionStatusStarted;     // object: connection
extern const std::string connectionTXChanged;         // object: connection; "connection"
extern const std::string aprsMessageReceived;         // no object; "message"
extern const std::string aprsMessageTransmit;         // declared only: never posted
extern const std::string aprsMessageStatusChange;     // object: message service; "message", "oldStatus"
extern const std::string mapRegionDidChange;          // object: map view; "region"
extern const std::string locationUpdate;              // object: location-manager type; "location"
extern const std::string gpsFix;                      // object: position source; "fix"
extern const std::string gpsSatelliteInView;          // object: position source; "satelliteInfo"
extern const std::string gpsSatelliteInUse;           // object: position source; "satellitesInUse"
extern const std::string callsignChanged;             // no object; "callsign"

// User-info keys.
namespace keys {
extern const std::string packet;           // APRSPacket
extern const std::string entity;           // Station, APRSObject or APRSItem
extern const std::string editing;          // bool: a save of one of the station's own objects
extern const std::string track;            // Track
extern const std::string id;               // the entity's identifier, not its name
extern const std::string color;            // the new track colour
extern const std::string favorite;         // bool
extern const std::string annotation;       // the annotation added or removed
extern const std::string connectionId;     // connection id text
extern const std::string connection;       // the connection
extern const std::string message;          // APRSMessage
extern const std::string oldStatus;        // APRSMessage status before the change
extern const std::string region;           // MapRegion
extern const std::string location;         // the new location
extern const std::string fix;              // GPSFixMode
extern const std::string satelliteInfo;    // satellite number to GPSSatelliteInfo
extern const std::string satellitesInUse;  // satellite numbers used in the fix
extern const std::string callsign;         // the local station's new Callsign
}  // namespace keys

}  // namespace tessaly::events
