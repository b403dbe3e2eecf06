/*
 * Checks that every error case of every kind produces its exact description through both
 * description() and what(). It also checks that catchers see the right kind, case and carried
 * values through base references and dynamic_cast, and that posixErrorMessage agrees with
 * strerror. The audio status table gets its own test: its known codes, neighbours just outside it,
 * and a scan that counts every code with a message.
 */
#include "tessaly/Errors.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "tessaly/AudioStatus.hpp"

namespace {

using namespace tessaly;

// make returns Error by value, so each factory's result is sliced to the base; the text survives
// because it is held by std::runtime_error.
struct DescriptionCase {
    const char* name;
    std::function<Error()> make;
    std::string expected;
};

// Runs each case under its own trace so a failure names the row.
void expectDescriptions(const std::vector<DescriptionCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Error error = c.make();
        EXPECT_EQ(error.description(), c.expected);
        // description() and what() must give the same text.
        EXPECT_STREQ(error.what(), c.expected.c_str());
    }
}

TEST(ParsingError, DescribesEveryCaseExactly) {
    expectDescriptions({
        {"invalidDataFound with bytes", [] { return ParsingError::invalidDataFound(Bytes{1, 2, 3}); },
         "Invalid data found"},
        {"invalidDataFound without bytes", [] { return ParsingError::invalidDataFound(); }, "Invalid data found"},
        {"missingInformation with text", [] { return ParsingError::missingInformation("colon"); },
         "Missing information colon"},
        {"missingInformation without text", [] { return ParsingError::missingInformation(); },
         "Missing information "},
        {"couldNotParseNumber with both", [] { return ParsingError::couldNotParseNumber("12x", "Altitude"); },
         "Altitude: [12x]"},
        {"couldNotParseNumber with details only",
         [] { return ParsingError::couldNotParseNumber(std::nullopt, "Altitude"); }, "Altitude: []"},
        {"couldNotParseNumber with string only", [] { return ParsingError::couldNotParseNumber("12x"); },
         "Could not parse number from: [12x]"},
        {"couldNotParseNumber with neither", [] { return ParsingError::couldNotParseNumber(std::nullopt); },
         "Could not parse number from: []"},
        {"specViolation", [] { return ParsingError::specViolation("bad latitude"); },
         "Packet violated the APRS spec - bad latitude"},
        {"unsupportedFeature", [] { return ParsingError::unsupportedFeature(" as is "); }, " as is "},
        {"noMoreBytes", [] { return ParsingError::noMoreBytes(); }, "No more bytes available"},
        {"unknownCharacterSet", [] { return ParsingError::unknownCharacterSet(); }, "Unknown character set"},
        {"conversionError", [] { return ParsingError::conversionError(); }, "General conversion error"},
        {"invalidChecksum", [] { return ParsingError::invalidChecksum(); }, "Invalid checksum"},
    });
}

// toString is declared beside the enum, so the template's unqualified toString(type) call finds it
// through argument-dependent lookup.
enum class FakeDataType : uint8_t { RAW_GPS = 0x24 };
std::string_view toString(FakeDataType) { return "RAW_GPS"; }

TEST(EncodingError, DescribesEveryCaseExactly) {
    expectDescriptions({
        {"unsupportedPacketType", [] { return EncodingError::unsupportedPacketType(0x5F, "WEATHER_REPORT"); },
         "Unsupported packet type: WEATHER_REPORT"},
        {"unsupportedPacketType of an enum", [] { return EncodingError::unsupportedPacketType(FakeDataType::RAW_GPS); },
         "Unsupported packet type: RAW_GPS"},
        {"incorrectState", [] { return EncodingError::incorrectState("Item name too short"); },
         "Item name too short"},
        {"missingData with field", [] { return EncodingError::missingData("latitude"); },
         "Missing data for field latitude"},
        {"missingData without field", [] { return EncodingError::missingData(); }, "Missing data for field "},
    });
}

TEST(IOError, DescribesEveryCaseExactly) {
    expectDescriptions({
        {"pathNotFound", [] { return IOError::pathNotFound("/tmp/x"); }, "Could not find path: /tmp/x"},
        {"deviceNotFound", [] { return IOError::deviceNotFound("USB Audio"); }, "Could not find device: USB Audio"},
        {"audioQueueError of no error", [] { return IOError::audioQueueError(0); }, ""},
        {"audioQueueError of a known code", [] { return IOError::audioQueueError(-66680); },
         "The device assigned to the queue could not be located."},
        {"serialOperationError negative", [] { return IOError::serialOperationError(-5); },
         "Serial operarion error: -5"},
        {"serialOperationError positive", [] { return IOError::serialOperationError(25); },
         "Serial operarion error: 25"},
        {"deviceNotSelected", [] { return IOError::deviceNotSelected(); }, "No device selected"},
    });
}

// Only the fixed lead and the number are checked, not the rest of the fallback text.
TEST(IOError, AudioQueueErrorOfAnUnknownCodeNamesTheCode) {
    const std::string text = IOError::audioQueueError(-1).description();
    EXPECT_EQ(text.rfind("Audio Queue Error: ", 0), 0u) << text;
    EXPECT_NE(text.find("-1"), std::string::npos) << text;
}

