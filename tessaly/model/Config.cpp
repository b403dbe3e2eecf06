#include "tessaly/model/Config.hpp"

#include <atomic>
#include <mutex>

#include "tessaly/platform/Defaults.hpp"

namespace tessaly {

namespace {

std::atomic<Defaults*> gStore{nullptr};

std::mutex& callsignMutex() {
    static std::mutex mutex;
    return mutex;
}

Callsign& localCallsignStorage() {
    static Callsign callsign;  // NOCALL
    return callsign;
}

}  // namespace

const Callsign& Config::softwareToCall() {
    static const Callsign toCall("APORV1");
    return toCall;
}

Callsign Config::localStationCallsign() {
    std::lock_guard lock(callsignMutex());
    return localCallsignStorage();
}

void Config::setLocalStationCallsign(const Callsign& callsign) {
    std::lock_guard lock(callsignMutex());
    localCallsignStorage() = callsign;
}

void Config::registerDefaults() {
    store().registerDefaults({
        {std::string(kPrefBeaconPositionType), DefaultsValue(static_cast<int64_t>(BeaconPositionType::micE))},
        {std::string(kPrefStationClearTime), DefaultsValue(10800.0)},
    });
}

Defaults& Config::store() {
    if (Defaults* store = gStore.load(std::memory_order_acquire)) return *store;
    return Defaults::standard();
}

void Config::useStore(Defaults* store) { gStore.store(store, std::memory_order_release); }

std::optional<BeaconPositionType> Config::beaconPositionType() {
    const int64_t raw = beaconPositionTypeRaw();
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<BeaconPositionType>(raw);
}

int64_t Config::beaconPositionTypeRaw() { return store().integerForKey(kPrefBeaconPositionType); }

double Config::stationClearTime() { return store().doubleForKey(kPrefStationClearTime); }

}  // namespace tessaly
