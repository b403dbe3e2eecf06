/*
 * Splits one raw APRS-IS line into the server-message flag, its UTF-8 text without line ends and,
 * for a logresp line, the login verdict.
 */
#include "tessaly/io/connections/APRSISLine.hpp"

#include "tessaly/UTF8.hpp"

#include <string_view>

namespace tessaly::aprsis {

ServerLine readServerLine(std::span<const uint8_t> line) {
    ServerLine result;
    // Decided from the raw first byte, so a '#' line that is not UTF-8 is still a server message
    // with empty text.
    result.isServerMessage = !line.empty() && line.front() == '#';
    std::size_t length = line.size();
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    const auto body = line.first(length);
    if (isValidUTF8(body)) result.text.assign(body.begin(), body.end());
    if (!result.isServerMessage) return result;
    const std::string_view text(result.text);
    const auto at = text.find("logresp");
    if (at == std::string_view::npos) return result;
    // "# logresp CALL verified, ..." / "... unverified, ...": the word after the call.
    const std::string_view rest = text.substr(at);
    // Anything but " verified", even no verdict word at all, reads as unverified; " unverified" is
    // checked first.
    const bool unverified = rest.find(" unverified") != std::string_view::npos;
    const bool verified = !unverified && rest.find(" verified") != std::string_view::npos;
    result.login = verified ? LoginVerification::verified : LoginVerification::unverified;
    return result;
}

}  // namespace tessaly::aprsis
