/*
 * Connects to the internet APRS network over TCP, optionally with TLS, and moves text lines
 * between the server and the packet hub. Both constructors end in configure(), which fixes the
 * path to the single used TCPIP hop and the format to TNC2. initChannel() checks the call and
 * finds the TLS identity before any socket opens, then registers notification observers that feed
 * sendFilterUpdate(). The socket callbacks form a loop: connect (or secure) reads the greeting,
 * the greeting triggers the login, and every later read is one line. Lines starting with "#" go to
 * handleServerMessage(), and all other lines go to the hub. Read and write tags tell the callbacks
 * apart, and mutex_ guards only the observer tokens and the client identity.
 */
#include "tessaly/io/connections/APRSISConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Identity.hpp"
#include "tessaly/io/connections/APRSISLine.hpp"
#include "tessaly/io/connections/APRSISLogin.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/Keychain.hpp"
#include "tessaly/platform/Log.hpp"

namespace tessaly {

namespace {

// Quiet period for filter updates: changes at 0, 1 and 2 s send one filter at 7 s.
constexpr auto FILTER_UPDATE_DELAY = std::chrono::seconds(5);

// Supplies the helper to restored connections, and to new ones built without a helper.
std::shared_ptr<DynamicAPRISFilterHelper> registeredFilterHelper() {
    return ServiceRegistry::shared().findService<DynamicAPRISFilterHelper>();
}

}  // namespace

// Defaults are set before configure(), so configure() still has the last word on the path and the
// format.
APRSISConnection::APRSISConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager,
                                   std::shared_ptr<DynamicAPRISFilterHelper> filterHelper)
    : TcpSocketConnection(std::move(id), std::move(name), std::move(manager)),
      filterHelper_(filterHelper ? std::move(filterHelper) : registeredFilterHelper()),
      filterUpdate_(controlQueue(), FILTER_UPDATE_DELAY) {
    server.setQuietly(DEFAULT_SERVER);
    port.setQuietly(DEFAULT_PORT);
    timeout.setQuietly(30);
    configure();
}

// Only customFilter and ssl are read here, and the base class restores the rest. A missing key
// keeps its default: the dynamic area template, or no TLS.
APRSISConnection::APRSISConnection(const StoredObject& stored)
    : TcpSocketConnection(stored), filterHelper_(registeredFilterHelper()), filterUpdate_(controlQueue(), FILTER_UPDATE_DELAY) {
    const StoredReader reader(stored);
    if (auto filter = reader.optionalText("customFilter")) customFilter.setQuietly(*filter);
    ssl.setQuietly(reader.flag("ssl", false));
    // Runs after the base restore, so a stored digipeater path is replaced by TCPIP*.
    configure();
}

// Drops any armed filter send so it does not outlive the object.
APRSISConnection::~APRSISConnection() { filterUpdate_.cancel(); }

// Shared by both constructors, so the path and format do not depend on what was stored.
void APRSISConnection::configure() {
    // The destination already follows the source, so the path holds only the
    // used TCPIP hop: an unused "APRS" hop before a used one would make a
    // malformed path on the wire.
    path.setQuietly({Callsign("TCPIP*")});
    setPacketFormat(PacketFormat::TNC2);
}

// Adds the two keys of this class to the base class's keys.
void APRSISConnection::encode(StoredObject& object) const {
    TcpSocketConnection::encode(object);
    object["customFilter"] = customFilter.get();
    object["ssl"] = ssl.get();
}

// Expands the template at call time, so it always carries the helper's current regions and
// favourites.
std::string APRSISConnection::filterCommand() const {
    return aprsis::filterCommand(customFilter.get(), filterHelper_.get());
}

// Built fresh at each login from the effective call, the app name and version, and the current
// filter.
std::string APRSISConnection::loginLine() const {
    return aprsis::loginLine(effectiveCallsign(), appName, appVersion, filterCommand());
}

// Returns the first match among the keychain identities valid at this moment, or null when none
// matches.
std::shared_ptr<const Identity> APRSISConnection::findClientIdentity(const std::string& issuerName,
                                                                    const std::string& callsign) {
    for (auto& identity : keychain::identities(std::chrono::system_clock::now())) {
        if (identity->issuerName() == issuerName && identity->callsign() == callsign) return identity;
    }
    return nullptr;
}

