/*
 * Turns one hardware reply's code and payload into a MobilinkdReply holding an outcome and a typed
 * value. parse rejects codes outside the TNC's set, records the extended code of a 0x80 reply,
 * then hands off to decode. decode's switch checks the payload length for each code before reading
 * and maps each byte layout to a bool, number, text, clock, capability set or modem type. A case
 * that is too short breaks out of the switch and is reported as truncated, and every outcome other
 * than value leaves the value as monostate. The API version changes only how the two gain replies
 * read.
 */
#include "tessaly/io/connections/device_extensions/MobilinkdReply.hpp"

#include "tessaly/UTF8.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fmt/format.h>

namespace tessaly::mobilinkd {

namespace {

using Outcome = MobilinkdReply::Outcome;

int16_t be16(std::span<const uint8_t> bytes) { return static_cast<int16_t>((bytes[0] << 8) | bytes[1]); }

// 0x59 gives 59, but 0x5A gives none, since a nibble above 9 is not a decimal digit.
std::optional<int> bcd(uint8_t byte) {
    const int tens = byte >> 4;
    const int units = byte & 0x0F;
    if (tens > 9 || units > 9) return std::nullopt;
    return tens * 10 + units;
}

// The reply's value, or the outcome that stands in for it.
struct Decoded {
    Outcome outcome;
    MobilinkdReply::Value value;
};

Decoded value(MobilinkdReply::Value v) { return {Outcome::value, std::move(v)}; }
Decoded outcome(Outcome o) { return {o, std::monostate{}}; }

Decoded text(std::span<const uint8_t> payload) {
    if (!isValidUTF8(payload)) return outcome(Outcome::ignored);
    return value(std::string(payload.begin(), payload.end()));
}

// decode has already checked that the payload holds at least the extended code.
Decoded extendedReply(std::span<const uint8_t> payload) {
    const uint8_t code = payload[0];
    if (!isExtendedHardwareCommand(code)) return outcome(Outcome::unknownExtended);
    switch (static_cast<ExtendedHardwareCommand>(code)) {
        case ExtendedHardwareCommand::extGetModemType:
            if (payload.size() < 2) return outcome(Outcome::truncated);
            // A modem type byte that modemTypeFromRaw does not know still yields a value,
            // AFSK1200, rather than a failure.
            return value(modemTypeFromRaw(payload[1]).value_or(ModemType::AFSK1200));
        case ExtendedHardwareCommand::extGetModemTypes: {
            // Unknown raw types are skipped and repeats collapse in the set, so an empty list
            // gives an empty set.
            std::set<ModemType> types;
            for (uint8_t raw : payload.subspan(1)) {
                if (auto type = modemTypeFromRaw(raw)) types.insert(*type);
            }
            return value(std::move(types));
        }
        // Recognised extended codes with no reading here, such as 0x02 or 0x08, succeed with no
        // value.
        default: return value(std::monostate{});
    }
}

Decoded decode(uint8_t code, std::span<const uint8_t> p, uint16_t apiVersion) {
    using enum HardwareCommand;
    const bool firstAPI = apiVersion == firstAPIVersion;
    // Every row reads at least one byte; the BE16 and LE16 rows two.
    auto needs = [&](std::size_t n) { return p.size() >= n; };
    switch (static_cast<HardwareCommand>(code)) {
        case hwPollInputLevel:
            if (!needs(1)) break;
            return value(int64_t{inputLevelFromByte(p[0])});
        case hwGetBatteryLevel:
            if (!needs(2)) break;
            // The cast back to uint16_t keeps readings above 32767 positive, so 0xFFFF reads
            // 65535, not -1.
            return value(int64_t{static_cast<uint16_t>(be16(p))});
        case hwGetOutputGain:
            if (!needs(firstAPI ? 1 : 2)) break;
            return value(int64_t{firstAPI ? p[0] : be16(p)});
        case hwGetInputGain:
            if (!needs(firstAPI ? 1 : 2)) break;
            // The first API reports attenuation as one byte, where any non-zero value means on.
            // Later APIs report a signed gain.
            if (firstAPI) return value(p[0] != 0);
            return value(int64_t{be16(p)});
        case hwGetSquelchLevel:
            if (!needs(1)) break;
            // Squelch 0 means DCD on, so the value is true only for 0.
            return value(p[0] == 0);
        case hwGetVerbosity:
        case hwGetBTConnTrack:
        case hwGetUSBPowerOn:
        case hwGetUSBPowerOff:
            if (!needs(1)) break;
            return value(p[0] != 0);
        case hwGetInputTwist:
        case hwGetMinInputTwist:
        case hwGetMaxInputTwist:
            if (!needs(1)) break;
            // These bytes are signed, so 0xFA reads -6.
            return value(int64_t{static_cast<int8_t>(p[0])});
        case hwGetOutputTwist:
            if (!needs(1)) break;
            // Bytes from 0x80 up are rejected rather than read as a twist the model cannot hold.
            if (p[0] > 127) return outcome(Outcome::outOfRange);
            return value(int64_t{p[0]});
        case hwGetTXDelay:
        case hwGetPersistence:
        case hwGetSlotTime:
        case hwGetTXTail:
        case hwGetDuplex:
        case hwGetPTTChannel:
            if (!needs(1)) break;
            return value(int64_t{p[0]});
        case hwGetFirmwareVersion:
        case hwGetHardwareVersion:
        case hwGetSerialNumber:
        case hwGetBluetoothName: return text(p);
        // Any length is accepted, and an empty payload gives an empty string.
        case hwGetMACAddress: return value(macAddressText(p));
        case hwGetDateTime:
            if (!needs(7)) break;
            // The outcome is value even when the clock fields are invalid; in that case the value
            // is an empty optional.
            return value(dateFromBCDClock(p));
        case hwGetAPIVersion:
            // Unlike the other rows, a payload longer than two bytes is also dropped here.
            if (p.size() != 2) return outcome(Outcome::ignored);
            return value(int64_t{static_cast<uint16_t>(be16(p))});
        case hwGetMinInputGain:
        case hwGetMaxInputGain:
            if (!needs(2)) break;
            return value(int64_t{be16(p)});
        case hwGetCapabilities:
            if (!needs(2)) break;
            // The bits are little-endian, so {0x01, 0x02} gives 0x0201.
            return value(Capabilities(static_cast<uint16_t>(p[0] | (p[1] << 8))));
        case hwExtendedCommand:
            if (!needs(1)) break;
            return extendedReply(p);
        default:
            // Every other recognised code, the setter codes among them, falls through to
            // unhandled.
            if (code == 0x0F || code == 0x2C) return outcome(Outcome::ignored);
            return outcome(Outcome::unhandled);
    }
    return outcome(Outcome::truncated);
}

}  // namespace

int inputLevelFromByte(uint8_t level) {
    // A byte of 0 is raised to 1 and reads 0. A byte of 16 gives 4 x 1.25 + 0.5 = 5.5, truncated
    // to 5. A byte of 255 gives about 10.49, which reads 10.
    const float scaled = std::log2(static_cast<float>(std::max<uint8_t>(level, 1))) * 1.25f + 0.5f;
    return std::min(10, static_cast<int>(scaled));
}

std::string macAddressText(std::span<const uint8_t> bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ':';
        out += fmt::format("{:02X}", bytes[i]);
    }
    return out;
}

