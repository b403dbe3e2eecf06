#pragma once

// Failures of the keychain and of certificates.

#include "tessaly/Errors.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

class SecurityError : public Error {
public:
    enum class Case {
        missingCertificateData,
        unhandledError,
        unexpectedCFError,
        certificateNotFound,
        unexpectedCertificateData,
    };

    // `field` names the missing field.
    static SecurityError missingCertificateData(std::string field);
    // A keychain call failed with `status`; `message` is the keychain's own
    // text for it, when it has one.
    static SecurityError unhandledError(int32_t status, std::optional<std::string> message = std::nullopt);
    // A platform call reported an error with this text.
    static SecurityError unexpectedCFError(std::string description);
    static SecurityError certificateNotFound();
    static SecurityError unexpectedCertificateData();

    Case errorCase() const { return case_; }
    int32_t status() const { return status_; }

private:
    SecurityError(Case c, std::string description, int32_t status);

    Case case_;
    int32_t status_ = 0;
};

}  // namespace tessaly
