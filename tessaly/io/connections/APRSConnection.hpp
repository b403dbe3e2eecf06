#pragma once

// The connection that carries APRS packets: the base of every packet
// transport (APRS-IS, KISS serial and TCP, AGW, the software modem).
//
// Receiving: the transport frames and deframes only. It hands each received
// frame (AX.25 bytes without check sequence) or line (APRS-IS: with its line
// end) to didReceive(data); the packet hub decodes it on its own queue.
//
// Sending: the hub posts aprsPacketTransmit with the packet under "packet".
// Every connection whose transmitting is enabled observes it on the hub's
// queue, takes its own copy, skips a packet meant for another connection id
// or outside its scope, and drops it unless it is started (a packet never
// starts a connection). It then stamps its source call sign and digipeater
// path on the copy and hands it to onAprsPacketTransmit(packet), which the
// transport overrides to encode the copy in its wire form and write it;
// its channel calls didTransmit() once the frame is out.
//
// Stored keys, beside those of Connection:
//   "callsign": text or null    own source call without SSID; null: the station's
//   "ssid": text or null        own SSID; null: keep the SSID of the call in use
//   "digipeaterPath": text      path elements joined by "," ("WIDE1-1,WIDE2-1"; "" for none)

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "tessaly/Callsign.hpp"
#include "tessaly/PacketFormat.hpp"
#include "tessaly/io/connections/APRSManager.hpp"
#include "tessaly/io/connections/Connection.hpp"
#include "tessaly/model/HeardStats.hpp"
#include "tessaly/model/Scope.hpp"
#include "tessaly/platform/NotificationCenter.hpp"

namespace tessaly {

class APRSPacket;

class APRSConnection : public Connection {
public:
    // A new packet connection using `manager`, or, when null, the first
    // APRSManager registered in ServiceRegistry::shared().
    APRSConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager = nullptr);
    // A stored packet connection; the hub is always looked up in the registry.
    // Throws ConfigDecodingError (a key of the wrong type, or Connection's
    // required keys missing) or ParsingError (a path element with a control
    // character).
    explicit APRSConnection(const StoredObject& stored);
    ~APRSConnection() override;

    void encode(StoredObject& object) const override;
    std::string className() const override { return "APRSConnection"; }

    // ---- Stored properties ----------------------------------------------------

    GuardedObservable<std::optional<std::string>> callsign;
    GuardedObservable<std::optional<std::string>> ssid;
    // Put on outgoing packets that have none.
    GuardedObservable<std::vector<Callsign>> path{std::vector<Callsign>{Callsign::WIDE2_1()}};

    // ---- Derived --------------------------------------------------------------

    // Equals `configured`.
    bool canTransmit() const override { return configured.get(); }
    // Started, and transmitting enabled.
    bool readyToTransmit() const;
    // Where this connection may send: local (radio) here; APRS-IS answers internet.
    virtual Scope scope() const { return Scope::local(); }
    // The source call of outgoing packets: "callsign" with "ssid" when a call
    // is set, else the station's call sign; a set "ssid" replaces the SSID.
    virtual Callsign effectiveCallsign() const;

    PacketFormat packetFormat() const { return packetFormat_; }
    std::shared_ptr<APRSManager> aprsManager() const { return aprsManager_.lock(); }

    int64_t packetsReceived() const { return packetsReceived_.load(); }
    int64_t packetsSent() const { return packetsSent_.load(); }
    // Called by the hub for every received frame that decodes.
    void incrementPacketsReceived() { ++packetsReceived_; }
    bool transmitObserverRegistered() const;

    // ---- Heard cache ----------------------------------------------------------

    // One more packet heard from `callsign` on this connection, now.
    void cache(const Callsign& callsign);
    std::vector<Callsign> listLastHeard() const;
    std::optional<HeardStats> findLastHeard(const Callsign& callsign) const;

    // ---- Receiving (from the channel) -----------------------------------------

    // To the hub with packetFormat() and this connection; dropped without a hub.
    void didReceive(const Bytes& data) override;
    void didReceive(const std::shared_ptr<APRSPacket>& packet);
    // Logged at debug level; text protocols override it.
    void didReceiveMessage(const std::string& message) override;
    // One more packet sent; logs "Transmitted <n> packets".
    void didTransmit() override;

    // ---- Sending --------------------------------------------------------------

    // Writes raw bytes to the channel; here it only logs. May throw.
    virtual void send(const Bytes& data);

    // The observer of aprsPacketTransmit (see the top of this file).
    void onAprsPacketTransmitNotification(const Notification& notification);
    // Keeps the source of a packet being digipeated or already ours; otherwise
    // sets it to effectiveCallsign() and, when that is not the station's own
    // call, names the station's call in the comment.
    virtual void applySourceCallsign(APRSPacket& packet) const;
    // Gives a packet without a path this connection's path.
    virtual void applyDigipeaterPath(APRSPacket& packet) const;

    // Called for every assignment of transmitEnabled: enables or disables
    // transmitting (a failure is logged) and posts connectionTXChanged.
    void onTransmitChanged(bool enabled);
    void onReceiveChanged(bool enabled);

protected:
    // Encodes one outgoing packet (this connection's own copy) in the wire
    // form and writes it. Every transport overrides it; here it only logs.
    virtual void onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet);

    // enableReceiving(), then enableTransmitting() when transmitting is enabled.
    void initChannel() override;
    // disableTransmitting() when enabled (a failure skips the rest), then disableReceiving().
    void shutdownChannel() override;

    virtual void enableReceiving();
    virtual void disableReceiving();
    // Registers / removes the aprsPacketTransmit observer; idempotent.
    virtual void enableTransmitting();
    virtual void disableTransmitting();

    void setPacketFormat(PacketFormat format) { packetFormat_ = format; }

private:
    void observeTransmitEnabled();
    // Calls `enable` or `disable`; a failure is logged, not thrown.
    void switchSide(bool enabled, void (APRSConnection::*enable)(), void (APRSConnection::*disable)());

    std::weak_ptr<APRSManager> aprsManager_;
    std::atomic<PacketFormat> packetFormat_{PacketFormat::AX25};
    std::atomic<int64_t> packetsReceived_{0};
    std::atomic<int64_t> packetsSent_{0};

    mutable std::mutex heardMutex_;
    std::unordered_map<Callsign, HeardStats> lastHeardCache_;

    mutable std::mutex transmitMutex_;
    ObserverToken transmitObserver_;
    PropertyObservation transmitEnabledWatch_;
};

}  // namespace tessaly
