/*
 * Builds a shared, read-only Identity from a DER-encoded PKCS#12 archive and reads its certificate
 * through OpenSSL. fromPKCS12 decodes and opens the archive, then moves the key, the certificate
 * and the authority certificates into shared_ptrs with their OpenSSL free functions, and hands
 * them to the Identity as its Native. The name getters go through firstAttribute and the validity
 * dates through dateOf, both reading the stored certificate.
 */
#include "tessaly/Identity.hpp"

#include "tessaly/IdentityNative.hpp"
#include "tessaly/SecurityError.hpp"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>

#include <ctime>

namespace tessaly {

namespace {

std::optional<std::string> firstAttribute(const X509_NAME* name, const char* oid) {
    if (name == nullptr) return std::nullopt;
    // With a second argument of 1, OBJ_txt2obj accepts only the dotted numeric form, so each
    // getter passes an OID string; text that does not parse yields nothing.
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> object(OBJ_txt2obj(oid, 1), ASN1_OBJECT_free);
    if (!object) return std::nullopt;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        if (OBJ_cmp(X509_NAME_ENTRY_get_object(entry), object.get()) != 0) continue;
        unsigned char* utf8 = nullptr;
        int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
        // Only the first entry of the wanted type is read; if it cannot be converted to UTF-8, the
        // lookup gives nothing rather than trying later entries.
        if (length < 0) return std::nullopt;
        std::string value(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
        OPENSSL_free(utf8);
        return value;
    }
    return std::nullopt;
}

Date dateOf(const ASN1_TIME* time) {
    struct tm parts {};
    // ASN1_TIME_to_tm yields UTC parts, hence timegm rather than mktime; a missing or unreadable
    // time gives a default Date.
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return Date{};
    return Date(std::chrono::seconds(timegm(&parts)));
}

}  // namespace

Identity::Identity(std::shared_ptr<Native> native) : native_(std::move(native)) {}

std::shared_ptr<const Identity> Identity::fromPKCS12(const Bytes& archive, const std::string& passphrase) {
    // d2i_PKCS12 advances the pointer it is given, so it gets a copy of the archive's data
    // pointer.
    const unsigned char* cursor = archive.data();
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
        d2i_PKCS12(nullptr, &cursor, static_cast<long>(archive.size())), PKCS12_free);
    if (!p12) throw SecurityError::unexpectedCertificateData();
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* authorities = nullptr;
    if (PKCS12_parse(p12.get(), passphrase.c_str(), &key, &certificate, &authorities) != 1) {
        throw SecurityError::unexpectedCertificateData();
    }
    auto native = std::make_shared<Native>();
    native->privateKey.reset(key, EVP_PKEY_free);
    native->certificate.reset(certificate, X509_free);
    // Each authority certificate goes into its own shared_ptr and only the stack itself is freed,
    // so each certificate is freed once.
    if (authorities != nullptr) {
        for (int i = 0; i < sk_X509_num(authorities); ++i) {
            native->chain.emplace_back(sk_X509_value(authorities, i), X509_free);
        }
        sk_X509_free(authorities);
    }
    // The check comes after the handles are wrapped, so a key or certificate that did arrive is
    // still freed when this throws.
    if (!native->certificate || !native->privateKey) throw SecurityError::unexpectedCertificateData();
    return std::make_shared<const Identity>(std::move(native));
}

std::optional<std::string> Identity::commonName() const {
    return firstAttribute(X509_get_subject_name(native_->certificate.get()), "2.5.4.3");
}

std::optional<std::string> Identity::email() const {
    return firstAttribute(X509_get_subject_name(native_->certificate.get()), "1.2.840.113549.1.9.1");
}

std::optional<std::string> Identity::callsign() const {
    return firstAttribute(X509_get_subject_name(native_->certificate.get()), CALLSIGN_OID);
}

std::optional<std::string> Identity::issuerName() const {
    return firstAttribute(X509_get_issuer_name(native_->certificate.get()), "2.5.4.3");
}

std::string Identity::serialNumber() const {
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(
        ASN1_INTEGER_to_BN(X509_get0_serialNumber(native_->certificate.get()), nullptr), BN_free);
    if (!number) return "0";
    char* text = BN_bn2dec(number.get());
    std::string result = text != nullptr ? text : "0";
    OPENSSL_free(text);
    return result;
}

Date Identity::notBefore() const { return dateOf(X509_get0_notBefore(native_->certificate.get())); }

Date Identity::notAfter() const { return dateOf(X509_get0_notAfter(native_->certificate.get())); }

}  // namespace tessaly
