#include "tessaly/Callsign.hpp"

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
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
// APRS-IS line it is written into; such input is refused at the door.
void refuseControlCharacters(std::string_view text) {
    if (std::any_of(text.begin(), text.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        throw ParsingError::invalidDataFound(bytesOf(text));
    }
}

// The bytes the text parser stops at: control characters and "-".
constexpr auto kNotPlain = [] {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < 256; ++c) table[c] = isControl(static_cast<unsigned char>(c)) || c == '-';
    return table;
}();

// Decimal text of 0 to 15 (the four SSID bits), without allocating.
std::string_view smallDecimal(unsigned value) {
    static constexpr std::string_view texts[] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                                 "8", "9", "10", "11", "12", "13", "14", "15"};
    return texts[value & 0x0F];
}

// The SSID as the address writer reads it: unsigned decimal digits only, below
// 16; anything else adds nothing to the SSID bits.
unsigned addressSSID(const std::optional<std::string>& ssid) {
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

Callsign::Callsign() : Callsign(Unchecked{}, "NOCALL", std::nullopt, "NOCALL", false) {}

Callsign::Callsign(Unchecked, std::string_view call, std::optional<std::string_view> ssid, std::string_view bytes,
                   bool used)
    : callsign_(call), bytes_(bytes), used_(used) {
    if (ssid) ssid_.emplace(*ssid);
}

Callsign::Callsign(std::string_view text) {
    // One pass finds both hyphens and any control character: every path
    // entry of every decoded packet comes through here.
    std::size_t firstHyphen = std::string_view::npos;
    std::size_t secondHyphen = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!kNotPlain[c]) continue;
        if (c != '-') throw ParsingError::invalidDataFound(bytesOf(text));
        if (firstHyphen == std::string_view::npos) {
            firstHyphen = i;
        } else if (secondHyphen == std::string_view::npos) {
            secondHyphen = i;
        }
    }
    if (!text.empty() && text.back() == '*') {
        used_ = true;
        text.remove_suffix(1);
    }
    bytes_.assign(text);
    if (firstHyphen >= text.size()) {
        callsign_.assign(text);
        return;
    }
    callsign_.assign(text.data(), firstHyphen);
    const std::size_t ssidEnd = std::min(secondHyphen, text.size());
    const std::string_view second = text.substr(firstHyphen + 1, ssidEnd - firstHyphen - 1);
    if (second != "0") ssid_.emplace(second);
}

Callsign::Callsign(std::string_view call, int64_t ssid) : callsign_(call) {
    refuseControlCharacters(call);
    bytes_.assign(call);
    if (ssid != 0) {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, ssid).ptr;
        ssid_.emplace(digits, end);
        bytes_.append(digits, end);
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
    return Callsign(Unchecked{}, *call, ssid, bytes, false);
}

Callsign Callsign::fromAX25bytes(std::span<const uint8_t> address, bool inPath) {
    if (address.empty()) return Callsign(Unchecked{}, {}, std::nullopt, {}, false);
    const uint8_t ssidByte = address.back();
    const unsigned ssid = (ssidByte >> 1) & 0x0F;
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
    const std::string_view ssidText = smallDecimal(ssid);
    if (ssid != 0) {
        std::copy(ssidText.begin(), ssidText.end(), text + length);
        length += ssidText.size();
    }
    return Callsign(Unchecked{}, std::string_view(text, callLength), ssidText, std::string_view(text, length),
                    inPath && (ssidByte & 0x80) != 0);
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

std::string Callsign::description() const {
    std::string text;
    text.reserve(callsign_.size() + (ssid_ ? ssid_->size() + 1 : 0) + 1);
    text.append(callsign_);
    if (ssid_ && *ssid_ != "0") {
        text.push_back('-');
        text.append(*ssid_);
    }
    if (used_) text.push_back('*');
    return text;
}

Callsign::AX25Address Callsign::toAX25bytes() const {
    AX25Address address{};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto c = i < callsign_.size() ? static_cast<uint8_t>(callsign_[i]) : uint8_t{' '};
        address[i] = static_cast<uint8_t>(c << 1);
    }
    unsigned ssidByte = 0x60 | (addressSSID(ssid_) << 1);
    if (used_) ssidByte |= 0x80;
    address[6] = static_cast<uint8_t>(ssidByte);
    return address;
}

bool Callsign::isValid() const { return callsign_ != "NOCALL"; }

bool Callsign::isAlias() const {
    const std::string_view call = callsign_;
    return call.starts_with("qA") || call.starts_with("WIDE") || call.starts_with("TCPIP");
}

int64_t Callsign::hops() const {
    if (!ssid_ || ssid_->empty()) return 0;
    std::string_view text = *ssid_;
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
    if (callsign_.empty()) return 0;
    const auto last = static_cast<unsigned char>(callsign_.back());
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

std::string_view Callsign::ssidOrZero() const { return ssid_ ? std::string_view(*ssid_) : std::string_view("0"); }

bool operator==(const Callsign& a, const Callsign& b) {
    return a.callsign_ == b.callsign_ && a.ssidOrZero() == b.ssidOrZero();
}

std::size_t Callsign::hash() const noexcept {
    const std::size_t h = std::hash<std::string_view>{}(callsign_);
    return h ^ (std::hash<std::string_view>{}(ssidOrZero()) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

std::ostream& operator<<(std::ostream& out, const Callsign& callsign) { return out << callsign.description(); }

void to_json(nlohmann::json& json, const Callsign& callsign) { json = callsign.description(); }

void from_json(const nlohmann::json& json, Callsign& callsign) {
    callsign = Callsign(json.get<std::string>());
}

}  // namespace tessaly
