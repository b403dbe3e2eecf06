#pragma once

// Decoding the TNC's replies into typed values, apart from any model.
//
//   FEND | 06 | code | payload | FEND      (payload layout by code:)
//
//   04 byte input level           0C byte (API 0x0100) or BE16 output gain
//   06 BE16 battery millivolts    0D attenuation byte (API 0x0100) or BE16 gain
//   0E byte squelch, 0 = DCD on   11 flag verbosity
//   19 signed byte input twist    1B byte 0...127 output twist
//   21-25 bytes: TX delay, persistence, slot time, TX tail, duplex (non-zero: full)
//   28 29 2F 42 text: firmware, hardware, serial number, Bluetooth name
//   30 address bytes              31 BCD clock: yy mm dd (unused) hh mm ss
//   46 4A 4C flags: BT connection tracking, USB power on, USB power off
//   50 byte PTT channel           79 7A signed bytes: input twist min, max
//   7B BE16 API version (exactly two bytes)
//   7C 7D BE16 signed: input gain min, max
//   7E LE16 capability bits       80 extended: code, then its payload
//
// Nothing is ever read beyond the payload: a reply shorter than its encoding
// is reported as truncated, never guessed at.

#include "tessaly/Date.hpp"
#include "tessaly/io/connections/device_extensions/MobilinkdSettings.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>

namespace tessaly::mobilinkd {

struct MobilinkdReply {
    enum class Outcome {
        // `value` holds what the reply carries (monostate for an extended
        // reply that carries nothing this host uses).
        value,
        // A recognised code this host takes no action on (0x0F, 0x2C), or a
        // reply that is dropped silently: text that is not UTF-8, an API
        // version that is not two bytes.
        ignored,
        // A code the TNC does not have.
        unknownHardwareCommand,
        // A code the TNC has, but not as a reply this host reads.
        unhandled,
        // Shorter than its encoding.
        truncated,
        // An output twist above 127, which the model's signed twist cannot
        // hold.
        outOfRange,
        // An extended code the TNC does not have.
        unknownExtended,
    };

    // Numbers are widened to int64_t; the clock is none when its fields are
    // out of range (a month 13, a day 32, a digit above 9).
    using Value = std::variant<std::monostate, bool, int64_t, std::string, std::optional<Date>, Capabilities, ModemType,
                               std::set<ModemType>>;

    Outcome outcome = Outcome::ignored;
    uint8_t subcommand = 0;
    // The extended code of a 0x80 reply that has one.
    std::optional<uint8_t> extended;
    Value value;

    // Decodes one hardware reply. The API version chooses how 0x0C and 0x0D
    // read.
    static MobilinkdReply parse(uint8_t subcommand, std::span<const uint8_t> payload, uint16_t apiVersion);
};

// The 0...10 level bar of an input-level byte: min(10, log2(max(b, 1)) x 1.25 + 0.5).
int inputLevelFromByte(uint8_t level);
// "00:1A:FF".
std::string macAddressText(std::span<const uint8_t> bytes);
// The clock of a 0x31 reply (at least 7 bytes), in UTC; none when a field is
// not valid BCD or out of its range.
std::optional<Date> dateFromBCDClock(std::span<const uint8_t> bytes);

}  // namespace tessaly::mobilinkd
