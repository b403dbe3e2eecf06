#pragma once

// What a particular kind of TNC needs beyond plain KISS, and the kinds there
// are. A KISS connection carries one extension; the serial connection calls
// initDevice() once its line is open, shutdownDevice() before it closes it,
// and hands it every text line the TNC prints between frames. Command frames
// reach an extension only through KissCodec::kissCommandReceived, which it
// observes for its own connection if it wants them.
//
// An extension that needs its connection holds it weakly: the connection owns
// its extension, never the other way round.

#include "tessaly/io/connections/KissComand.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class KissConnection;

// Stored with the serial connection as "deviceExt" (its raw value).
enum class KissDeviceExtensionType : uint8_t {
    generic = 0,
    mobilinkd = 1,
    nmea = 2,
    kenwoodD710 = 3,
};

constexpr uint8_t rawValue(KissDeviceExtensionType type) { return static_cast<uint8_t>(type); }
// Nothing for a raw value other than 0 to 3.
std::optional<KissDeviceExtensionType> kissDeviceExtensionTypeFromRaw(int64_t raw);
std::string_view toString(KissDeviceExtensionType type);

class KissDeviceExtension {
public:
    virtual ~KissDeviceExtension() = default;

    virtual KissDeviceExtensionType type() const = 0;
    // The connection's channel to the TNC is open: prepare the TNC. May throw.
    virtual void initDevice() = 0;
    // The connection is about to close its channel. May throw.
    virtual void shutdownDevice() = 0;
    // One command frame from the TNC.
    virtual void handleIncomingKissCommand(const KissComand& command) = 0;
    // One text line the TNC printed outside KISS frames (on the connection's queue).
    virtual void handleIncomingMessage(const std::string& message) = 0;
};

// Builds the extension of `type` for `connection`; never fails, every call
// builds a new one: generic, Kenwood TM-D710, Mobilinkd (wired to the
// connection's commands; a serial line at 38400 bit/s), or NMEA (a position
// source named after the connection). A maker installed with
// setDeviceExtensionMaker() for a kind builds that kind instead (a fuller
// position source, a test double); when it gives nothing, the built-in one
// is made.
std::shared_ptr<KissDeviceExtension> createDeviceExtension(KissDeviceExtensionType type,
                                                           const std::shared_ptr<KissConnection>& connection);

using DeviceExtensionMaker = std::function<std::shared_ptr<KissDeviceExtension>(const std::shared_ptr<KissConnection>&)>;
// Installs (or, with an empty maker, removes) how the extension of `type` is
// built instead of the built-in one.
void setDeviceExtensionMaker(KissDeviceExtensionType type, DeviceExtensionMaker maker);

}  // namespace tessaly
