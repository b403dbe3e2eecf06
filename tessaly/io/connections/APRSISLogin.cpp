/*
 * Builds the APRS-IS login line and its loggable form, derives the passcode from the bare call,
 * and rejects calls that cannot log in. redactedLoginLine finds the passcode by its " pass "
 * marker, so it works on any such text.
 */
#include "tessaly/io/connections/APRSISLogin.hpp"

#include "tessaly/Errors.hpp"
#include "tessaly/io/connections/APRSISFilter.hpp"

namespace tessaly::aprsis {

namespace {

// The starting value of the published APRS-IS passcode hash.
constexpr uint16_t PASSCODE_SEED = 0x73e2;

// ASCII only. Empty text passes, so an absent SSID is accepted.
bool isAlphanumeric(std::string_view text) {
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

}  // namespace

int32_t passcode(std::string_view callsign) {
    std::string call(callsign.substr(0, callsign.find('-')));
    for (char& c : call) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    uint16_t hash = PASSCODE_SEED;
    // Even-indexed bytes go into the high byte and odd ones into the low byte: for "AB", the hash
    // is seed XOR ('A' << 8) XOR 'B'.
    for (std::size_t i = 0; i < call.size(); ++i) {
        const auto byte = static_cast<uint8_t>(call[i]);
        hash ^= (i % 2 == 0) ? static_cast<uint16_t>(byte << 8) : byte;
    }
    // Masking keeps the result in 0...32767.
    return hash & 0x7fff;
}

void validateLoginCallsign(const Callsign& callsign) {
    const auto& call = callsign.callsign();
    const std::string_view ssid = callsign.ssid().value_or("");
    if (call.empty() || call.size() > 9 || !isAlphanumeric(call) || ssid.size() > 2 || !isAlphanumeric(ssid)) {
        throw OperationError::runtimeError("Invalid callsign " + lineSafe(callsign.description()));
    }
}

std::string loginLine(const Callsign& callsign, std::string_view appName, std::string_view appVersion,
                      std::string_view filterCommand) {
    std::string line = "user ";
    line += lineSafe(callsign.description());
    line += " pass ";
    // The passcode comes from the call without its SSID, while the user field carries the full
    // description.
    line += std::to_string(passcode(callsign.callsign()));
    line += " vers ";
    line += lineSafe(appName);
    line += ' ';
    line += lineSafe(appVersion);
    line += ' ';
    line += lineSafe(filterCommand);
    line += "\r\n";
    return line;
}

std::string redactedLoginLine(std::string_view line) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    constexpr std::string_view marker = " pass ";
    const auto at = text.find(marker);
    if (at == std::string::npos) return text;
    const auto start = at + marker.size();
    const auto end = text.find(' ', start);
    // Everything up to the next space, or to the end, becomes *****; only the first marker counts.
    text.replace(start, (end == std::string::npos ? text.size() : end) - start, "*****");
    return text;
}

}  // namespace tessaly::aprsis