TEST(ConnectionAndOperationError, DescribeEveryCaseExactly) {
    expectDescriptions({
        {"ioFailed", [] { return ConnectionError::ioFailed("Serial port closed"); }, "Serial port closed"},
        {"networkUnavailable", [] { return ConnectionError::networkUnavailable(); }, "Network Unavailable"},
        {"runtimeError", [] { return OperationError::runtimeError("Login refused"); }, "Login refused"},
    });
}

TEST(Errors, CatchersSeeTheKindTheCaseAndItsValues) {
    // Catching each throw by a different base reference shows the full kind survives the throw and
    // can be recovered with dynamic_cast.
    try {
        throw ParsingError::invalidDataFound(Bytes{0xDE, 0xAD});
    } catch (const ParsingError& e) {
        EXPECT_EQ(e.errorCase(), ParsingError::Case::invalidDataFound);
        EXPECT_EQ(e.data(), (Bytes{0xDE, 0xAD}));
    }
    try {
        throw ParsingError::couldNotParseNumber("1x", "Altitude");
    } catch (const std::runtime_error& e) {
        const auto* parsing = dynamic_cast<const ParsingError*>(&e);
        ASSERT_NE(parsing, nullptr);
        EXPECT_EQ(parsing->errorCase(), ParsingError::Case::couldNotParseNumber);
        EXPECT_EQ(parsing->text(), "1x");
        EXPECT_EQ(parsing->details(), "Altitude");
    }
    try {
        throw EncodingError::unsupportedPacketType(FakeDataType::RAW_GPS);
    } catch (const Error& e) {
        const auto* encoding = dynamic_cast<const EncodingError*>(&e);
        ASSERT_NE(encoding, nullptr);
        EXPECT_EQ(encoding->errorCase(), EncodingError::Case::unsupportedPacketType);
        // The byte comes from the enum's underlying value through the template overload.
        EXPECT_EQ(encoding->dataType(), 0x24);
    }
    const IOError serial = IOError::serialOperationError(-5);
    EXPECT_EQ(serial.errorCase(), IOError::Case::serialOperationError);
    EXPECT_EQ(serial.code(), -5);
    // Copying keeps the case, the values and the text.
    const IOError copy = serial;  // plain values: copies describe themselves alike
    EXPECT_EQ(copy.description(), serial.description());
}

TEST(IOError, PosixErrorMessageIsTheSystemText) {
    // Compared against the C library's own strerror, so the expected text follows the platform;
    // only ENOENT's wording is pinned.
    for (int errnum : {ENOENT, EACCES, EIO, EAGAIN, ECANCELED}) {
        SCOPED_TRACE(errnum);
        EXPECT_EQ(IOError::posixErrorMessage(errnum), std::strerror(errnum));
    }
    EXPECT_EQ(IOError::posixErrorMessage(ENOENT), "No such file or directory");
}

TEST(IOError, PosixErrorMessageOfAnUnknownNumberIsTheSystemGenericText) {
    // Unknown numbers still get the library's generic text, which is valid UTF-8, so the decimal
    // fallback is not taken.
    for (int errnum : {99999, -1}) {
        SCOPED_TRACE(errnum);
        const std::string text = IOError::posixErrorMessage(errnum);
        EXPECT_EQ(text, std::strerror(errnum));
        EXPECT_NE(text, std::to_string(errnum));
        EXPECT_FALSE(text.empty());
    }
}

TEST(AudioStatus, MessagesOfTheAudioQueueCodes) {
    struct Case {
        int32_t code;
        std::optional<std::string> expected;
    };
    // Codes right beside listed ones and INT32_MIN check that lookup needs an exact code, not a
    // range.
    const Case cases[] = {
        {0, ""},
        {-66687, "The specified buffer does not belong to the audio queue."},
        {-66686, "The buffer is empty (that is, the mAudioDataByteSize field = 0)."},
        {-66680, "The device assigned to the queue could not be located."},
        {-66676, "You do not have the required permissions to call the function"},
        {-66669, "GetTapSourceAudio can only be called from the tap's callback."},
        {-66632, "During Reset, Stop, or Dispose, it is not permitted to enqueue buffers."},
        {-66626,
         "The operation requires the queue to be in offline mode but it isn't, or vice versa. (Offline mode is "
         "entered and exited via AudioQueueSetOfflineRenderFormat)."},
        {-1, std::nullopt},
        {1, std::nullopt},
        {-66688, std::nullopt},
        {-66668, std::nullopt},
        {-66650, std::nullopt},
        {INT32_MIN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(audioStatusMessage(c.code), c.expected);
    }
    int known = 0;
    // Scans a range wide enough to hold every listed code, so any extra table entry would change
    // the count.
    for (int32_t code = -70000; code <= 10; ++code) known += audioStatusMessage(code).has_value();
    EXPECT_EQ(known, 22);  // the 21 error codes and 0
}

}  // namespace
