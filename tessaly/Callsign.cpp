#include "tessaly/Callsign.hpp"

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

#include "tessaly/Errors.hpp"
#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

constexpr bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A call that holds a CR, LF or NUL would end or cut the TNC2 line and the
// APRS-IS line it is written into; such input is refused at the door. Kept
// out of line, so that the parsers' usual path stays short.
[[noreturn, gnu::noinline, gnu::cold]] void refuse(std::string_view text) {
    throw ParsingError::invalidDataFound(bytesOf(text));
}

void refuseControlCharacters(std::string_view text) {
    if (std::any_of(text.begin(), text.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        refuse(text);
    }
}

// The bytes the text parser stops at: control characters and "-".
constexpr auto kNotPlain = [] {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < 256; ++c) table[c] = isControl(static_cast<unsigned char>(c)) || c == '-';
    return table;
}();

// The first two "-" of a call's text; false when the text holds a control
// character.
bool findHyphens(std::string_view text, std::size_t& first, std::size_t& second) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!kNotPlain[c]) continue;
        if (c != '-') return false;
        if (first == std::string_view::npos) {
            first = i;
        } else if (second == std::string_view::npos) {
            second = i;
        }
    }
    return true;
}

// Decimal text of 0 to 15 (the four SSID bits), without allocating.
std::string_view smallDecimal(unsigned value) {
    static constexpr std::string_view texts[] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                                 "8", "9", "10", "11", "12", "13", "14", "15"};
    return texts[value & 0x0F];
}

// Copies without handing memcpy the null pointer an empty view may hold; a
// call's few bytes with fixed-size moves (overlapping where the length is not
// a power of two) instead of a library call.
[[gnu::always_inline]] inline void copyText(char* to, std::string_view text) {
    const char* from = text.data();
    const std::size_t n = text.size();
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(to, from, 2);
        std::memcpy(to + n - 2, from + n - 2, 2);
    } else if (n == 1) {
        *to = *from;
    }
}

// The usual address: six call bytes (shifted left by one) of printable
// characters, possibly padded at the end with spaces, then the SSID byte. Its
// characters, read eight bytes at a time, and the call's length; nothing for
// any other address (another length, a space or tab inside the call, a
// control character), which the byte-wise reader handles.
struct PlainCall {
    uint64_t characters;  // in memory order; bytes beyond the call are zero or spaces
    std::size_t length;
};

std::optional<PlainCall> plainSixCharacterCall(std::span<const uint8_t> address) {
    if constexpr (std::endian::native != std::endian::little) {
        return std::nullopt;
    } else {
        if (address.size() != 7) return std::nullopt;
        constexpr uint64_t ones = 0x0101010101010101ull;
        constexpr uint64_t highs = 0x8080808080808080ull;
        constexpr uint64_t sixBytes = 0x0000FFFFFFFFFFFFull;
        uint64_t word = 0;
        std::memcpy(&word, address.data(), 6);
        const uint64_t characters = (word >> 1) & 0x007F7F7F7F7F7F7Full;
        // A byte equal to the space turns zero under XOR; the lowest flagged
        // byte is exact.
        const uint64_t space = (characters ^ (ones * ' ')) | ~sixBytes;
        const uint64_t spaces = (space - ones) & ~space & highs;
        const std::size_t length = spaces ? static_cast<std::size_t>(std::countr_zero(spaces)) / 8 : 6;
        const uint64_t callMask = length == 0 ? 0 : (~uint64_t{0} >> (64 - 8 * length));
        // Everything after the call must be padding.
        const uint64_t padding = sixBytes & ~callMask;
        if ((characters & padding) != ((ones * ' ') & padding)) return std::nullopt;
        // The call itself: no byte below "!" (controls, space, tab) and no DEL.
        const uint64_t call = (characters & callMask) | ((ones * 'A') & ~callMask);
        const uint64_t below = (call - ones * '!') & ~call & highs;
        const uint64_t del = call ^ (ones * 0x7F);
        const uint64_t isDel = (del - ones) & ~del & highs;
        if (below | isDel) return std::nullopt;
        return PlainCall{characters & callMask, length};
    }
}

