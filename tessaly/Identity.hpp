#pragma once

// A client identity: a certificate with its private key (and the chain of
// authorities that issued it), as presented in a TLS login. Read from a
// PKCS#12 file, the form in which the keychain keeps identities.
//
// The getters look through the certificate's subject or issuer name and return
// the value of the first attribute of the wanted type, or nothing.

#include "tessaly/Bytes.hpp"
#include "tessaly/Date.hpp"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Identity {
public:
    // OID 1.3.6.1.4.1.12348.1.1: the amateur call sign in a subject name.
    static constexpr const char* CALLSIGN_OID = "1.3.6.1.4.1.12348.1.1";

    // Reads a PKCS#12 archive. Throws SecurityError::unexpectedCertificateData
    // when it cannot be read with the passphrase or holds no certificate with
    // its private key.
    static std::shared_ptr<const Identity> fromPKCS12(const Bytes& archive, const std::string& passphrase);

    // Subject common name (2.5.4.3), e-mail address (1.2.840.113549.1.9.1) and
    // call sign; issuer common name.
    std::optional<std::string> commonName() const;
    std::optional<std::string> email() const;
    std::optional<std::string> callsign() const;
    std::optional<std::string> issuerName() const;
    // Serial number in decimal.
    std::string serialNumber() const;
    Date notBefore() const;
    Date notAfter() const;
    bool isValidOn(Date date) const { return notBefore() <= date && date <= notAfter(); }

    // OpenSSL handles, for the TLS layer (see IdentityNative.hpp).
    struct Native;
    const Native& native() const { return *native_; }

    explicit Identity(std::shared_ptr<Native> native);

private:
    std::shared_ptr<Native> native_;
};

}  // namespace tessaly
