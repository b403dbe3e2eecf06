#pragma once

// The framework's error kinds. Every failure of decoding, encoding, device
// access and connection handling is thrown as one of them. Each kind is a
// closed set of cases (its `Case` enum), some carrying values; each case has
// one fixed description, which is what a user sees, and `what()` returns it.
//
// Catch by kind and look at `errorCase()`:
//
//   try { ... } catch (const ParsingError& e) {
//       if (e.errorCase() == ParsingError::Case::invalidChecksum) ...
//   }

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tessaly/Bytes.hpp"

namespace tessaly {

// Base of every error kind of the framework.
class Error : public std::runtime_error {
public:
    // The readable text of the error, the same as what().
    std::string description() const { return what(); }

protected:
    explicit Error(const std::string& description) : std::runtime_error(description) {}
};

// Decoding failures.
class ParsingError : public Error {
public:
    enum class Case {
        invalidDataFound,
        missingInformation,
        couldNotParseNumber,
        specViolation,
        unsupportedFeature,
        noMoreBytes,
        unknownCharacterSet,
        conversionError,
        invalidChecksum,
    };

    // The offending bytes are kept for the catcher but never enter the text.
    static ParsingError invalidDataFound(std::optional<Bytes> data = std::nullopt);
    static ParsingError missingInformation(std::optional<std::string> text = std::nullopt);
    // `string` is what failed to parse, `details` what it was meant to be.
    static ParsingError couldNotParseNumber(std::optional<std::string> string,
                                            std::optional<std::string> details = std::nullopt);
    // `rule` names the violated rule of the APRS format.
    static ParsingError specViolation(std::string rule);
    static ParsingError unsupportedFeature(std::string text);
    static ParsingError noMoreBytes();
    static ParsingError unknownCharacterSet();
    static ParsingError conversionError();
    static ParsingError invalidChecksum();

    Case errorCase() const { return case_; }
    // invalidDataFound: the bytes it carries.
    const std::optional<Bytes>& data() const { return data_; }
    // missingInformation, specViolation and unsupportedFeature: their text;
    // couldNotParseNumber: the string that failed.
    const std::optional<std::string>& text() const { return text_; }
    // couldNotParseNumber: what the string was meant to be.
    const std::optional<std::string>& details() const { return details_; }

private:
    ParsingError(Case c, std::optional<std::string> text, std::optional<std::string> details,
                 std::optional<Bytes> data);

    Case case_;
    std::optional<std::string> text_;
    std::optional<std::string> details_;
    std::optional<Bytes> data_;
};

// Encoding failures.
class EncodingError : public Error {
public:
    enum class Case {
        unsupportedPacketType,
        incorrectState,
        missingData,
    };

    // `typeName` is the case name of the data type ("RAW_GPS"); `rawType` its
    // identifier byte.
    static EncodingError unsupportedPacketType(uint8_t rawType, std::string_view typeName);
    // For the packet data type enum: takes its byte and its name from the
    // toString() found beside it.
    template <typename DataType>
        requires std::is_enum_v<DataType>
    static EncodingError unsupportedPacketType(DataType type) {
        return unsupportedPacketType(static_cast<uint8_t>(type), std::string_view(toString(type)));
    }
    static EncodingError incorrectState(std::string message);
    // `field` is the name of the missing property.
    static EncodingError missingData(std::optional<std::string> field = std::nullopt);

    Case errorCase() const { return case_; }
    // unsupportedPacketType: the identifier byte of the data type.
    uint8_t dataType() const { return dataType_; }
    // unsupportedPacketType: the type's name; incorrectState: the message;
    // missingData: the field name.
    const std::optional<std::string>& text() const { return text_; }

private:
    EncodingError(Case c, std::optional<std::string> text, uint8_t dataType);

    Case case_;
    std::optional<std::string> text_;
    uint8_t dataType_ = 0;
};

// Device and file failures.
class IOError : public Error {
public:
    enum class Case {
        pathNotFound,
        deviceNotFound,
        audioQueueError,
        serialOperationError,
        deviceNotSelected,
    };

    static IOError pathNotFound(std::string path);
    static IOError deviceNotFound(std::string name);
    // `status` is an audio status code (see audioStatusMessage()).
    static IOError audioQueueError(int32_t status);
    // `code` is the status a failing modem-line control call returned.
    static IOError serialOperationError(int32_t code);
    static IOError deviceNotSelected();

    // The system's text for a POSIX error number, or the number in decimal
    // when that text is not valid UTF-8. Safe on any thread.
    static std::string posixErrorMessage(int32_t errnum);

    Case errorCase() const { return case_; }
    // pathNotFound: the path; deviceNotFound: the device name.
    const std::string& path() const { return text_; }
    const std::string& name() const { return text_; }
    // audioQueueError: the status; serialOperationError: the code.
    int32_t status() const { return code_; }
    int32_t code() const { return code_; }

private:
    IOError(Case c, std::string text, int32_t code);

    Case case_;
    std::string text_;
    int32_t code_ = 0;
};

// Connection failures.
class ConnectionError : public Error {
public:
    enum class Case {
        ioFailed,
        networkUnavailable,
    };

    // `what` says what failed; it is the whole description.
    static ConnectionError ioFailed(std::string what);
    static ConnectionError networkUnavailable();

    Case errorCase() const { return case_; }
    // ioFailed: its text.
    const std::string& text() const { return text_; }

private:
    ConnectionError(Case c, std::string text);

    Case case_;
    std::string text_;
};

// Any other run-time failure.
class OperationError : public Error {
public:
    enum class Case {
        runtimeError,
    };

    static OperationError runtimeError(std::string text);

    Case errorCase() const { return case_; }
    const std::string& text() const { return text_; }

private:
    OperationError(Case c, std::string text);

    Case case_;
    std::string text_;
};

}  // namespace tessaly
