#pragma once

// The built-in TNC of the Kenwood TM-D710 starts in its own command mode. On
// a serial line it is switched to KISS by two of its own commands, written
// raw (outside KISS framing):
//
//   "KISS ON" CR LF     select KISS mode            then 0.3 s for the TNC
//   "RESTART" CR LF     restart the TNC in KISS     then 1.0 s before traffic
//
// The sequence runs on the connection's own queue, timed by that queue's
// clock: starting the connection never blocks its caller, and the packets
// and commands sent meanwhile wait until the TNC is ready. On any other kind
// of KISS connection (TCP) it does nothing.

#include "tessaly/io/connections/device_extensions/KissDeviceExtension.hpp"
#include "tessaly/platform/Clock.hpp"

#include <chrono>
#include <memory>

namespace tessaly {

class KenwoodD710DeviceExtension : public KissDeviceExtension {
public:
    static constexpr std::string_view kissOn = "KISS ON\r\n";
    static constexpr std::string_view restart = "RESTART\r\n";
    static constexpr Duration afterKissOn = std::chrono::milliseconds(300);
    static constexpr Duration afterRestart = std::chrono::milliseconds(1000);

    explicit KenwoodD710DeviceExtension(std::weak_ptr<KissConnection> connection)
        : connection_(std::move(connection)) {}

    KissDeviceExtensionType type() const override { return KissDeviceExtensionType::kenwoodD710; }
    std::shared_ptr<KissConnection> connection() const { return connection_.lock(); }

    void initDevice() override;
    void shutdownDevice() override {}
    void handleIncomingKissCommand(const KissComand&) override {}
    void handleIncomingMessage(const std::string&) override {}

private:
    std::weak_ptr<KissConnection> connection_;
};

}  // namespace tessaly
