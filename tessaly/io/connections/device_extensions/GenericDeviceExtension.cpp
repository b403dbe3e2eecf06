/*
 * Logs each text line the TNC prints, unchanged, at debug level.
 */
#include "tessaly/io/connections/device_extensions/GenericDeviceExtension.hpp"

#include "tessaly/platform/Log.hpp"

namespace tessaly {

void GenericDeviceExtension::handleIncomingMessage(const std::string& message) { TLOG_DEBUG("{}", message); }

}  // namespace tessaly
