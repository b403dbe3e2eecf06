#pragma once

// Radio-channel parameters of a packet connection, in the units of the KISS
// parameters of the same names. Stored in the connection's own object, beside
// its other keys:
//
//   {..., "txDelay": 50, "persistence": 63, "slotTime": 10, "txTail": 10, "duplex": false}

#include <cstdint>

#include "tessaly/io/connections/StoredConfig.hpp"

namespace tessaly {

struct AX25Settings {
    // Time from keying to the first frame bit, in 10 ms units.
    uint8_t txDelay = 50;
    // Chance, in 256ths, of sending at once instead of waiting one slot.
    uint8_t persistence = 63;
    // Slot length, in 10 ms units.
    uint8_t slotTime = 10;
    // Time the transmitter stays keyed after the frame, in 10 ms units.
    uint8_t txTail = 10;
    bool duplex = false;

    // Reads the five keys from a connection's stored object. A key that is
    // absent takes the value of a new AX25Settings, so a connection stored
    // without them comes back half duplex with a tail: a TNC told to key up
    // without listening first would trample the channel. A present key of the
    // wrong type, or a number outside 0...255, throws ConfigDecodingError.
    static AX25Settings fromStored(const StoredObject& object);
    // Writes the five keys into a connection's stored object (always all five).
    void encode(StoredObject& object) const;

    bool operator==(const AX25Settings&) const = default;
};

}  // namespace tessaly
