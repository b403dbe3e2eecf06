/*
 * Maps the stored raw values of the extension kinds to their type and name, and builds the
 * extension for a kind. A maker installed at run time is kept per kind in one process-wide table
 * guarded by a mutex. It is tried first, and the built-in extension is made when no maker is
 * installed or the maker returns null.
 */
#include "tessaly/io/connections/device_extensions/KissDeviceExtension.hpp"

#include "tessaly/io/connections/device_extensions/GenericDeviceExtension.hpp"
#include "tessaly/io/connections/device_extensions/KenwoodD710DeviceExtension.hpp"
#include "tessaly/io/connections/device_extensions/MobilinkdDeviceExtension.hpp"
#include "tessaly/io/connections/device_extensions/NMEADeviceExtension.hpp"
#include "tessaly/io/connections/APRSConnection.hpp"
#include "tessaly/io/connections/KissConnection.hpp"
#include "tessaly/platform/Log.hpp"

#include <array>
#include <mutex>

namespace tessaly {

namespace {

struct Makers {
    std::mutex mutex;
    // One slot per kind, indexed by the kind's raw value 0 to 3; an empty slot means the built-in
    // extension is used.
    std::array<DeviceExtensionMaker, 4> byType;
};

Makers& makers() {
    // A function-local static is built on first use, and the language makes that first
    // initialisation thread-safe.
    static Makers instance;
    return instance;
}

}  // namespace

std::optional<KissDeviceExtensionType> kissDeviceExtensionTypeFromRaw(int64_t raw) {
    // Only the four stored kinds are accepted: for example, 4 or -1 gives nothing instead of an
    // enum value with no name.
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<KissDeviceExtensionType>(raw);
}

std::string_view toString(KissDeviceExtensionType type) {
    switch (type) {
    case KissDeviceExtensionType::generic: return "generic";
    case KissDeviceExtensionType::mobilinkd: return "mobilinkd";
    case KissDeviceExtensionType::nmea: return "nmea";
    case KissDeviceExtensionType::kenwoodD710: return "kenwoodD710";
    }
    return "unknown";
}

void setDeviceExtensionMaker(KissDeviceExtensionType type, DeviceExtensionMaker maker) {
    auto& all = makers();
    std::lock_guard lock(all.mutex);
    all.byType[rawValue(type)] = std::move(maker);
}

std::shared_ptr<KissDeviceExtension> createDeviceExtension(KissDeviceExtensionType type,
                                                           const std::shared_ptr<KissConnection>& connection) {
    // The maker is copied out under the lock and called after the lock is released, so a maker
    // that calls setDeviceExtensionMaker itself does not deadlock on the non-recursive mutex.
    DeviceExtensionMaker maker;
    {
        auto& all = makers();
        std::lock_guard lock(all.mutex);
        maker = all.byType[rawValue(type)];
    }
    if (maker) {
        if (auto extension = maker(connection)) return extension;
    }
    switch (type) {
    case KissDeviceExtensionType::generic:
        return std::make_shared<GenericDeviceExtension>();
    case KissDeviceExtensionType::kenwoodD710:
        return std::make_shared<KenwoodD710DeviceExtension>(connection);
    case KissDeviceExtensionType::mobilinkd:
        return mobilinkd::MobilinkdDeviceExtension::forConnection(connection);
    case KissDeviceExtensionType::nmea:
        // Named as the connection is now; renaming the connection later does
        // not rename its position source.
        return std::make_shared<NMEADeviceExtension>(connection ? connection->aprsConnection().name.get()
                                                                : std::string(Connection::defaultName));
    }
    // Reached only for a type value outside the four cases above. The generic extension keeps that
    // value, so the user's choice is stored again unchanged.
    TLOG_WARNING("No {} device extension available; the TNC is used as a plain KISS TNC", toString(type));
    return std::make_shared<GenericDeviceExtension>(type);
}

}  // namespace tessaly