// The SSID as the address writer reads it: unsigned decimal digits only, below
// 16; anything else adds nothing to the SSID bits.
unsigned addressSSID(const std::optional<std::string_view>& ssid) {
    if (!ssid || ssid->empty()) return 0;
    unsigned value = 0;
    for (char c : *ssid) {
        if (!isDigit(static_cast<unsigned char>(c))) return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value >= 16) return 0;
    }
    return value;
}

// Full Unicode upper-casing, independent of the user's locale. Pure ASCII,
// the usual case, is done in place without ICU.
std::string upperCased(std::string_view text) {
    std::string out(text);
    if (isASCII(text)) {
        std::transform(out.begin(), out.end(), out.begin(), asciiUpper);
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t length16 = 0;
    std::vector<UChar> utf16(text.size() + 1);
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &length16, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return out;
    // Upper-casing can lengthen the text (ß becomes SS), by at most three times.
    std::vector<UChar> upper(static_cast<std::size_t>(length16) * 3 + 1);
    int32_t upperLength = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), utf16.data(), length16,
                                       "", &status);
    if (U_FAILURE(status)) return out;
    out.assign(static_cast<std::size_t>(upperLength) * 3, '\0');
    int32_t length8 = 0;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length8, upper.data(), upperLength, 0xFFFD,
                       nullptr, &status);
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(length8));
    return out;
}

// The whole text against [A-Z]{0,3}[0-9][A-Z]{1,4}(-[0-9]{1,2})? . Letters and
// digits are disjoint, so one forward pass decides without backtracking.
bool matchesCallsignPattern(std::string_view s) {
    std::size_t i = 0;
    auto run = [&](auto accepts) {
        std::size_t start = i;
        while (i < s.size() && accepts(static_cast<unsigned char>(s[i]))) ++i;
        return i - start;
    };
    if (run(isUpperLetter) > 3) return false;
    if (i == s.size() || !isDigit(static_cast<unsigned char>(s[i]))) return false;
    ++i;
    std::size_t letters = run(isUpperLetter);
    if (letters < 1 || letters > 4) return false;
    if (i == s.size()) return true;
    if (s[i] != '-') return false;
    ++i;
    std::size_t digits = run(isDigit);
    return digits >= 1 && digits <= 2 && i == s.size();
}

std::size_t codePointCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

Callsign::Callsign() : Callsign(Unchecked{}, "NOCALL", 6, std::nullopt, false) {}

Callsign::Callsign(Unchecked, std::string_view bytes, std::size_t callLength, std::optional<std::string_view> ssid,
                   bool used)
    : used_(used) {
    store(bytes, callLength, ssid);
}

void Callsign::store(std::string_view bytes, std::size_t callLength, std::optional<std::string_view> ssid) {
    std::size_t ssidOffset = bytes.size();
    std::string_view apart;
    if (ssid) {
        const std::less<const char*> before;
        const bool within = !before(ssid->data(), bytes.data()) &&
                            !before(bytes.data() + bytes.size(), ssid->data() + ssid->size());
        if (within) {
            ssidOffset = static_cast<std::size_t>(ssid->data() - bytes.data());
        } else {
            apart = *ssid;
        }
    }
    char* text = reserve(bytes.size() + apart.size());
    copyText(text, bytes);
    copyText(text + bytes.size(), apart);
    bytesLength_ = static_cast<uint32_t>(bytes.size());
    callLength_ = static_cast<uint32_t>(callLength);
    if (ssid) {
        hasSSID_ = true;
        ssidOffset_ = static_cast<uint32_t>(ssidOffset);
        ssidLength_ = static_cast<uint32_t>(ssid->size());
    }
}

