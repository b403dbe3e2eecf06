// What a new network connection holds before anything is assigned to it, one
// row per starting value.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tessaly/io/connections/APRSISConnection.hpp"
#include "tessaly/io/connections/TcpSocketConnection.hpp"
#include "tests/support/InitialValueRows.hpp"

namespace {

using tessaly::APRSISConnection;
using tessaly::TcpSocketConnection;

// Each row pairs a name with a lambda that checks one starting value of the instance passed to
// expectRows.
template <class T>
using Row = orvia::testing::InitialValueRow<T>;
using orvia::testing::expectRows;

// One connection is built and every starting value is checked in its own row; the socket and
// reachability rows expect null pointers before anything is assigned.
TEST(NetworkInitialValues, TcpSocketConnection) {
    // The controlQueue row below expects the label "TCP-control", which begins with the first
    // constructor argument.
    const auto connection = std::make_shared<TcpSocketConnection>("TCP", "tcp");
    expectRows<TcpSocketConnection>(
        "TcpSocketConnection", *connection,
        {
            {"server", [](const auto& c) { EXPECT_EQ(c.server.get(), ""); }},
            {"port", [](const auto& c) { EXPECT_EQ(c.port.get(), -1); }},
            {"timeout", [](const auto& c) { EXPECT_EQ(c.timeout.get(), 60); }},
            {"reconnectDelays",
             [](const auto&) {
                 // RECONNECT_DELAYS is a static member, so this row ignores its argument; copying
                 // it into a vector lets the whole sequence be compared in one EXPECT_EQ, whatever
                 // container type the member has.
                 const std::vector<int> delays(TcpSocketConnection::RECONNECT_DELAYS.begin(),
                                               TcpSocketConnection::RECONNECT_DELAYS.end());
                 // All thirteen entries are compared in order, so moving any value fails the check
                 // even when the same values are present.
                 EXPECT_EQ(delays, (std::vector<int>{0, 1, 2, 4, 8, 16, 16, 16, 30, 30, 30, 30, 30}));
             }},
            {"controlQueue", [](const auto& c) { EXPECT_EQ(c.controlQueue()->label(), "TCP-control"); }},
            {"socket", [](const auto& c) { EXPECT_EQ(c.socket(), nullptr); }},
            {"connectAttempts", [](const auto& c) { EXPECT_EQ(c.connectAttempts(), 0); }},
            {"reachability", [](const auto& c) { EXPECT_EQ(c.reachability(), nullptr); }},
        });
}

// Same pattern as above: one instance, one row per default value, nothing connected or logged in.
TEST(NetworkInitialValues, APRSISConnection) {
    const auto connection = std::make_shared<APRSISConnection>("IS", "is");
    // The terminator and maxPacketLength rows read static constants and ignore the instance; 512u
    // keeps the comparison unsigned.
    expectRows<APRSISConnection>(
        "APRSISConnection", *connection,
        {
            {"certIssuerName",
             [](const auto& c) { EXPECT_EQ(c.certIssuerName.get(), "Logbook of the World Production CA"); }},
            {"customFilter",
             [](const auto& c) {
                 // The placeholders are compared as literal text, so they must still be unexpanded
                 // at construction.
                 EXPECT_EQ(c.customFilter.get(), "a/${EXTENTS_N}/${EXTENTS_W}/${EXTENTS_S}/${EXTENTS_E}");
             }},
            {"terminator", [](const auto&) { EXPECT_EQ(APRSISConnection::TERMINATOR, "\r\n"); }},
            {"maxPacketLength", [](const auto&) { EXPECT_EQ(APRSISConnection::MAX_PACKET_LENGTH, 512u); }},
            {"ssl", [](const auto& c) { EXPECT_FALSE(c.ssl.get()); }},
            {"loggedIn", [](const auto& c) { EXPECT_FALSE(c.loggedIn()); }},
            {"filterHelper", [](const auto& c) { EXPECT_EQ(c.filterHelper(), nullptr); }},
            {"filterUpdateTask", [](const auto& c) { EXPECT_FALSE(c.hasPendingFilterUpdate()); }},
            {"isObservingCurrentMapRegion", [](const auto& c) { EXPECT_FALSE(c.isObservingCurrentMapRegion()); }},
            {"sslClientCert", [](const auto& c) { EXPECT_EQ(c.sslClientCert(), nullptr); }},
        });
}

}  // namespace
