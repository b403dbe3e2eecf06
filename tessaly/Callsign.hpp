#pragma once

// A station address: the source and destination of a packet, each entry of a
// digipeater path, a message sender, the station's own call and the path
// aliases. A plain value.
//
// Text form (TNC2 monitor lines, settings, stored data, JSON):
//
//   CALL[-SSID][*]       N0CALL-9, WIDE2-1*, TCPIP
//
// "-SSID" is left out for no SSID and for SSID "0"; "*" marks a path entry
// that has been repeated.
//
// AX.25 address form, seven bytes (bit 7 is the most significant):
//
//   byte 1-6   bits 7-1  call character (7-bit code), padded with spaces
//              bit  0    0
//   byte 7     bit  7    used (repeated) in a path; command/response bit in
//                        the destination and source addresses
//              bits 6-5  reserved: written 1 1, ignored when read
//              bits 4-1  SSID 0-15
//              bit  0    extension bit: written 0 here (the frame writer sets
//                        it on the last address), ignored when read
//
// Parsing from text and from an address is on the decoder's hot path: no
// regular expressions, no locale, and nothing allocated for a call of normal
// length: call, SSID and source bytes share one small inline buffer (the call
// and the SSID are ranges of the bytes), and only texts longer than that go
// to the heap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tessaly {

class Callsign {
public:
    static constexpr std::size_t CALLSIGN_LENGTH = 7;
    static constexpr std::string_view VALID_CHARS = "-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    using AX25Address = std::array<uint8_t, CALLSIGN_LENGTH>;

    // NOCALL, no SSID, not used.
    Callsign();

    // Parses the text form: one trailing "*" sets `used`; the text is split
    // at "-" into call and SSID (an SSID "0" is none, parts after the second
    // are dropped). Nothing else is checked: lower case, empty parts and
    // characters outside VALID_CHARS stay as given. Text holding a control
    // character (CR, LF, NUL, ...) throws ParsingError::invalidDataFound: it
    // would break the text lines the call is written into.
    explicit Callsign(std::string_view text);

    // The call with an SSID number; 0 means none. Control characters in the
    // call throw as above.
    Callsign(std::string_view call, int64_t ssid);

    // Nothing when the call is absent or empty; an SSID that is absent, empty
    // or "0" is none. Control characters throw as above.
    static std::optional<Callsign> fromParts(std::optional<std::string_view> call,
                                             std::optional<std::string_view> ssid);

    // Reads one AX.25 address (normally 7 bytes, but any length is taken):
    // every byte but the last gives one call character, spaces and tabs
    // dropped wherever they stand; the last byte gives the SSID ("0" to "15",
    // always present) and, when `inPath`, the used flag. An empty span gives
    // an empty call without SSID. A control character in the call throws
    // ParsingError::invalidDataFound carrying the address.
    static Callsign fromAX25bytes(std::span<const uint8_t> address, bool inPath);

    // Path aliases and markers, built once on first use. DIRECT means "no
    // digipeating": the packet writers leave entries equal to it out.
    static const Callsign& DIRECT();
    static const Callsign& WIDE1_1();
    static const Callsign& WIDE2_1();
    static const Callsign& WIDE2_2();
    static const Callsign& TCPIP();
    static const Callsign& TCPXX();
    static const Callsign& RFONLY();
    static const Callsign& NOGATE();

    Callsign(const Callsign& other);
    // Moves happen for every call of every decoded packet: kept inline. The
    // source keeps an empty call and no buffer.
    Callsign(Callsign&& other) noexcept
        : storage_(other.storage_),
          stored_(other.stored_),
          bytesLength_(other.bytesLength_),
          callLength_(other.callLength_),
          ssidOffset_(other.ssidOffset_),
          ssidLength_(other.ssidLength_),
          hasSSID_(other.hasSSID_),
          used_(other.used_) {
        other.stored_ = other.bytesLength_ = other.callLength_ = other.ssidOffset_ = other.ssidLength_ = 0;
        other.hasSSID_ = false;
    }
    Callsign& operator=(const Callsign& other);
    Callsign& operator=(Callsign&& other) noexcept;
    ~Callsign() { release(); }

