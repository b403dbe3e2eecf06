#pragma once

// The APRS-IS login:
//
//   user N0CALL-9 pass 13023 vers Orvia 0.1.0 filter a/11.000000/18.000000/9.000000/22.000000\r\n
//
// The passcode is the server's check that a call may transmit; it is made from
// the call alone (no SSID, any case). It is a credential: the logged form of
// the line shows "pass *****".

#include "tessaly/Callsign.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly::aprsis {

// 0...32767; the text is upper-cased and cut at its first "-".
int32_t passcode(std::string_view callsign);

// Throws OperationError::runtimeError for a call that cannot log in: an empty
// call, a call or SSID with anything but letters and digits, a call of more
// than nine or an SSID of more than two characters.
void validateLoginCallsign(const Callsign& callsign);

// The whole line with its "\r\n". `filterCommand` begins with "filter "; the
// software name and version are made line-safe.
std::string loginLine(const Callsign& callsign, std::string_view appName, std::string_view appVersion,
                      std::string_view filterCommand);

// The line as it may be logged: the passcode replaced by "*****", no line end.
std::string redactedLoginLine(std::string_view line);

}  // namespace tessaly::aprsis
