/*
 * Switches a TM-D710 on a serial line to KISS: traffic is held for both waits, KISS ON is sent at
 * once and RESTART 0.3 s later.
 */
#include "tessaly/io/connections/device_extensions/KenwoodD710DeviceExtension.hpp"

#include "tessaly/io/connections/KissSerialConnection.hpp"

namespace tessaly {

void KenwoodD710DeviceExtension::initDevice() {
    auto serial = std::dynamic_pointer_cast<KissSerialConnection>(connection_.lock());
    if (!serial) return;
    serial->holdTraffic(afterKissOn + afterRestart);
    serial->sendASCIICommand(std::string(kissOn));
    serial->sendASCIICommand(std::string(restart), afterKissOn);
}

}  // namespace tessaly
