/*
 * Checks message signing end to end: the bytes that are signed, that the digest matches HMAC-MD5
 * as the openssl command computes it, the length limit in sign(), which text endings count as a
 * signature, and verification after a packet round trip at chosen times. The helpers key() and
 * message() build deterministic keys and a numbered outgoing direct message, so each test varies
 * only the text, sender, addressee or time it checks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "tessaly/APRSMessage.hpp"
#include "tessaly/APRSPacket.hpp"
#include "tessaly/ASCII85.hpp"
#include "tests/support/TempDir.hpp"

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// 2024-01-01 12:00:00 UTC.
const Date kNoon = Date(std::chrono::seconds(1704110400));

SymmetricKey key(uint8_t seed) {
    Bytes data(20);
    // Each byte is seed + 37 * i modulo 256, so seeds one apart, such as 9 and 10, differ in every
    // byte.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(seed + 37 * i);
    return SymmetricKey{"N1CALL", "org.orvia.key.N1CALL", data};
}

// Every message carries number "12" and 4 retries, which lets the exchange tests check that the
// number survives verify().
APRSMessage message(std::string text, std::string sender = "N0CALL-7", std::string addressee = "N1CALL") {
    return APRSMessage(Uuid::generate(), Callsign(sender), std::nullopt, Scope::all(), std::move(addressee),
                       APRSMessage::MsgType::direct, APRSMessage::Direction::outgoing, std::nullopt, std::nullopt,
                       APRSMessage::Status::unacked, std::string("12"), kNoon, false, std::move(text), 4);
}

std::string hexOf(const Bytes& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

TEST(APRSMessageSignature, SignableContentIsMinuteThenMonitorText) {
    const APRSMessage m = message("Hi", "N0CALL-7", "N0CALL");
    const Bytes content = m.signableContent(kNoon + 59s);
    // Integer division floors to the minute, and 59 seconds later still falls in that minute.
    const uint32_t minute = 1704110400 / 60;
    const Bytes expectedMinute{uint8_t(minute >> 24), uint8_t(minute >> 16), uint8_t(minute >> 8), uint8_t(minute)};
    // Four minute bytes, then the sender (8), ">", the addressee (6), ":" and "Hi" (2) make 18
    // text bytes.
    ASSERT_EQ(content.size(), 4u + 18u);
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 4), expectedMinute);
    EXPECT_EQ(stringOf(Bytes(content.begin() + 4, content.end())), "N0CALL-7>N0CALL:Hi");

    // Same minute: same bytes. Next minute: only the minute differs.
    EXPECT_EQ(m.signableContent(kNoon), content);
    const Bytes later = m.signableContent(kNoon + 60s);
    EXPECT_NE(Bytes(later.begin(), later.begin() + 4), expectedMinute);
    EXPECT_EQ(Bytes(later.begin() + 4, later.end()), Bytes(content.begin() + 4, content.end()));
}

// The keyed hash is plain HMAC-MD5: openssl computes the same over the same bytes.
TEST(APRSMessageSignature, SignatureIsHmacMd5AsOpensslComputesIt) {
    orvia::testing::TempDir dir;
    // Covers empty text and multi-byte UTF-8, since the content is hashed as raw bytes.
    for (const std::string text : {"Meet at 5", "", "caf\xC3\xA9 \xF0\x9F\x93\xA1"}) {
        SCOPED_TRACE(text);
        APRSMessage m = message(text);
        const SymmetricKey k = key(7);
        m.sign(k, kNoon);
        ASSERT_TRUE(m.signature);

        const auto input = dir / "content";
        {
            const Bytes content = m.signableContent(kNoon);
            std::ofstream out(input, std::ios::binary);
            out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        }
        // Needs an openssl executable the shell can run; if the command fails, pclose returns
        // non-zero and the test fails.
        const std::string command =
            "openssl dgst -md5 -mac HMAC -macopt hexkey:" + hexOf(k.keyData) + " -r '" + input.string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        ASSERT_EQ(pclose(pipe), 0);
        ASSERT_TRUE(read);
        // "-r" prints "<hex> *<file>".
        const std::string hex = std::string(line).substr(0, 32);
        EXPECT_EQ(hexOf(decodeASCII85(*m.signature)), hex);
    }
}

TEST(APRSMessageSignature, SignsOnlyWhenTextAndSignatureFit) {
    const SymmetricKey k = key(1);
    // 45 characters, plus 2 for "\S" and 20 for the signature, make exactly MAX_CHARS (67).
    APRSMessage fits = message(std::string(45, 'a'));
    fits.sign(k, kNoon);
    ASSERT_TRUE(fits.signature);
    EXPECT_EQ(fits.signature->size(), 20u);

    // One character more: only a signature shortened by all-zero groups would
    // fit, and this key gives a full one.
    APRSMessage tooLong = message(std::string(46, 'a'));
    tooLong.sign(k, kNoon);
    EXPECT_EQ(tooLong.signature, std::nullopt);

    // A text too long leaves an earlier signature as it was.
    APRSMessage kept = message(std::string(60, 'b'));
    kept.signature = "earlier";
    // sign() returns before assigning, so the field keeps its earlier value.
    kept.sign(k, kNoon);
    EXPECT_EQ(kept.signature, "earlier");

    // Characters, not bytes, count against the limit.
    APRSMessage wide = message("");
    // 45 two-byte characters make 90 bytes, but only 45 count, so the signature still fits.
    for (int i = 0; i < 45; ++i) wide.data += "\xC3\xA9";
    wide.sign(k, kNoon);
    EXPECT_TRUE(wide.signature);
}

TEST(APRSMessageSignature, RecognisesASignatureAtTheEndOfTheText) {
    struct Row {
        std::string name;
        std::string text;
        bool has;
        std::string signature;  // when `has`
        std::string rest;       // the text after verify()
    };
    const std::string astral = "\xF0\x9F\x93\xA1";  // one character outside the BMP
    // The table covers signature length 4 to 20 counted in code points, line terminators inside or
    // at the end, the first of several "\S" markers, case, and empty text.
    const Row rows[] = {
        {"3 after", "Hello\\Sabc", false, "", ""},
        {"4 after", "Hello\\Sabcd", true, "abcd", "Hello"},
        {"20 after", "Hello\\S" + std::string(20, 'x'), true, std::string(20, 'x'), "Hello"},
        {"21 after", "Hello\\S" + std::string(21, 'x'), false, "", ""},
        {"astral", astral + "\\S" + astral + astral + astral + astral, true, astral + astral + astral + astral,
         astral},
        {"line break inside", "Hello\\Sab\ncd", false, "", ""},
        {"final line break", "Hello\\Sabcd\n", true, "abcd", "Hello\n"},
        {"final CR LF", "Hello\\Sabcd\r\n", true, "abcd", "Hello\r\n"},
        {"first of two", "a\\Sxx\\Sabcd", true, "xx\\Sabcd", "a"},
        {"lower case s", "Hello\\sabcd", false, "", ""},
        {"signature only", "\\Sabcd", true, "abcd", ""},
        {"no text", "", false, "", ""},
    };
    const SymmetricKey k = key(3);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        APRSMessage m = message(row.text);
        EXPECT_EQ(m.hasSignature(), row.has);
        // Set to true first, so the checks below show that verify() leaves the flag alone when
        // there is no signature and clears it when a signature fails to match.
        m.verified = true;
        m.verify(k, kNoon);
        if (row.has) {
            EXPECT_EQ(m.signature, row.signature);
            EXPECT_EQ(m.data, row.rest);
            EXPECT_FALSE(m.verified);
        } else {
            // Nothing changes.
            EXPECT_EQ(m.data, row.text);
            EXPECT_EQ(m.signature, std::nullopt);
            EXPECT_TRUE(m.verified);
        }
    }
}

// Signed, sent, received and verified with an injected time on each side.
struct SignedExchange {
    // The decoded packet's message still holds "\S" and the signature in data until verify() moves
    // it out.
    std::shared_ptr<APRSPacket> received;

    SignedExchange(const SymmetricKey& signingKey, Date signedAt) {
        APRSMessage m = message("Meet at 5");
        m.sign(signingKey, signedAt);
        auto packet = APRSPacket::make(Callsign("N0CALL-7"));
        packet->dataType = APRSDataType::MESSAGE;
        packet->message = std::make_shared<APRSMessage>(m);
        // The message is encoded as TNC2 and decoded again, so the signature must survive the wire
        // format.
        received = APRSPacket::fromData(packet->toBytes(PacketFormat::TNC2), PacketFormat::TNC2);
    }

    APRSMessage verifiedAt(const SymmetricKey& verifyingKey, Date now) const {
        // Works on a copy, so each call verifies the same received text afresh.
        APRSMessage m = *received->message;
        EXPECT_TRUE(m.hasSignature());
        m.verify(verifyingKey, now);
        EXPECT_EQ(m.data, "Meet at 5");
        EXPECT_EQ(m.messageNumber, "12");
        EXPECT_TRUE(m.signature);
        return m;
    }
};

TEST(APRSMessageSignature, VerifiesWithinTheRetryAgeAcrossMinuteBoundaries) {
    const SymmetricKey k = key(9);
    const Date signedAt = kNoon + 50s;  // 12:00:50
    const SignedExchange exchange(k, signedAt);
    struct Row {
        std::string name;
        Date verifiedAt;
        bool verified;
    };
    // Verification tries each minute from now back to now - 300 s. At signedAt + 300 s (12:05:50)
    // the oldest minute tried is 12:00, the minute of signing, so it passes. At 11:59:50 the
    // newest minute tried is 11:59, before signing, so it fails.
    const Row rows[] = {
        {"same minute", kNoon + 55s, true},
        {"next minute", kNoon + 70s, true},
        {"retry four minutes later", signedAt + 240s, true},
        {"at the retry age", signedAt + 300s, true},
        // 12:06:00 minus 300 s is 12:01:00, after the minute of signing.
        {"past the retry age", kNoon + 360s, false},
        {"an hour later", signedAt + 1h, false},
        {"a minute before signing", kNoon - 10s, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(exchange.verifiedAt(k, row.verifiedAt).verified, row.verified);
    }
}

TEST(APRSMessageSignature, WrongKeyOrAlteredTextFails) {
    const SymmetricKey k = key(9);
    const SignedExchange exchange(k, kNoon);
    EXPECT_TRUE(exchange.verifiedAt(k, kNoon).verified);
    EXPECT_FALSE(exchange.verifiedAt(key(10), kNoon).verified);

    APRSMessage altered = *exchange.received->message;
    // The changed text gives different signed bytes, so no minute in the window matches.
    altered.data.replace(0, 4, "Meat");
    altered.verify(k, kNoon);
    EXPECT_FALSE(altered.verified);

    // Another sender or addressee signs different content.
    APRSMessage resent = *exchange.received->message;
    resent.sender = Callsign("N0CALL-8");
    resent.verify(k, kNoon);
    EXPECT_FALSE(resent.verified);

    // A signature that is no ASCII85 of 16 bytes never matches.
    APRSMessage garbage = message("Hello\\S\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    garbage.verify(k, kNoon);
    EXPECT_FALSE(garbage.verified);
    EXPECT_EQ(garbage.data, "Hello");
}

}  // namespace
}  // namespace tessaly
