#pragma once

// The entity of the kind a packet describes, as the application's entity
// service makes it: an item, an object, else a station.

#include <memory>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/model/APRSItem.hpp"
#include "tessaly/model/Station.hpp"

namespace orvia::testing {

inline std::shared_ptr<tessaly::APRSEntity> entityOf(const tessaly::APRSPacket& packet) {
    using tessaly::APRSDataType;
    const tessaly::Uuid id = tessaly::Uuid::generate();
    if (packet.dataType == APRSDataType::ITEM) return std::make_shared<tessaly::APRSItem>(id, packet);
    if (packet.dataType == APRSDataType::OBJECT) return std::make_shared<tessaly::APRSObject>(id, packet);
    return std::make_shared<tessaly::Station>(id, packet);
}

}  // namespace orvia::testing
