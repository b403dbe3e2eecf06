#pragma once

// The Mobilinkd extension's way to its KISS connection (serial or TCP):
// hardware frames go out through the connection's sendCommand() as
// FEND 06 code payload FEND; the status, the connected flag and the AX.25
// settings are the connection's own.
//
// It holds the connection weakly, since the connection owns the extension
// that owns this port. Once the connection is gone, sends fail with
// ConnectionError::ioFailed and the connection reads as neither started nor
// connected.

#include "tessaly/io/connections/device_extensions/MobilinkdDeviceExtension.hpp"

#include <memory>

namespace tessaly {
class KissConnection;
}

namespace tessaly::mobilinkd {

class MobilinkdKissPort : public MobilinkdPort {
public:
    explicit MobilinkdKissPort(std::weak_ptr<KissConnection> connection) : connection_(std::move(connection)) {}

    void sendHardwareFrame(const HardwareFrame& frame) override;
    bool isStarted() const override;
    bool isConnected() const override;
    AX25Settings ax25() const override;
    void setAX25(const AX25Settings& settings) override;

private:
    std::weak_ptr<KissConnection> connection_;
};

}  // namespace tessaly::mobilinkd
