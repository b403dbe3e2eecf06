/*
 * Builds the typed security errors. Each named factory picks a Case, composes the message text and
 * passes a status; only unhandledError sets a status other than 0. The private constructor hands
 * the text on to Error.
 */
#include "tessaly/SecurityError.hpp"

namespace tessaly {

SecurityError::SecurityError(Case c, std::string description, int32_t status)
    : Error(description), case_(c), status_(status) {}

SecurityError SecurityError::missingCertificateData(std::string field) {
    return SecurityError(Case::missingCertificateData, "Missing data in certificate: " + field, 0);
}

SecurityError SecurityError::unhandledError(int32_t status, std::optional<std::string> message) {
    // A missing or empty message falls back to a numbered text: status 7 with no message reads
    // "Unknown security error 7".
    auto text = message && !message->empty() ? *message : "Unknown security error " + std::to_string(status);
    return SecurityError(Case::unhandledError, std::move(text), status);
}

SecurityError SecurityError::unexpectedCFError(std::string description) {
    return SecurityError(Case::unexpectedCFError, "Unexpected foundation error " + description, 0);
}

SecurityError SecurityError::certificateNotFound() {
    return SecurityError(Case::certificateNotFound, "Certificate not found", 0);
}

SecurityError SecurityError::unexpectedCertificateData() {
    return SecurityError(Case::unexpectedCertificateData, "Unexpected certificate data", 0);
}

}  // namespace tessaly