// True from initChannel() until shutdownChannel() swaps the tokens out.
bool APRSISConnection::isObservingCurrentMapRegion() const {
    std::lock_guard lock(mutex_);
    return !observers_.empty();
}

std::shared_ptr<const Identity> APRSISConnection::sslClientCert() const {
    std::lock_guard lock(mutex_);
    return clientIdentity_;
}

// Every check that can throw runs before the base opens the socket, so a bad call leaves no socket
// and no observers.
void APRSISConnection::initChannel() {
    const Callsign call = effectiveCallsign();
    // "NOCALL" is refused by name before the general call validation runs.
    if (call.callsign() == "NOCALL") throw OperationError::runtimeError("No callsign specified");
    aprsis::validateLoginCallsign(call);
    if (ssl.get()) {
        const auto issuer = certIssuerName.get();
        // A missing issuer name is handled the same as no matching identity.
        auto identity = issuer ? findClientIdentity(*issuer, std::string(call.callsign())) : nullptr;
        if (!identity) throw OperationError::runtimeError("Could not locate an appropriate SSL certificate");
        // The keychain lookup runs outside the lock, and the lock is held only to store the
        // result.
        std::lock_guard lock(mutex_);
        clientIdentity_ = std::move(identity);
    }
    {
        std::lock_guard lock(mutex_);
        // The empty check keeps a second start from registering duplicate observers.
        if (observers_.empty()) {
            // The observers hold only a weak pointer, so they never keep the connection alive. The
            // cast is needed because weak_from_this() yields a Connection.
            std::weak_ptr<Connection> weak = weak_from_this();
            auto& center = NotificationCenter::defaultCenter();
            observers_.push_back(center.observe(events::mapRegionDidChange, [weak](const Notification&) {
                auto self = std::dynamic_pointer_cast<APRSISConnection>(weak.lock());
                // Only a template that contains the area placeholder reacts to map changes.
                if (self && aprsis::followsMap(self->customFilter.get())) self->sendFilterUpdate();
            }));
            observers_.push_back(center.observe(events::aprsEntityFavoriteUpdate, [weak](const Notification&) {
                auto self = std::dynamic_pointer_cast<APRSISConnection>(weak.lock());
                if (self && aprsis::followsFavorites(self->customFilter.get())) self->sendFilterUpdate();
            }));
        }
    }
    TcpSocketConnection::initChannel();
}

void APRSISConnection::shutdownChannel() {
    std::vector<ObserverToken> removed;  // released outside the lock: removal waits for a delivery
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock hands the tokens to a local vector, so they are released after
        // the lock is dropped.
        removed.swap(observers_);
    }
    removed.clear();
    TcpSocketConnection::shutdownChannel();
}

// Reads up to "\r\n" with a limit of 512 bytes and the configured timeout. The tag tells
// socketDidRead() what was expected. With no socket, nothing happens.
void APRSISConnection::readLine(long tag) {
    if (auto current = socket()) current->readToTerminator(bytesOf(TERMINATOR), MAX_PACKET_LENGTH, timeoutDuration(), tag);
}

// Plain TCP reads the greeting straight away. With TLS, the greeting is read in socketDidSecure()
// once the handshake is done.
void APRSISConnection::socketDidConnect(const std::string& host, uint16_t port) {
    TcpSocketConnection::socketDidConnect(host, port);
    TLOG_INFO("Connected to {}:{}", host, port);
    if (!ssl.get()) {
        readLine(greetingRead);
        return;
    }
    auto identity = sslClientCert();
    if (!identity) {
        // Without an identity the server would wait for a login that never
        // comes; dropping the connection lets the reconnect rules decide.
        TLOG_ERROR("No client cert available");
        if (auto current = socket()) current->disconnect("No client cert available");
        return;
    }
    // peerName is the configured server, so the server's certificate is checked against that name.
    // An empty authority file means the system's authorities are used.
    TlsSettings settings;
    settings.peerName = server.get();
    settings.authorityFile = trustedAuthorities.get();
    settings.identity = std::move(identity);
    if (auto current = socket()) current->startTLS(std::move(settings));
}

