// Reads arbitrary bytes as a line from an APRS-IS server: nothing may crash,
// a packet never begins with "#", the text never carries a line end and only
// a server message can be a login answer.

#include <cstdlib>

#include "tessaly/io/connections/APRSISLine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto line = tessaly::aprsis::readServerLine(std::span<const uint8_t>(data, size));
    if (!line.isServerMessage && size > 0 && data[0] == '#') std::abort();
    if (!line.text.empty() && (line.text.back() == '\n' || line.text.back() == '\r')) std::abort();
    if (line.login && !line.isServerMessage) std::abort();
    if (line.text.size() > size) std::abort();
    return 0;
}