Callsign::Callsign(const Callsign& other)
    : bytesLength_(other.bytesLength_),
      callLength_(other.callLength_),
      ssidOffset_(other.ssidOffset_),
      ssidLength_(other.ssidLength_),
      hasSSID_(other.hasSSID_),
      used_(other.used_) {
    if (other.onHeap()) {
        copyText(reserve(other.stored_), std::string_view(other.storage_.heap, other.stored_));
    } else {
        storage_ = other.storage_;
        stored_ = other.stored_;
    }
}

Callsign& Callsign::operator=(const Callsign& other) {
    if (this != &other) *this = Callsign(other);
    return *this;
}

Callsign& Callsign::operator=(Callsign&& other) noexcept {
    if (this == &other) return *this;
    release();
    storage_ = other.storage_;
    stored_ = other.stored_;
    bytesLength_ = other.bytesLength_;
    callLength_ = other.callLength_;
    ssidOffset_ = other.ssidOffset_;
    ssidLength_ = other.ssidLength_;
    hasSSID_ = other.hasSSID_;
    used_ = other.used_;
    other.stored_ = other.bytesLength_ = other.callLength_ = other.ssidOffset_ = other.ssidLength_ = 0;
    other.hasSSID_ = false;
    return *this;
}

char* Callsign::reserveOnHeap(std::size_t length) {
    if (length > std::numeric_limits<uint32_t>::max()) throw ParsingError::invalidDataFound();
    storage_.heap = new char[length];
    stored_ = static_cast<uint32_t>(length);
    return storage_.heap;
}

Callsign::Callsign(std::string_view text) {
    // One pass finds both hyphens and any control character: every path
    // entry of every decoded packet comes through here.
    std::size_t firstHyphen = std::string_view::npos;
    std::size_t secondHyphen = std::string_view::npos;
    if (!findHyphens(text, firstHyphen, secondHyphen)) refuse(text);
    if (!text.empty() && text.back() == '*') {
        used_ = true;
        text.remove_suffix(1);
    }
    char* stored = reserve(text.size());
    copyText(stored, text);
    bytesLength_ = stored_;
    if (firstHyphen >= text.size()) {
        callLength_ = stored_;
        return;
    }
    callLength_ = static_cast<uint32_t>(firstHyphen);
    const std::size_t ssidEnd = std::min(secondHyphen, text.size());
    const std::string_view second = text.substr(firstHyphen + 1, ssidEnd - firstHyphen - 1);
    if (second != "0") {
        hasSSID_ = true;
        ssidOffset_ = static_cast<uint32_t>(firstHyphen + 1);
        ssidLength_ = static_cast<uint32_t>(second.size());
    }
}

Callsign::Callsign(std::string_view call, int64_t ssid) {
    refuseControlCharacters(call);
    char digits[24];
    const std::size_t digitCount =
        ssid == 0 ? 0 : static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, ssid).ptr - digits);
    char* text = reserve(call.size() + digitCount);
    copyText(text, call);
    copyText(text + call.size(), std::string_view(digits, digitCount));
    bytesLength_ = stored_;
    callLength_ = static_cast<uint32_t>(call.size());
    if (ssid != 0) {
        hasSSID_ = true;
        ssidOffset_ = callLength_;
        ssidLength_ = static_cast<uint32_t>(digitCount);
    }
}

std::optional<Callsign> Callsign::fromParts(std::optional<std::string_view> call,
                                            std::optional<std::string_view> ssid) {
    if (!call || call->empty()) return std::nullopt;
    refuseControlCharacters(*call);
    if (ssid && (ssid->empty() || *ssid == "0")) ssid.reset();
    if (ssid) refuseControlCharacters(*ssid);
    std::string bytes(*call);
    if (ssid) bytes.append(*ssid);
    std::optional<std::string_view> storedSSID;
    if (ssid) storedSSID = std::string_view(bytes).substr(call->size());
    return Callsign(Unchecked{}, bytes, call->size(), storedSSID, false);
}

