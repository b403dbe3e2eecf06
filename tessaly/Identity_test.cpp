/*
 * Tests reading a client identity from the suite's test PKI archive, the refusal of archives that
 * do not open, and the description text of each SecurityError case.
 */
#include "tessaly/Identity.hpp"

#include "tessaly/SecurityError.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestCertificates.hpp"

#include <gtest/gtest.h>

using namespace tessaly;
using orvia::testing::TestCertificates;

namespace {

class IdentityTest : public orvia::testing::CertificateSuite {};

TEST_F(IdentityTest, ReadsTheNamesOfAClientIdentity) {
    const auto identity = Identity::fromPKCS12(pki->clientArchiveBytes(), TestCertificates::PASSPHRASE);
    EXPECT_EQ(identity->issuerName(), TestCertificates::ISSUER);
    EXPECT_EQ(identity->callsign(), TestCertificates::CALLSIGN);
    EXPECT_EQ(identity->commonName(), "Test Operator");
    // The test certificate's subject carries no e-mail attribute, so email() returns nothing.
    EXPECT_EQ(identity->email(), std::nullopt);
    EXPECT_FALSE(identity->serialNumber().empty());
    const auto now = std::chrono::system_clock::now();
    // The suite's client certificate must start less than an hour before the test runs and end
    // less than three days after it.
    EXPECT_TRUE(identity->isValidOn(now));
    EXPECT_FALSE(identity->isValidOn(now + std::chrono::hours(24 * 3)));
    EXPECT_FALSE(identity->isValidOn(now - std::chrono::hours(1)));
}

TEST_F(IdentityTest, AnArchiveThatDoesNotOpenIsRefused) {
    struct Row {
        const char* name;
        Bytes archive;
        std::string passphrase;
    };
    const Row rows[] = {
        {"wrong passphrase", pki->clientArchiveBytes(), "wrong"},
        {"not an archive", bytesOf("-----BEGIN CERTIFICATE-----"), TestCertificates::PASSPHRASE},
        {"empty", {}, ""},
    };
    // Each way of failing to open, whether a wrong passphrase, wrong data or no data, reports the
    // same case and the same text.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            Identity::fromPKCS12(row.archive, row.passphrase);
            ADD_FAILURE() << "opened";
        } catch (const SecurityError& e) {
            EXPECT_EQ(e.errorCase(), SecurityError::Case::unexpectedCertificateData);
            EXPECT_EQ(e.description(), "Unexpected certificate data");
        }
    }
}

TEST(SecurityError, DescribesEachCase) {
    // Without a message, the description names the numeric code; with one, the message is the
    // whole description.
    EXPECT_EQ(SecurityError::unhandledError(-25300).description(), "Unknown security error -25300");
    EXPECT_EQ(SecurityError::unhandledError(2, "No such secret collection").description(), "No such secret collection");
    EXPECT_EQ(SecurityError::missingCertificateData("serial").description(), "Missing data in certificate: serial");
    EXPECT_EQ(SecurityError::certificateNotFound().description(), "Certificate not found");
}

}  // namespace