std::optional<Date> dateFromBCDClock(std::span<const uint8_t> bytes) {
    // Byte 3 is never read, and the year is 2000 plus the BCD value of byte 0.
    if (bytes.size() < 7) return std::nullopt;
    const auto year = bcd(bytes[0]);
    const auto month = bcd(bytes[1]);
    const auto day = bcd(bytes[2]);
    const auto hour = bcd(bytes[4]);
    const auto minute = bcd(bytes[5]);
    const auto second = bcd(bytes[6]);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(2000 + *year), std::chrono::month(unsigned(*month)),
                                           std::chrono::day(unsigned(*day))};
    // date.ok() rejects month 0 or 13 and any day the month lacks, such as day 31 in a 30-day
    // month.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return Date(std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
                std::chrono::seconds(*second));
}

MobilinkdReply MobilinkdReply::parse(uint8_t subcommand, std::span<const uint8_t> payload, uint16_t apiVersion) {
    MobilinkdReply reply;
    reply.subcommand = subcommand;
    if (!isHardwareCommand(subcommand)) {
        reply.outcome = Outcome::unknownHardwareCommand;
        return reply;
    }
    // The extended code is recorded even when the TNC does not have it, so an unknownExtended
    // reply still reports which code it was.
    if (subcommand == rawValue(HardwareCommand::hwExtendedCommand) && !payload.empty()) reply.extended = payload[0];
    auto decoded = decode(subcommand, payload, apiVersion);
    reply.outcome = decoded.outcome;
    reply.value = std::move(decoded.value);
    return reply;
}

}  // namespace tessaly::mobilinkd
