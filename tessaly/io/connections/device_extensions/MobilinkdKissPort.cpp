/*
 * Each method locks the weak connection afresh and works only on the shared pointer it gets back,
 * so the connection may vanish between calls but not during one. When the lock fails, the queries
 * fall back to false or to default AX.25 settings, and only sendHardwareFrame throws.
 */
#include "tessaly/io/connections/device_extensions/MobilinkdKissPort.hpp"

#include "tessaly/Errors.hpp"
#include "tessaly/io/connections/APRSConnection.hpp"
#include "tessaly/io/connections/KissConnection.hpp"

namespace tessaly::mobilinkd {

void MobilinkdKissPort::sendHardwareFrame(const HardwareFrame& frame) {
    auto connection = connection_.lock();
    if (!connection) throw ConnectionError::ioFailed("The TNC's connection is gone");
    // The frame's code becomes the KISS hardware command's subcommand and its payload becomes the
    // data. Escaping and FEND framing are left to the connection.
    connection->sendCommand(KissComand(KissComand::Code::hardware, frame.subcommand, frame.data));
}

bool MobilinkdKissPort::isStarted() const {
    auto connection = connection_.lock();
    return connection && connection->aprsConnection().status() == Connection::Status::started;
}

bool MobilinkdKissPort::isConnected() const {
    auto connection = connection_.lock();
    // The connected flag comes from the APRS connection separately from the status. A port can
    // therefore read started but not yet connected, as the tests show before the loop drains.
    return connection && connection->aprsConnection().connected().get();
}

AX25Settings MobilinkdKissPort::ax25() const {
    auto connection = connection_.lock();
    return connection ? connection->ax25.get() : AX25Settings{};
}

void MobilinkdKissPort::setAX25(const AX25Settings& settings) {
    if (auto connection = connection_.lock()) connection->ax25.set(settings);
}

}  // namespace tessaly::mobilinkd