void APRSISConnection::socketDidSecure() { readLine(greetingRead); }

// The greeting's content is ignored: any first line, even an empty one, triggers the login.
void APRSISConnection::socketDidRead(const Bytes& data, long tag) {
    if (tag == greetingRead) {
        sendLogin();
    } else {
        const auto line = aprsis::readServerLine(data);
        if (line.isServerMessage) {
            handleServerMessage(line.text, line.login);
        } else if (auto hub = aprsManager()) {
            // The hub receives the raw line, "\r\n" included, tagged as TNC2.
            hub->receive(data, packetFormat(), sharedSelf<APRSConnection>());
        }
    }
    // Every read re-arms the next one with the packet tag, so only the first read is treated as
    // the greeting.
    readLine(packetRead);
}

// The line sent carries the passcode, and only the redacted form is logged.
void APRSISConnection::sendLogin() {
    const std::string line = loginLine();
    TLOG_DEBUG("Sending login to {}:{}: {}", server.get(), port.get(), aprsis::redactedLoginLine(line));
    if (auto current = socket()) current->write(bytesOf(line), std::nullopt, loginWrite);
}

// Every server line marks the connection started. Any login answer, verified or not, sets
// loggedIn_.
void APRSISConnection::handleServerMessage(const std::string& line, std::optional<aprsis::LoginVerification> login) {
    if (login) {
        TLOG_INFO("Logged in");
        loggedIn_ = true;
    }
    TLOG_DEBUG("Server: {}", line);
    setStatus(Status::started);
    // An unverified login matters only when transmitting; a connection that only receives is not
    // reported.
    if (login == aprsis::LoginVerification::unverified && transmitEnabled.get()) {
        const std::string text = "The server accepted the login as unverified: packets sent will not be passed on";
        TLOG_WARNING("{} ({})", text, effectiveCallsign().description());
        reportProblem(text);
    }
}

// Filter updates go out as a "#" line. The log drops the trailing "\r\n".
void APRSISConnection::sendFilter() {
    const std::string line = "# " + filterCommand() + "\r\n";
    TLOG_DEBUG("Sending filter to {}:{}: {}", server.get(), port.get(), line.substr(0, line.size() - 2));
    if (auto current = socket()) current->write(bytesOf(line), std::nullopt, filterWrite);
}

// When not started, any armed send is dropped. While started, each call pushes the send 5 s past
// this call.
void APRSISConnection::sendFilterUpdate() {
    if (status() != Status::started) {
        filterUpdate_.cancel();
        return;
    }
    std::weak_ptr<Connection> weak = weak_from_this();
    filterUpdate_.schedule([weak] {
        // If the connection is gone or the socket has disconnected by the due time, nothing is
        // sent.
        auto self = std::dynamic_pointer_cast<APRSISConnection>(weak.lock());
        if (!self) return;
        auto current = self->socket();
        if (current && current->isConnected()) self->sendFilter();
    });
}

// An encoding failure logs the error and drops the packet, and nothing counts as sent.
void APRSISConnection::onAprsPacketTransmit(const std::shared_ptr<APRSPacket>& packet) {
    auto current = socket();
    if (!current) {
        TLOG_ERROR("Cannot transmit; socket not connected");
        return;
    }
    Bytes line;
    try {
        line = packet->toBytes(PacketFormat::TNC2);
    } catch (const std::exception& error) {
        TLOG_ERROR("Failed to send packet: {}", error.what());
        return;
    }
    // Each APRS-IS line ends in "\r\n".
    line.push_back('\r');
    line.push_back('\n');
    TLOG_DEBUG("{}", stringOf(line));
    current->write(std::move(line), std::nullopt, packetWrite);
}

// Only packet writes count toward sent packets: tags 4, 3, 4, 5, 4 give 3.
void APRSISConnection::socketDidWrite(long tag) {
    if (tag == packetWrite) didTransmit();
}

// A repeated packet keeps the path it arrived with.
void APRSISConnection::applyDigipeaterPath(APRSPacket& packet) const {
    if (!packet.repeated) packet.path = path.get();
}

}  // namespace tessaly
