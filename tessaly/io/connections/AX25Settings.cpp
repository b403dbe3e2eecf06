/*
 * Reads and writes the five channel settings in a connection's stored object.
 */
#include "tessaly/io/connections/AX25Settings.hpp"

namespace tessaly {

AX25Settings AX25Settings::fromStored(const StoredObject& object) {
    const StoredReader reader(object);
    AX25Settings settings;
    // Each key is read on its own. An absent key keeps the value of the new settings, and the
    // reader refuses numbers outside the range of uint8_t.
    settings.txDelay = reader.optionalInteger<uint8_t>("txDelay").value_or(settings.txDelay);
    settings.persistence = reader.optionalInteger<uint8_t>("persistence").value_or(settings.persistence);
    settings.slotTime = reader.optionalInteger<uint8_t>("slotTime").value_or(settings.slotTime);
    settings.txTail = reader.optionalInteger<uint8_t>("txTail").value_or(settings.txTail);
    settings.duplex = reader.flag("duplex", settings.duplex);
    return settings;
}

void AX25Settings::encode(StoredObject& object) const {
    // Assignment overwrites these five keys and leaves the object's other keys as they are.
    object["txDelay"] = txDelay;
    object["persistence"] = persistence;
    object["slotTime"] = slotTime;
    object["txTail"] = txTail;
    object["duplex"] = duplex;
}

}  // namespace tessaly
