/*
 * Checks that each event name constant and each user-info key constant holds exactly its expected
 * text. Each test walks a table of NameCase rows, where a row pairs a constant with the text it
 * must hold. The event test also puts every name into a set, which catches two constants sharing
 * one text. It then checks the set's size against the row count.
 */
#include "tessaly/model/Events.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace tessaly::events {
namespace {

// The name is held by reference, so the check compares the constant's own object rather than a
// copy made when the table was built.
struct NameCase {
    const std::string& name;
    std::string_view text;
};

// Posters and observers in different subsystems meet only through these
// texts, so each one is checked letter for letter.
TEST(Events, NamesCarryTheirWireTexts) {
    // This one table drives both the letter-for-letter comparison and the distinctness check
    // below.
    const NameCase cases[] = {
        {aprsPacketReceived, "orvia.aprsPacketReceived"},
        {aprsPacketTransmit, "orvia.aprsPacketTransmit"},
        {aprsStationUpdate, "orvia.aprsStationUpdate"},
        {aprsObjectUpdate, "orvia.aprsObjectUpdate"},
        {aprsTrackLoaded, "orvia.aprsTrackLoaded"},
        {aprsTrackCleared, "orvia.aprsTrackCleared"},
        {aprsEntityTrackColorUpdate, "orvia.aprsEntityTrackColorUpdate"},
        {aprsEntityFavoriteUpdate, "orvia.aprsEntityFavoriteUpdate"},
        {aprsEntitySelected, "orvia.aprsEntitySelected"},
        {aprsEntityDeselected, "orvia.aprsEntityDeselected"},
        {performPeriodicMaintenance, "orvia.performPeriodicMaintenance"},
        {clearHistory, "orvia.clearHistory"},
        {annotationAdded, "orvia.map.annotationAdded"},
        {annotationRemoved, "orvia.map.annotationRemoved"},
        {connectionAdded, "orvia.connectionAdded"},
        {connectionRemoved, "orvia.connectionRemoved"},
        {connectionStatusError, "orvia.connectionStatusError"},
        {connectionStatusStopped, "orvia.connectionStatusStopped"},
        {connectionStatusStarting, "orvia.connectionStatusStarting"},
        {connectionStatusStopping, "orvia.connectionStatusStopping"},
        {connectionStatusStarted, "orvia.connectionStatusStarted"},
        {connectionTXChanged, "orvia.connectionTXChanged"},
        {aprsMessageReceived, "orvia.aprsMessageReceived"},
        {aprsMessageTransmit, "orvia.aprsMessageTransmit"},
        {aprsMessageStatusChange, "orvia.aprsMessageStatusChange"},
        {mapRegionDidChange, "orvia.mapRegionDidChange"},
        {locationUpdate, "orvia.locationUpdate"},
        {gpsFix, "orvia.gpsFix"},
        {gpsSatelliteInView, "orvia.gpsSatelliteInView"},
        {gpsSatelliteInUse, "orvia.gpsSatelliteInUse"},
        {callsignChanged, "orvia.callsignChanged"},
    };
    // The views point into the constants' own storage, which outlives the loop, so the set holds
    // no dangling keys.
    std::set<std::string_view> seen;
    for (const auto& c : cases) {
        // Failures are labelled with the expected text, so a failing row can be told from the
        // others.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.name, c.text);
        // insert reports false in .second when an equal text is already in the set, so a second
        // constant with the same text fails here.
        EXPECT_TRUE(seen.insert(c.name).second) << "two events share one name";
    }
    // When every insert succeeds, the size equals the number of rows, which is 31. Adding or
    // dropping a row means changing this count too.
    EXPECT_EQ(seen.size(), 31u);
}

// The keys are only compared with their texts. Unlike the event names, they get no distinctness
// check.
TEST(Events, UserInfoKeysCarryTheirTexts) {
    const NameCase cases[] = {
        {keys::packet, "packet"},
        {keys::entity, "entity"},
        {keys::editing, "editing"},
        {keys::track, "track"},
        {keys::id, "id"},
        {keys::color, "color"},
        {keys::favorite, "favorite"},
        {keys::annotation, "annotation"},
        {keys::connectionId, "connectionId"},
        {keys::connection, "connection"},
        {keys::message, "message"},
        {keys::oldStatus, "oldStatus"},
        {keys::region, "region"},
        {keys::location, "location"},
        {keys::fix, "fix"},
        {keys::satelliteInfo, "satelliteInfo"},
        {keys::satellitesInUse, "satellitesInUse"},
        {keys::callsign, "callsign"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.name, c.text);
    }
}

}  // namespace
}  // namespace tessaly::events
