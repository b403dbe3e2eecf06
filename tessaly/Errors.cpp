/*
 * Builds the fixed description of every error case from its case and values, and hands that text
 * to the Error base so what() returns it. Each static factory calls its kind's private
 * constructor, filling the values its case does not use with nullopt, empty text or 0.
 * posixErrorMessage wraps strerror_r so that either C library form compiles, and falls back to the
 * decimal number when the text is not valid UTF-8.
 */
#include "tessaly/Errors.hpp"

#include <cstring>
#include <utility>

#include "tessaly/AudioStatus.hpp"
#include "tessaly/UTF8.hpp"

namespace tessaly {

namespace {

// An absent text reads as empty, so missingInformation() yields "Missing information " with its
// trailing blank.
std::string parsingDescription(ParsingError::Case c, const std::optional<std::string>& text,
                               const std::optional<std::string>& details) {
    using Case = ParsingError::Case;
    switch (c) {
        case Case::invalidDataFound: return "Invalid data found";
        case Case::missingInformation: return "Missing information " + text.value_or("");
        case Case::couldNotParseNumber:
            // Details replace the generic lead: ("12x", "Altitude") gives "Altitude: [12x]", while
            // ("12x", none) gives "Could not parse number from: [12x]".
            if (details) return *details + ": [" + text.value_or("") + "]";
            return "Could not parse number from: [" + text.value_or("") + "]";
        case Case::specViolation: return "Packet violated the APRS spec - " + text.value_or("");
        case Case::unsupportedFeature: return text.value_or("");
        case Case::noMoreBytes: return "No more bytes available";
        case Case::unknownCharacterSet: return "Unknown character set";
        case Case::conversionError: return "General conversion error";
        case Case::invalidChecksum: return "Invalid checksum";
    }
    // Reached only for a value outside the enum; every listed case returns inside the switch.
    return {};
}

std::string encodingDescription(EncodingError::Case c, const std::optional<std::string>& text) {
    using Case = EncodingError::Case;
    switch (c) {
        case Case::unsupportedPacketType: return "Unsupported packet type: " + text.value_or("");
        case Case::incorrectState: return text.value_or("");
        case Case::missingData: return "Missing data for field " + text.value_or("");
    }
    return {};
}

std::string ioDescription(IOError::Case c, const std::string& text, int32_t code) {
    using Case = IOError::Case;
    switch (c) {
        case Case::pathNotFound: return "Could not find path: " + text;
        case Case::deviceNotFound: return "Could not find device: " + text;
        case Case::audioQueueError:
            // A status with a known message uses that message alone; status 0 maps to "", so
            // audioQueueError(0) has an empty description.
            if (auto message = audioStatusMessage(code)) return *message;
            return "Audio Queue Error: The operation couldn't be completed. (OSStatus error " + std::to_string(code) +
                   ".)";
        case Case::serialOperationError: return "Serial operarion error: " + std::to_string(code);
        case Case::deviceNotSelected: return "No device selected";
    }
    return {};
}

// For ioFailed the caller's text is the whole description.
std::string connectionDescription(ConnectionError::Case c, const std::string& text) {
    switch (c) {
        case ConnectionError::Case::ioFailed: return text;
        case ConnectionError::Case::networkUnavailable: return "Network Unavailable";
    }
    return {};
}

// strerror_r comes in two forms: the XSI one returns a status and always
// writes into the buffer; the GNU one (what glibc gives C++ programs) returns
// the text, which may be a static string rather than the buffer.
[[maybe_unused]] const char* strerrorText(int /*status*/, const char* buffer) { return buffer; }
// Overload resolution on strerror_r's return type picks the matching form at compile time; a null
// GNU result falls back to the buffer.
[[maybe_unused]] const char* strerrorText(const char* text, const char* buffer) { return text ? text : buffer; }

}  // namespace

// The base is initialised before any member, whatever the list order, so the description is built
// from text and details before they are moved away.
ParsingError::ParsingError(Case c, std::optional<std::string> text, std::optional<std::string> details,
                           std::optional<Bytes> data)
    : Error(parsingDescription(c, text, details)),
      case_(c),
      text_(std::move(text)),
      details_(std::move(details)),
      data_(std::move(data)) {}

ParsingError ParsingError::invalidDataFound(std::optional<Bytes> data) {
    // The bytes go only into data_; parsingDescription never sees them.
    return {Case::invalidDataFound, std::nullopt, std::nullopt, std::move(data)};
}
ParsingError ParsingError::missingInformation(std::optional<std::string> text) {
    return {Case::missingInformation, std::move(text), std::nullopt, std::nullopt};
}
ParsingError ParsingError::couldNotParseNumber(std::optional<std::string> string, std::optional<std::string> details) {
    return {Case::couldNotParseNumber, std::move(string), std::move(details), std::nullopt};
}
ParsingError ParsingError::specViolation(std::string rule) {
    return {Case::specViolation, std::move(rule), std::nullopt, std::nullopt};
}
ParsingError ParsingError::unsupportedFeature(std::string text) {
    return {Case::unsupportedFeature, std::move(text), std::nullopt, std::nullopt};
}
ParsingError ParsingError::noMoreBytes() { return {Case::noMoreBytes, std::nullopt, std::nullopt, std::nullopt}; }
ParsingError ParsingError::unknownCharacterSet() {
    return {Case::unknownCharacterSet, std::nullopt, std::nullopt, std::nullopt};
}
ParsingError ParsingError::conversionError() {
    return {Case::conversionError, std::nullopt, std::nullopt, std::nullopt};
}
ParsingError ParsingError::invalidChecksum() {
    return {Case::invalidChecksum, std::nullopt, std::nullopt, std::nullopt};
}

EncodingError::EncodingError(Case c, std::optional<std::string> text, uint8_t dataType)
    : Error(encodingDescription(c, text)), case_(c), text_(std::move(text)), dataType_(dataType) {}

// Only this case keeps a data type byte; the other factories pass 0.
EncodingError EncodingError::unsupportedPacketType(uint8_t rawType, std::string_view typeName) {
    return {Case::unsupportedPacketType, std::string(typeName), rawType};
}
EncodingError EncodingError::incorrectState(std::string message) {
    return {Case::incorrectState, std::move(message), 0};
}
EncodingError EncodingError::missingData(std::optional<std::string> field) {
    return {Case::missingData, std::move(field), 0};
}

IOError::IOError(Case c, std::string text, int32_t code)
    : Error(ioDescription(c, text, code)), case_(c), text_(std::move(text)), code_(code) {}

IOError IOError::pathNotFound(std::string path) { return {Case::pathNotFound, std::move(path), 0}; }
IOError IOError::deviceNotFound(std::string name) { return {Case::deviceNotFound, std::move(name), 0}; }
// Audio and serial cases carry no text; their number lives in code_, which both status() and
// code() return.
IOError IOError::audioQueueError(int32_t status) { return {Case::audioQueueError, {}, status}; }
IOError IOError::serialOperationError(int32_t code) { return {Case::serialOperationError, {}, code}; }
IOError IOError::deviceNotSelected() { return {Case::deviceNotSelected, {}, 0}; }

std::string IOError::posixErrorMessage(int32_t errnum) {
    // Zero-filled, so a buffer strerror_r never writes still reads as an empty string.
    char buffer[512] = {};
    const char* text = strerrorText(strerror_r(errnum, buffer, sizeof buffer), buffer);
    // Never trust the terminator of a text we did not write.
    buffer[sizeof buffer - 1] = '\0';
    std::string_view message(text, std::strlen(text));
    // Text that is not valid UTF-8 is replaced by the number, so EIO would read "5" rather than
    // bytes that cannot be shown.
    if (isValidUTF8(message)) return std::string(message);
    return std::to_string(errnum);
}

ConnectionError::ConnectionError(Case c, std::string text)
    : Error(connectionDescription(c, text)), case_(c), text_(std::move(text)) {}

ConnectionError ConnectionError::ioFailed(std::string what) { return {Case::ioFailed, std::move(what)}; }
ConnectionError ConnectionError::networkUnavailable() { return {Case::networkUnavailable, {}}; }

// The caller's text is the description unchanged.
OperationError::OperationError(Case c, std::string text) : Error(text), case_(c), text_(std::move(text)) {}

OperationError OperationError::runtimeError(std::string text) { return {Case::runtimeError, std::move(text)}; }

}  // namespace tessaly
