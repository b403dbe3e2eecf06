/*
 * Connects a packet transport to the packet hub. Received bytes or packets go to the hub together
 * with this connection. Each aprsPacketTransmit notification is checked, copied, stamped with this
 * connection's source call and path, and handed to onAprsPacketTransmit. The transmitEnabled
 * property is watched: each assignment registers or removes the notification observer and posts
 * connectionTXChanged. Starting the channel opens receiving and, when enabled, transmitting;
 * stopping closes them in reverse. transmitMutex_ guards the observer token, heardMutex_ guards
 * the heard cache, and the counters are atomic.
 */
#include "tessaly/io/connections/APRSConnection.hpp"

#include "tessaly/APRSPacket.hpp"
#include "tessaly/model/AX25PathPreset.hpp"
#include "tessaly/model/Config.hpp"
#include "tessaly/model/Events.hpp"
#include "tessaly/platform/Clock.hpp"
#include "tessaly/platform/Log.hpp"

namespace tessaly {

namespace {

// The registry is read once, when a constructor runs, and the result is kept in the weak
// aprsManager_, so a hub registered later is not picked up.
std::shared_ptr<APRSManager> registeredManager() { return ServiceRegistry::shared().findService<APRSManager>(); }

}  // namespace

APRSConnection::APRSConnection(std::string id, std::string name, std::shared_ptr<APRSManager> manager)
    : Connection(std::move(id), std::move(name)), aprsManager_(manager ? manager : registeredManager()) {
    // Set up last because every later assignment of transmitEnabled calls back into
    // onTransmitChanged.
    observeTransmitEnabled();
}

// Here the hub always comes from the registry. A missing or null "callsign" or "ssid" key leaves
// that property unset.
APRSConnection::APRSConnection(const StoredObject& stored) : Connection(stored), aprsManager_(registeredManager()) {
    const StoredReader reader(stored);
    callsign.setQuietly(reader.optionalText("callsign"));
    ssid.setQuietly(reader.optionalText("ssid"));
    // The path is replaced only when the key is present, so a missing key keeps the WIDE2-1
    // default. "" yields an empty path, and the tests expect empty elements between commas to be
    // dropped.
    if (auto joined = reader.optionalText("digipeaterPath")) path.setQuietly(pathFromJoined(*joined));
    observeTransmitEnabled();
}

// Removes the observer before the members go away; a delivery that races destruction fails to lock
// the observer's weak pointer.
APRSConnection::~APRSConnection() { disableTransmitting(); }

void APRSConnection::observeTransmitEnabled() {
    // Synchronous on the assigning thread; the watch dies with the connection.
    transmitEnabledWatch_ = transmitEnabled.observe([this](const bool& enabled) { onTransmitChanged(enabled); });
}

void APRSConnection::encode(StoredObject& object) const {
    const auto call = callsign.get();
    const auto ownSSID = ssid.get();
    // Unset values are written as null rather than left out, so the stored form always carries
    // both keys.
    object["callsign"] = call ? StoredObject(*call) : StoredObject(nullptr);
    object["ssid"] = ownSSID ? StoredObject(*ownSSID) : StoredObject(nullptr);
    // Joined with ",", for example "WIDE1-1,WIDE2-1"; an empty path gives "".
    object["digipeaterPath"] = joinedPath(path.get());
    Connection::encode(object);
}

bool APRSConnection::readyToTransmit() const { return status() == Status::started && transmitEnabled.get(); }

Callsign APRSConnection::effectiveCallsign() const {
    const auto call = callsign.get();
    const auto ownSSID = ssid.get();
    std::optional<Callsign> result;
    // fromParts can refuse a call (the tests use ""); result then stays empty and the station's
    // call is used below.
    if (call) result = Callsign::fromParts(*call, ownSSID);
    if (!result) result = Config::localStationCallsign();
    // A set SSID is applied again to the base of whichever call was chosen, so it also replaces
    // the station call's SSID; if fromParts refuses, the chosen call stays. With station K1ABC-9:
    // SSID "7" gives K1ABC-7 and SSID "0" gives K1ABC.
    if (ownSSID) result = Callsign::fromParts(result->callsign(), *ownSSID).value_or(*result);
    return *result;
}

bool APRSConnection::transmitObserverRegistered() const {
    // Uses the same mutex as enable and disable, so the answer never reflects a half-done
    // registration.
    std::lock_guard lock(transmitMutex_);
    return bool(transmitObserver_);
}

// ---- Heard cache ------------------------------------------------------------------

void APRSConnection::cache(const Callsign& heard) {
    // Read before locking, so the lock covers only the map update.
    const Date now = defaultClock()->now();
    std::lock_guard lock(heardMutex_);
    // try_emplace builds an entry only for a call not yet present. heard(now) then updates that
    // entry, so repeat packets from one call accumulate in one entry.
    lastHeardCache_.try_emplace(heard, HeardStats(now)).first->second.heard(now);
}

std::vector<Callsign> APRSConnection::listLastHeard() const {
    std::lock_guard lock(heardMutex_);
    std::vector<Callsign> calls;
    calls.reserve(lastHeardCache_.size());
    for (const auto& [call, stats] : lastHeardCache_) calls.push_back(call);
    return calls;
}

std::optional<HeardStats> APRSConnection::findLastHeard(const Callsign& heard) const {
    std::lock_guard lock(heardMutex_);
    auto found = lastHeardCache_.find(heard);
    if (found == lastHeardCache_.end()) return std::nullopt;
    return found->second;
}

// ---- Receiving --------------------------------------------------------------------

void APRSConnection::didReceive(const Bytes& data) {
    // The strong reference keeps the hub alive for the call; without a hub the data is dropped
    // silently.
    auto manager = aprsManager();
    if (!manager) return;
    // Decoding and the packetsReceived_ count are left to the hub, which calls
    // incrementPacketsReceived.
    manager->receive(data, packetFormat(), sharedSelf<APRSConnection>());
}

void APRSConnection::didReceive(const std::shared_ptr<APRSPacket>& packet) {
    if (auto manager = aprsManager()) manager->receive(packet, sharedSelf<APRSConnection>());
}

void APRSConnection::didReceiveMessage(const std::string& message) { TLOG_DEBUG("{}", message); }

void APRSConnection::didTransmit() {
    // Pre-incrementing the atomic gives each caller its own number for the log line, even when
    // transmits finish concurrently.
    const int64_t sent = ++packetsSent_;
    TLOG_DEBUG("Transmitted {} packets", sent);
}

// ---- Sending ----------------------------------------------------------------------

void APRSConnection::send(const Bytes& data) {
    TLOG_DEBUG("Default send(data:) implementation - {} bytes", data.size());
}

void APRSConnection::onAprsPacketTransmit(const std::shared_ptr<APRSPacket>&) {
    TLOG_DEBUG("Default onAprsPacketTransmit");
}

// Each check logs and returns on failure, in this order: transmit switch, userInfo present, a
// non-null packet of the right type, started status, target id, scope. Only a packet passing all
// of them is stamped and written.
void APRSConnection::onAprsPacketTransmitNotification(const Notification& notification) {
    if (!transmitEnabled.get()) {
        TLOG_ERROR("Received a packet notification even though transmit is disabled");
        return;
    }
    if (notification.userInfo.empty()) {
        TLOG_ERROR("Notification is missing userInfo");
        return;
    }
    // value() yields null for a missing key or a value of another type (the tests store a string),
    // and the held pointer itself may be null, so both are tested.
    const auto* held = notification.value<std::shared_ptr<APRSPacket>>(events::keys::packet);
    if (!held || !*held) {
        TLOG_ERROR("Received a packet notification without a packet");
        return;
    }
    // A stopped connection has no channel to write to, and a packet to send
    // must not open one behind the user's back.
    if (status() != Status::started) {
        TLOG_INFO("{} is {}; packet from {} not sent", name.get(), toString(status()),
                  (*held)->sourceCallsign.description());
        return;
    }
    // Every connection sends its own variant of the packet.
    const auto packet = APRSPacket::copy(**held);
    // A packet with no connection id goes to every connection; one with an id goes only to the
    // connection whose id matches.
    if (const auto& target = packet->connectionId(); target && *target != id()) {
        TLOG_VERBOSE("{} ignoring; intended for other connection id {}", name.get(), *target);
        return;
    }
    const Scope own = scope();
    // The connection's scope must lie inside the packet's. An all-scoped packet goes out on local
    // and internet connections, but an internet-scoped packet is refused by a local connection and
    // a local one by an internet connection.
    if (!own.isSubset(packet->scope)) {
        TLOG_DEBUG("Packet scope {} is not in connection scope {} for {}", packet->scope.description(),
                   own.description(), name.get());
        return;
    }
    // Any std::exception from stamping or the transport is logged here and never escapes into the
    // notification center's delivery.
    try {
        applySourceCallsign(*packet);
        applyDigipeaterPath(*packet);
        onAprsPacketTransmit(packet);
    } catch (const std::exception& error) {
        TLOG_ERROR("{} failed to send a packet: {}", name.get(), error.what());
    }
}

void APRSConnection::applySourceCallsign(APRSPacket& packet) const {
    if (packet.repeated) return;
    const Callsign effective = effectiveCallsign();
    // When the source already matches, the comment is left alone too. For example, SSID "0" makes
    // the effective call K1ABC, which matches a K1ABC source.
    if (packet.sourceCallsign == effective) return;
    packet.sourceCallsign = effective;
    const Callsign station = Config::localStationCallsign();
    // Base calls are compared, so an SSID change alone (K1ABC-7 against K1ABC-9) adds nothing.
    // W1AW turns the comment "hi" into "hi K1ABC", and a missing comment into "K1ABC".
    if (effective.callsign() != station.callsign()) {
        // Sending under another call (a club or event call) still names the operator's station.
        packet.comment = (packet.comment ? *packet.comment + " " : std::string()).append(station.callsign());
    }
}

void APRSConnection::applyDigipeaterPath(APRSPacket& packet) const {
    // Only an empty path is filled; a packet's own path, digipeated elements included, is kept.
    if (packet.path.empty()) packet.path = path.get();
}

// ---- Switches -----------------------------------------------------------------------

void APRSConnection::onTransmitChanged(bool enabled) {
    // A failing enable or disable is only logged; the announcement below is posted either way.
    switchSide(enabled, &APRSConnection::enableTransmitting, &APRSConnection::disableTransmitting);
    auto& center = NotificationCenter::defaultCenter();
    // When sharedSelf yields null, the notification carries the raw pointer and no connection key.
    if (auto self = sharedSelf<APRSConnection>()) {
        center.post(events::connectionTXChanged, self, {{events::keys::connection, self}});
    } else {
        center.post(events::connectionTXChanged, this);
    }
}

void APRSConnection::onReceiveChanged(bool enabled) {
    switchSide(enabled, &APRSConnection::enableReceiving, &APRSConnection::disableReceiving);
}

void APRSConnection::switchSide(bool enabled, void (APRSConnection::*enable)(), void (APRSConnection::*disable)()) {
    try {
        (this->*(enabled ? enable : disable))();
    } catch (const std::exception& error) {
        TLOG_ERROR("{}", error.what());
    }
}

void APRSConnection::initChannel() {
    // Receiving opens before transmitting; shutdownChannel closes them in the reverse order.
    enableReceiving();
    if (transmitEnabled.get()) enableTransmitting();
}

void APRSConnection::shutdownChannel() {
    if (transmitEnabled.get()) disableTransmitting();
    disableReceiving();
}

void APRSConnection::enableReceiving() { setReceiveEnabled(true); }

void APRSConnection::disableReceiving() { setReceiveEnabled(false); }

void APRSConnection::enableTransmitting() {
    std::lock_guard lock(transmitMutex_);
    // A second enable, for example from a restart, returns here; a second observer would send
    // every packet twice.
    if (transmitObserver_) return;
    // The weak capture keeps the observer from holding the connection alive; after destruction the
    // lock fails and the delivery does nothing.
    auto weak = std::weak_ptr<APRSConnection>(sharedSelf<APRSConnection>());
    // Without a shared_ptr owner this throws; switchSide catches it and logs it.
    if (weak.expired()) throw OperationError::runtimeError("A connection must be held by std::shared_ptr to transmit");
    transmitObserver_ = NotificationCenter::defaultCenter().observe(
        events::aprsPacketTransmit, nullptr, [weak](const Notification& notification) {
            if (auto self = weak.lock()) self->onAprsPacketTransmitNotification(notification);
        });
}

void APRSConnection::disableTransmitting() {
    ObserverToken removed;
    {
        std::lock_guard lock(transmitMutex_);
        // Moving the token out under the lock empties transmitObserver_ at once, so enable and
        // transmitObserverRegistered see it as gone.
        removed = std::move(transmitObserver_);
    }
    // Released outside the lock: removal waits for a delivery in progress,
    // which may itself ask whether the observer is registered.
    removed.reset();
}

}  // namespace tessaly
