#pragma once

// The client of the internet APRS network: logs in with the station's call,
// its passcode, the software's name and version and a server filter; hands
// every packet line to the packet hub; treats "#" lines as the server's; sends
// the station's packets as TNC2 lines.
//
//   server: # aprsc 2.1.19                        (greeting, read with tag 2)
//   client: user N0CALL-9 pass 13023 vers Orvia 0.1 filter a/...\r\n   (tag 3)
//   server: # logresp N0CALL-9 verified, server T2TEST                  -> started
//   server: N0CALL>APRS,TCPIP*:...                 -> packet hub (tag 0)
//   client: N0CALL-9>APRS,TCPIP*:...\r\n           (tag 4; "# filter ..." updates: tag 5)
//
// Every line read is at most 512 bytes with its "\r\n"; a longer one, or
// silence beyond `timeout`, drops the connection and the reconnect schedule
// takes over. Over TLS the server's chain and name are verified and the
// client identity issued by `certIssuerName` for the call is presented.
//
// The passcode only lets a verified call transmit: a server that calls the
// login unverified while transmitting is enabled is reported (warning and
// the error text) and receiving goes on.
//
// Stored keys, beside those of TcpSocketConnection: "customFilter" (the filter
// template, see APRSISFilter.hpp) and "ssl" (whether to use TLS).

#include "tessaly/io/connections/APRSISFilter.hpp"
#include "tessaly/io/connections/APRSISLine.hpp"
#include "tessaly/io/connections/TcpSocketConnection.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class Identity;

class APRSISConnection : public TcpSocketConnection {
public:
    static constexpr const char* DEFAULT_SERVER = "rotate.aprs2.net";
    static constexpr int DEFAULT_PORT = 14580;
    static constexpr const char* DEFAULT_ISSUER = "Logbook of the World Production CA";
    static constexpr std::size_t MAX_PACKET_LENGTH = 512;
    static constexpr std::string_view TERMINATOR = "\r\n";

    // The map and favourites supplier is the first DynamicAPRISFilterHelper in
    // the service registry unless one is given.
    APRSISConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager = nullptr,
                     std::shared_ptr<DynamicAPRISFilterHelper> filterHelper = nullptr);
    explicit APRSISConnection(const StoredObject& stored);
    ~APRSISConnection() override;

    void encode(StoredObject& object) const override;
    std::string className() const override { return "APRSISConnection"; }

    GuardedObservable<bool> ssl{false};
    GuardedObservable<std::optional<std::string>> certIssuerName{std::optional<std::string>(DEFAULT_ISSUER)};
    GuardedObservable<std::string> customFilter{std::string(aprsis::DEFAULT_FILTER)};
    // PEM file of the authorities that may vouch for the server; empty: the system's.
    GuardedObservable<std::string> trustedAuthorities{std::string()};
    std::string appName = "Orvia";
    std::string appVersion = "0.1.0";

    bool loggedIn() const { return loggedIn_.load(); }
    const std::shared_ptr<DynamicAPRISFilterHelper>& filterHelper() const { return filterHelper_; }
    // Whether the map and favourites observers are registered (from
    // initChannel() to shutdownChannel()).
    bool isObservingCurrentMapRegion() const;
    bool hasPendingFilterUpdate() const { return filterUpdate_.isPending(); }
    // The client identity found for the TLS login of the last start.
    std::shared_ptr<const Identity> sslClientCert() const;
    Scope scope() const override { return Scope::internet(); }

    std::string loginLine() const;
    std::string filterCommand() const;
    // Sends the filter 5 s after the last of a burst of calls, while started.
    void sendFilterUpdate();

    // The first identity valid now whose issuer common name and call-sign
    // attribute match exactly. Throws SecurityError when the keychain fails.
    static std::shared_ptr<const Identity> findClientIdentity(const std::string& issuerName, const std::string& callsign);

    void socketDidConnect(const std::string& host, uint16_t port) override;
    void socketDidRead(const Bytes& data, long tag) override;
    void socketDidWrite(long tag) override;
    void socketDidSecure() override;

protected:
    void initChannel() override;
    void shutdownChannel() override;
    void onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet) override;
    // Every packet not being digipeated leaves with this connection's path.
    void applyDigipeaterPath(APRSPacket& packet) const override;

private:
    enum Tag : long { packetRead = 0, greetingRead = 2, loginWrite = 3, packetWrite = 4, filterWrite = 5 };

    void configure();
    void readLine(long tag);
    void sendLogin();
    void sendFilter();
    void handleServerMessage(const std::string& line, std::optional<aprsis::LoginVerification> login);

    std::shared_ptr<DynamicAPRISFilterHelper> filterHelper_;
    std::shared_ptr<const Identity> clientIdentity_;
    std::atomic<bool> loggedIn_{false};
    Debouncer filterUpdate_;
    mutable std::mutex mutex_;  // guards the observers and the client identity
    std::vector<ObserverToken> observers_;
};

}  // namespace tessaly
