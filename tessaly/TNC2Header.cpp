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
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Errors.hpp"
#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The index of the first ">" or "," at or after `from`, or the text's size.
// Eight bytes at a time: a byte equal to the wanted one turns zero under XOR,
// and the lowest zero byte of a word is found exactly by the carry trick.
std::size_t nextHeaderSeparator(std::string_view text, std::size_t from) {
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t ones = 0x0101010101010101ull;
        constexpr uint64_t highs = 0x8080808080808080ull;
        for (; i + 8 <= text.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            const uint64_t angle = word ^ (ones * '>');
            const uint64_t comma = word ^ (ones * ',');
            const uint64_t found = ((angle - ones) & ~angle & highs) | ((comma - ones) & ~comma & highs);
            if (found) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        }
    }
    while (i < text.size() && text[i] != '>' && text[i] != ',') ++i;
    return i;
}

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
    const auto* colonAt = static_cast<const char*>(std::memchr(line.data(), ':', line.size()));
    if (colonAt == nullptr) {
        throw ParsingError::missingInformation("no colon in packet string " + std::string(line));
    }
    const auto colon = static_cast<std::size_t>(colonAt - line.data());
    const std::string_view header = line.substr(0, colon);

    // The fields first (a header rarely has more than a dozen), so that the
    // path is allocated once. Each field runs from its start to the next
    // start less one; the starts of the first dozen are kept uninitialised
    // until written.
    constexpr std::size_t kFixed = 12;
    std::size_t fixed[kFixed];
    std::vector<std::size_t> more;
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        if (count < kFixed) {
            fixed[count] = start;
        } else {
            more.push_back(start);
        }
        ++count;
        const std::size_t end = nextHeaderSeparator(header, start);
        if (end == header.size()) break;
        start = end + 1;
    }
    auto startOf = [&](std::size_t index) { return index < kFixed ? fixed[index] : more[index - kFixed]; };
    auto field = [&](std::size_t index) {
        const std::size_t start = startOf(index);
        const std::size_t end = index + 1 < count ? startOf(index + 1) - 1 : header.size();
        return header.substr(start, end - start);
    };
    Callsign source(field(0));
    if (count < 2) {
        throw ParsingError::missingInformation("no destination in packet string " + std::string(line));
    }
    Callsign destination(field(1));
    std::vector<Callsign> path;
    path.reserve(count - 2);
    for (std::size_t i = 2; i < count; ++i) path.emplace_back(field(i));

    std::size_t size = line.size();
    while (size > colon + 1 && isLineEnd(line[size - 1])) --size;
    // As decode() does it, without passing the calls along by value.
    auto packet = std::make_shared<APRSPacket>(DecodingTag{}, std::nullopt, std::move(source), std::move(destination));
    packet->path = std::move(path);
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    packet->runDecode(Bytes(bytes, bytes + size), ByteRange{colon + 1, size});
    return packet;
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