Callsign Callsign::fromAX25bytes(std::span<const uint8_t> address, bool inPath) {
    // One named result on every path, so that it is built in the caller's place.
    Callsign result(Unchecked{});
    if (address.empty()) return result;
    const uint8_t ssidByte = address.back();
    const unsigned ssid = (ssidByte >> 1) & 0x0F;
    const bool used = inPath && (ssidByte & 0x80) != 0;
    result.used_ = used;
    if (const auto call = plainSixCharacterCall(address)) {
        // Written in place: the call, then the SSID digits, or "0" apart.
        char* text = result.storage_.inline_;
        std::memcpy(text, &call->characters, sizeof call->characters);
        const std::string_view ssidText = smallDecimal(ssid);
        std::memcpy(text + call->length, ssidText.data(), ssidText.size());
        result.stored_ = static_cast<uint32_t>(call->length + ssidText.size());
        result.bytesLength_ = static_cast<uint32_t>(ssid != 0 ? result.stored_ : call->length);
        result.callLength_ = static_cast<uint32_t>(call->length);
        result.hasSSID_ = true;
        result.ssidOffset_ = static_cast<uint32_t>(call->length);
        result.ssidLength_ = static_cast<uint32_t>(ssidText.size());
        return result;
    }
    // The call's own characters first (the Mic-E decoder reads them), then the
    // SSID digits as the call-and-number constructor records them. A normal
    // address fits the stack buffer, so each string is written once.
    const std::size_t callBytes = address.size() - 1;
    char stack[16];
    std::string heap;
    char* text = stack;
    if (callBytes + 2 > sizeof stack) {
        heap.resize(callBytes + 2);
        text = heap.data();
    }
    std::size_t length = 0;
    for (uint8_t byte : address.first(callBytes)) {
        const char c = static_cast<char>(byte >> 1);
        if (c == ' ' || c == '\t') continue;  // padding, wherever it stands
        if (isControl(static_cast<unsigned char>(c))) {
            throw ParsingError::invalidDataFound(Bytes(address.begin(), address.end()));
        }
        text[length++] = c;
    }
    const std::size_t callLength = length;
    std::string_view ssidText = smallDecimal(ssid);
    if (ssid != 0) {
        std::copy(ssidText.begin(), ssidText.end(), text + length);
        ssidText = std::string_view(text + length, ssidText.size());
        length += ssidText.size();
    }
    // SSID 0 is kept as "0" apart from the bytes, which leave it out.
    result.store(std::string_view(text, length), callLength, ssidText);
    return result;
}

const Callsign& Callsign::DIRECT() {
    static const Callsign value("DIRECT");
    return value;
}
const Callsign& Callsign::WIDE1_1() {
    static const Callsign value("WIDE1", 1);
    return value;
}
const Callsign& Callsign::WIDE2_1() {
    static const Callsign value("WIDE2", 1);
    return value;
}
const Callsign& Callsign::WIDE2_2() {
    static const Callsign value("WIDE2", 2);
    return value;
}
const Callsign& Callsign::TCPIP() {
    static const Callsign value("TCPIP");
    return value;
}
const Callsign& Callsign::TCPXX() {
    static const Callsign value("TCPXX");
    return value;
}
const Callsign& Callsign::RFONLY() {
    static const Callsign value("RFONLY");
    return value;
}
const Callsign& Callsign::NOGATE() {
    static const Callsign value("NOGATE");
    return value;
}

std::size_t Callsign::descriptionLength() const {
    const bool showsSSID = hasSSID_ && ssid() != "0";
    return callLength_ + (showsSSID ? ssidLength_ + 1 : 0) + (used_ ? 1 : 0);
}

void Callsign::writeDescription(char* out) const {
    const std::string_view call = callsign();
    copyText(out, call);
    out += call.size();
    if (hasSSID_ && ssid() != "0") {
        *out++ = '-';
        copyText(out, *ssid());
        out += ssidLength_;
    }
    if (used_) *out = '*';
}

std::string Callsign::description() const {
    std::string text(descriptionLength(), '\0');
    writeDescription(text.data());
    return text;
}

std::optional<std::string_view> Callsign::description(std::span<char> buffer) const {
    const std::size_t length = descriptionLength();
    if (length > buffer.size()) return std::nullopt;
    writeDescription(buffer.data());
    return std::string_view(buffer.data(), length);
}

