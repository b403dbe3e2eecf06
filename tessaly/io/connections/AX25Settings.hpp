#pragma once

// Radio-channel parameters of a packet connection, in the units of the KISS
// parameters of the same names.

#include <cstdint>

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

    bool operator==(const AX25Settings&) const = default;
};

}  // namespace tessaly
