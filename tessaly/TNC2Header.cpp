// TNC2 monitor text, the one-line form APRS-IS servers send and accept:
//
//   SOURCE>DEST,PATH1,PATH2*,qAR,IGATE:<payload>
//
// The header is every character before the first ":"; ">" and "," both end a
// field wherever they stand. Only the last used path entry carries "*" when
// written. Text is UTF-8 both ways; received bytes that are not UTF-8 go
// through ICU's character-set detection.

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <memory>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

struct DetectorCloser {
    void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

// The bytes as UTF-8 text in the character set ICU detects for them; nothing
// when ICU names none or cannot convert.
std::optional<std::string> detectAndConvert(std::span<const uint8_t> data) {
    if (data.size() > static_cast<std::size_t>(INT32_MAX / 4)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status)) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(data.data());
    const auto length = static_cast<int32_t>(data.size());
    ucsdet_setText(detector.get(), text, length, &status);
    const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || match == nullptr) return std::nullopt;
    const char* name = ucsdet_getName(match, &status);
    if (U_FAILURE(status) || name == nullptr) return std::nullopt;

    // A byte of input gives at most 4 bytes of UTF-8 (a UTF-16 pair gives 4 for 4).
    std::string out(static_cast<std::size_t>(length) * 4 + 4, '\0');
    const int32_t written = ucnv_convert("UTF-8", name, out.data(), static_cast<int32_t>(out.size()), text, length,
                                         &status);
    if (U_FAILURE(status) || written < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

std::shared_ptr<APRSPacket> APRSPacket::fromData(std::span<const uint8_t> data, PacketFormat format) {
    if (format == PacketFormat::AX25) return fromAX25(data);
    if (isValidUTF8(data)) {
        return fromTNC2(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    std::optional<std::string> text = detectAndConvert(data);
    if (!text) throw ParsingError::unknownCharacterSet();
    return fromTNC2(*text);
}

std::shared_ptr<APRSPacket> APRSPacket::fromTNC2(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        throw ParsingError::missingInformation("no colon in packet string " + std::string(line));
    }
    const std::string_view header = line.substr(0, colon);

    std::optional<Callsign> source;
    std::optional<Callsign> destination;
    std::vector<Callsign> path;
    const auto separators = static_cast<std::size_t>(std::count_if(
        header.begin(), header.end(), [](char c) { return c == '>' || c == ','; }));
    if (separators > 1) path.reserve(separators - 1);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= header.size(); ++i) {
        if (i < header.size() && header[i] != '>' && header[i] != ',') continue;
        const std::string_view field = header.substr(start, i - start);
        if (!source) {
            source.emplace(field);
        } else if (!destination) {
            destination.emplace(field);
        } else {
            path.emplace_back(field);
        }
        start = i + 1;
    }
    if (!destination) {
        throw ParsingError::missingInformation("no destination in packet string " + std::string(line));
    }

    std::size_t size = line.size();
    while (size > colon + 1 && isLineEnd(line[size - 1])) --size;
    Bytes rawData(reinterpret_cast<const uint8_t*>(line.data()), reinterpret_cast<const uint8_t*>(line.data()) + size);
    return decode(std::nullopt, std::move(*source), std::nullopt, std::move(*destination), std::move(path),
                  std::move(rawData), ByteRange{colon + 1, size});
}

void APRSPacket::writeTNC2Header(Bytes& out) const {
    auto append = [&out](const std::string& text) { out.insert(out.end(), text.begin(), text.end()); };
    append(sourceCallsign.description());
    out.push_back('>');
    append(destinationCallsign.description());

    // Only the last used entry is written with "*": it tells how far the packet got.
    std::size_t lastUsed = path.size();
    for (std::size_t i = path.size(); i-- > 0;) {
        if (path[i].used()) {
            lastUsed = i;
            break;
        }
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == Callsign::DIRECT()) continue;
        out.push_back(',');
        std::string text = path[i].description();
        if (path[i].used() && i != lastUsed) text.pop_back();  // the "*"
        append(text);
    }
    out.push_back(':');
}

}  // namespace tessaly