    // The base call or alias word, as given (no case folding, no trimming).
    // Views into this value: valid while it lives unchanged.
    std::string_view callsign() const { return {text(), callLength_}; }
    // The SSID as decimal text, when there is one.
    std::optional<std::string_view> ssid() const {
        if (!hasSSID_) return std::nullopt;
        return std::string_view(text() + ssidOffset_, ssidLength_);
    }
    // The bytes the value was made from; they always begin with the call's
    // own characters (the Mic-E decoder reads a destination's first six).
    std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(text()), bytesLength_}; }
    // Has been repeated (a digipeater path entry), shown as a trailing "*".
    bool used() const { return used_; }

    // The text form.
    std::string description() const;
    // The text form written into `buffer`, when it fits: no allocation.
    std::optional<std::string_view> description(std::span<char> buffer) const;
    // The seven-byte address form; always exactly seven bytes (the call is
    // cut or padded to six bytes of its UTF-8).
    AX25Address toAX25bytes() const;

    // False exactly for NOCALL.
    bool isValid() const;
    // qA..., WIDE... and TCPIP... calls.
    bool isAlias() const;
    // The SSID as a signed decimal number (the remaining hops N of WIDEn-N);
    // 0 when absent or not a number.
    int64_t hops() const;
    // The call's last character as a digit (the requested hops n of
    // WIDEn-N); 0 when it is not a digit.
    int64_t reqHops() const;
    // A copy marked as repeated.
    Callsign asUsed() const;

    // The text before the last "-"; the text itself when it holds none.
    static std::string withoutSSID(std::string_view callsign);
    // Whether the text, upper-cased, is up to three letters, one digit, one to
    // four letters, and optionally "-" with one or two digits. Texts of more
    // than nine characters never are.
    static bool looksLikeCallsign(std::string_view text);
    // The text upper-cased, keeping only VALID_CHARS and the characters of
    // `additionalAllowed` (UTF-8), in their order.
    static std::string canonicalize(std::string_view callsign, std::string_view additionalAllowed = {});

    // Same call (exact case) and same SSID, no SSID counting as "0"; `used`
    // and `bytes` take no part.
    friend bool operator==(const Callsign& a, const Callsign& b);
    // Consistent with ==.
    std::size_t hash() const noexcept;

private:
    struct Unchecked {};
    // An empty call without SSID, to be filled in place.
    explicit Callsign(Unchecked) {}
    // `bytes` begin with the call's `callLength` characters; an SSID that is
    // not a range of `bytes` is stored after them.
    Callsign(Unchecked, std::string_view bytes, std::size_t callLength, std::optional<std::string_view> ssid,
             bool used);

    // Fills an empty value (no heap buffer held).
    void store(std::string_view bytes, std::size_t callLength, std::optional<std::string_view> ssid);
    std::string_view ssidOrZero() const;
    // The text form's length, and the text written to `out` (room for it).
    std::size_t descriptionLength() const;
    void writeDescription(char* out) const;

    // Lays out room for `length` characters (inline or on the heap) and
    // returns it; the value must hold no heap buffer yet. Texts beyond 32-bit
    // lengths throw ParsingError::invalidDataFound.
    char* reserve(std::size_t length) {
        if (length > kInlineCapacity) return reserveOnHeap(length);
        stored_ = static_cast<uint32_t>(length);
        return storage_.inline_;
    }
    char* reserveOnHeap(std::size_t length);
    void release() noexcept {
        if (onHeap()) delete[] storage_.heap;
        stored_ = 0;
    }
    bool onHeap() const { return stored_ > kInlineCapacity; }
    const char* text() const { return onHeap() ? storage_.heap : storage_.inline_; }

    // A call of up to nine characters, "-", two SSID digits and room to spare
    // (the rest of the value's 48 bytes).
    static constexpr std::size_t kInlineCapacity = 24;
    union Storage {
        char inline_[kInlineCapacity];
        char* heap;
    };
    Storage storage_;
    uint32_t stored_ = 0;       // characters held: the bytes, then an SSID stored apart
    uint32_t bytesLength_ = 0;  // bytes(): the first characters held
    uint32_t callLength_ = 0;   // callsign(): the first characters of the bytes
    uint32_t ssidOffset_ = 0;
    uint32_t ssidLength_ = 0;
    bool hasSSID_ = false;
    bool used_ = false;
};

std::ostream& operator<<(std::ostream& out, const Callsign& callsign);

// Stored as one text value, its description(); read back through the text
// parser, so an SSID "0" comes back as none.
void to_json(nlohmann::json& json, const Callsign& callsign);
void from_json(const nlohmann::json& json, Callsign& callsign);

}  // namespace tessaly

template <>
struct std::hash<tessaly::Callsign> {
    std::size_t operator()(const tessaly::Callsign& callsign) const noexcept { return callsign.hash(); }
};