Callsign::AX25Address Callsign::toAX25bytes() const {
    AX25Address address{};
    const std::string_view call = callsign();
    for (std::size_t i = 0; i < 6; ++i) {
        const auto c = i < call.size() ? static_cast<uint8_t>(call[i]) : uint8_t{' '};
        address[i] = static_cast<uint8_t>(c << 1);
    }
    unsigned ssidByte = 0x60 | (addressSSID(ssid()) << 1);
    if (used_) ssidByte |= 0x80;
    address[6] = static_cast<uint8_t>(ssidByte);
    return address;
}

bool Callsign::isValid() const { return callsign() != "NOCALL"; }

bool Callsign::isAlias() const {
    const std::string_view call = callsign();
    return call.starts_with("qA") || call.starts_with("WIDE") || call.starts_with("TCPIP");
}

int64_t Callsign::hops() const {
    if (!hasSSID_ || ssidLength_ == 0) return 0;
    std::string_view text = *ssid();
    // from_chars takes a "-" but not a "+".
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return 0;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

int64_t Callsign::reqHops() const {
    const std::string_view call = callsign();
    if (call.empty()) return 0;
    const auto last = static_cast<unsigned char>(call.back());
    return isDigit(last) ? last - '0' : 0;
}

Callsign Callsign::asUsed() const {
    Callsign copy = *this;
    copy.used_ = true;
    return copy;
}

std::string Callsign::withoutSSID(std::string_view callsign) {
    const auto hyphen = callsign.rfind('-');
    return std::string(hyphen == std::string_view::npos ? callsign : callsign.substr(0, hyphen));
}

bool Callsign::looksLikeCallsign(std::string_view text) {
    if (codePointCount(text) > 9) return false;
    if (!isASCII(text)) return matchesCallsignPattern(upperCased(text));
    char upper[9];
    std::transform(text.begin(), text.end(), upper, asciiUpper);
    return matchesCallsignPattern(std::string_view(upper, text.size()));
}

std::string Callsign::canonicalize(std::string_view callsign, std::string_view additionalAllowed) {
    const std::string upper = upperCased(callsign);
    std::string out;
    out.reserve(upper.size());
    if (isASCII(upper) && isASCII(additionalAllowed)) {
        for (char c : upper) {
            if (VALID_CHARS.find(c) != std::string_view::npos || additionalAllowed.find(c) != std::string_view::npos) {
                out.push_back(c);
            }
        }
        return out;
    }
    auto codePoints = [](std::string_view text) {
        std::vector<char32_t> points;
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        const auto length = static_cast<int32_t>(text.size());
        for (int32_t i = 0; i < length;) {
            UChar32 c;
            U8_NEXT(bytes, i, length, c);
            points.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
        }
        return points;
    };
    const auto extra = codePoints(additionalAllowed);
    for (char32_t c : codePoints(upper)) {
        const bool valid = c < 0x80 && VALID_CHARS.find(static_cast<char>(c)) != std::string_view::npos;
        if (valid || std::find(extra.begin(), extra.end(), c) != extra.end()) appendUTF8(out, c);
    }
    return out;
}

std::string_view Callsign::ssidOrZero() const { return ssid().value_or(std::string_view("0")); }

bool operator==(const Callsign& a, const Callsign& b) {
    return a.callsign() == b.callsign() && a.ssidOrZero() == b.ssidOrZero();
}

std::size_t Callsign::hash() const noexcept {
    const std::size_t h = std::hash<std::string_view>{}(callsign());
    return h ^ (std::hash<std::string_view>{}(ssidOrZero()) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

std::ostream& operator<<(std::ostream& out, const Callsign& callsign) { return out << callsign.description(); }

void to_json(nlohmann::json& json, const Callsign& callsign) { json = callsign.description(); }

void from_json(const nlohmann::json& json, Callsign& callsign) {
    callsign = Callsign(json.get<std::string>());
}

}  // namespace tessaly
