// Message signatures. Both stations hold the same key; the sender signs
//
//   | minutes since 1970 UTC, uint32 big-endian | SENDER | ">" | ADDRESSEE | ":" | text |
//
// with HMAC-MD5 and appends "\S" and the 16-byte hash in ASCII85 (20 characters,
// 4 fewer per all-zero group of four bytes) to the text on the wire:
//
//   Meet at 5\S<20 chars>{12
//
// The minute is the signer's own clock, so the receiver tries each minute back
// to maxRetryAge before now: a retransmission or a minute boundary between
// signing and verifying does not break the signature.

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tessaly/APRSMessage.hpp"
#include "tessaly/APRSMessageManagerConstants.hpp"
#include "tessaly/ASCII85.hpp"
#include "tessaly/TextFields.hpp"

namespace tessaly {

namespace {

using Digest = std::array<uint8_t, 16>;

int64_t minutesSince1970(Date date) {
    return std::chrono::floor<std::chrono::minutes>(date.time_since_epoch()).count();
}

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

Bytes signableContentAt(const APRSMessage& message, int64_t minute) {
    const auto value = static_cast<uint32_t>(minute);
    Bytes out;
    out.reserve(4 + 12 + 1 + message.addressee.size() + 1 + message.data.size());
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
    appendText(out, message.sender.description());
    out.push_back('>');
    appendText(out, message.addressee);
    out.push_back(':');
    appendText(out, message.data);
    return out;
}

Digest hmacMD5(const Bytes& key, const Bytes& content) {
    // OpenSSL takes a null key as "reuse the previous key": give an empty key
    // a real address.
    static const uint8_t noKey = 0;
    Digest digest{};
    unsigned int length = 0;
    HMAC(EVP_md5(), key.empty() ? &noKey : key.data(), static_cast<int>(key.size()), content.data(), content.size(),
         digest.data(), &length);
    return digest;
}

// Line terminators as regular expressions see them: LF, VT, FF, CR, NEL,
// LINE SEPARATOR, PARAGRAPH SEPARATOR. Gives the terminator's length in bytes
// at `at`, 0 when there is none.
std::size_t terminatorLength(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x0A && c <= 0x0D) return 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85) return 2;
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
        const auto third = static_cast<unsigned char>(text[at + 2]);
        if (third == 0xA8 || third == 0xA9) return 3;
    }
    return 0;
}

struct SignatureMatch {
    std::size_t start;      // of the "\S"
    std::size_t end;        // one past the signature text
    std::string_view text;  // the 4 to 20 characters after "\S"
};

// The first "\S" followed by 4 to 20 characters other than line terminators
// that reach the end of the text, or a line terminator that ends it.
std::optional<SignatureMatch> findSignature(std::string_view text) {
    for (std::size_t start = text.find("\\S"); start != std::string_view::npos;
         start = text.find("\\S", start + 1)) {
        const std::size_t from = start + 2;
        std::size_t at = from;
        std::size_t characters = 0;
        std::size_t terminator = 0;
        while (at < text.size()) {
            terminator = terminatorLength(text, at);
            if (terminator != 0) break;
            if (!isUTF8Continuation(text[at])) ++characters;
            ++at;
        }
        bool endsText = at == text.size();
        if (!endsText && at + terminator == text.size()) endsText = true;
        // A CR LF pair at the very end is one terminator.
        if (!endsText && text.substr(at) == "\r\n") endsText = true;
        if (endsText && characters >= 4 && characters <= 20) {
            return SignatureMatch{start, at, text.substr(from, at - from)};
        }
    }
    return std::nullopt;
}

}  // namespace

Bytes APRSMessage::signableContent(Date now) const { return signableContentAt(*this, minutesSince1970(now)); }

Bytes APRSMessage::signableContent() const { return signableContent(std::chrono::system_clock::now()); }

void APRSMessage::sign(const SymmetricKey& key, Date now) {
    const Digest digest = hmacMD5(key.keyData, signableContent(now));
    std::string text = encodeASCII85(digest);
    if (characterCount(data) + 2 + text.size() > MAX_CHARS) return;
    signature = std::move(text);
}

void APRSMessage::sign(const SymmetricKey& key) { sign(key, std::chrono::system_clock::now()); }

bool APRSMessage::hasSignature() const { return findSignature(data).has_value(); }

void APRSMessage::verify(const SymmetricKey& key, Date now) {
    const std::optional<SignatureMatch> match = findSignature(data);
    if (!match) return;
    signature = std::string(match->text);
    data.erase(match->start, match->end - match->start);

    const Bytes received = decodeASCII85(*signature);
    verified = false;
    if (received.size() != Digest().size()) return;
    const int64_t newest = minutesSince1970(now);
    const int64_t oldest = minutesSince1970(now - APRSMessageManagerConstants::maxRetryAge);
    // Every candidate minute is tried, so the time taken tells nothing about
    // which one matched.
    bool matched = false;
    for (int64_t minute = newest; minute >= oldest; --minute) {
        const Digest expected = hmacMD5(key.keyData, signableContentAt(*this, minute));
        matched |= CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
    }
    verified = matched;
}

void APRSMessage::verify(const SymmetricKey& key) { verify(key, std::chrono::system_clock::now()); }

}  // namespace tessaly
