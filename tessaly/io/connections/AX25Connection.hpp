#pragma once

// A packet connection that puts AX.25 frames on a radio channel: KISS over a
// serial line or TCP, an AGW packet engine, the software modem. Being one is
// what makes a connection a radio connection to the rest of the system: the
// packet hub digipeats and gates Internet traffic to radio only over them.
//
//   class KissTcpConnection : public APRSConnection, public AX25Connection {
//       KissTcpConnection(const StoredObject& stored)
//           : APRSConnection(stored), AX25Connection(stored) { ... }
//       void encode(StoredObject& object) const override {
//           encodeAX25(object);
//           ...its own keys...
//           APRSConnection::encode(object);
//       }
//   };
//
//   if (auto radio = std::dynamic_pointer_cast<AX25Connection>(connection)) {
//       const AX25Settings settings = radio->ax25.get();
//       const Callsign source = radio->aprsConnection().effectiveCallsign();
//   }
//
// Only APRSConnection subclasses adopt it; `connected`, `effectiveCallsign()`
// and `path` are those of aprsConnection().

#include "tessaly/io/connections/AX25Settings.hpp"
#include "tessaly/model/GuardedObservable.hpp"

namespace tessaly {

class APRSConnection;

class AX25Connection {
public:
    virtual ~AX25Connection() = default;
    AX25Connection(const AX25Connection&) = delete;
    AX25Connection& operator=(const AX25Connection&) = delete;

    // The channel-access settings, stored with the connection.
    GuardedObservable<AX25Settings> ax25;

    // The packet connection this radio connection is.
    APRSConnection& aprsConnection();
    const APRSConnection& aprsConnection() const;

protected:
    // A new radio connection: the settings of a new AX25Settings.
    AX25Connection() = default;
    // A stored one: AX25Settings::fromStored() (throws ConfigDecodingError).
    explicit AX25Connection(const StoredObject& stored) : ax25(AX25Settings::fromStored(stored)) {}

    void encodeAX25(StoredObject& object) const { ax25.get().encode(object); }
};

}  // namespace tessaly
