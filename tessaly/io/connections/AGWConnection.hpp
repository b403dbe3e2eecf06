#pragma once

// A packet engine speaking the AGW TCP protocol as the radio: the engine owns
// the radio ports and the AX.25 layer; raw AX.25 frames go both ways.
//
// On every TCP connection: "P" login (when a password is set), "R" version,
// "G" port list, "g" for each port already known, then "k" to switch raw-frame
// reception on. Received "K" frames go to the packet hub; packets to send go
// out as "K" frames on port 0. Frames are read header by header (AGWFrame.hpp):
// a header of no known kind, or one announcing more than 64 KiB of payload,
// drops the connection with an error (and the reconnect schedule takes over)
// rather than reading on out of step.
//
// The password lives in the Secret Service (service "org.orvia.agw", account
// the connection's id), never in the stored configuration; a stored
// "password" of an older configuration is moved there when it is read.
//
// Stored keys, beside those of TcpSocketConnection: the AX.25 settings.

#include "tessaly/io/connections/AGWFrame.hpp"
#include "tessaly/io/connections/AX25Connection.hpp"
#include "tessaly/io/connections/TcpSocketConnection.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class AGWConnection : public TcpSocketConnection, public AX25Connection {
public:
    static constexpr const char* PASSWORD_SERVICE = "org.orvia.agw";

    AGWConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager = nullptr);
    explicit AGWConnection(const StoredObject& stored);

    void encode(StoredObject& object) const override;
    std::string className() const override { return "AGWConnection"; }

    // From the keychain; none when none is kept (or the keychain fails: logged).
    std::optional<std::string> password() const;
    // Keeps the password in the keychain (none: removes it). Throws SecurityError.
    void setPassword(const std::optional<std::string>& password);

    // What the engine reported last; kept across reconnects.
    GuardedObservable<std::optional<std::string>> serverVersion;
    GuardedObservable<int64_t> serverPortCount{1};
    std::vector<AGWPort> serverPorts() const;
    // Stations the engine reported as heard. Nothing asks the engine for
    // them yet, so the list stays empty.
    GuardedObservable<std::vector<Callsign>> heardStations;

    // Writes one command frame; problems are logged.
    void sendCommand(const AGWFrame& frame);
    void send(const Bytes& data) override;

    void socketDidConnect(const std::string& host, uint16_t port) override;
    void socketDidRead(const Bytes& data, long tag) override;
    void socketDidWrite(long tag) override;
    void socketDidDisconnect(const std::optional<ConnectionError>& error) override;

protected:
    void onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet) override;
    void enableReceiving() override;
    void disableReceiving() override;

private:
    enum Tag : long { headerRead = 1, payloadRead = 2, packetWrite = 2, commandWrite = 3 };

    void doConnectSequence();
    void readNext();
    void handle(const AGWFrame& frame);
    void handlePortInfo(const Bytes& payload);
    void handlePortCapabilities(uint8_t port, const Bytes& payload);

    AGWFrameReader reader_;
    mutable std::mutex portsMutex_;
    std::vector<AGWPort> serverPorts_;
    mutable std::mutex passwordMutex_;
    mutable std::optional<std::optional<std::string>> cachedPassword_;
};

}  // namespace tessaly
