/*
 * Returns the one process-wide manager, built on the first call.
 */
#include "tessaly/model/LocalStationManager.hpp"

namespace tessaly {

LocalStationManager& LocalStationManager::shared() {
    static LocalStationManager manager;
    return manager;
}

}  // namespace tessaly
