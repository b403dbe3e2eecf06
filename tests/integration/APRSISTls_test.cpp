// The APRS-IS client over TLS against `openssl s_server` on loopback with a
// throwaway authority: the client identity comes from the keychain (a private
// gnome-keyring) by issuer and call sign, the server checks it, and the
// client checks the server's chain and name.

#include "tessaly/Identity.hpp"
#include "tessaly/io/connections/APRSISConnection.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/Keychain.hpp"
#include "tests/support/FakeAPRSManager.hpp"
#include "tests/support/OpensslServer.hpp"
#include "tests/support/PrivateKeyring.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestCertificates.hpp"
#include "tests/support/TcpConnectionFixture.hpp"

#include <gtest/gtest.h>

using namespace tessaly;
using orvia::testing::OpensslServer;
using orvia::testing::TestCertificates;

namespace {

// Runs APRSISConnection over TLS under virtual time. pki comes from the certificate suite and
// supplies the authority and the server and client certificates used below.
class APRSISTlsTest
    : public orvia::testing::VirtualTimeConnectionFixture<APRSISConnection, orvia::testing::CertificateSuite> {
protected:
    void SetUp() override {
        // The keychain needs a private keyring daemon. If it cannot start, the test is skipped
        // before the base fixture is set up.
        if (!orvia::testing::PrivateKeyring::start()) GTEST_SKIP() << "gnome-keyring-daemon could not be started";
        VirtualTimeConnectionFixture::SetUp();
    }
    void TearDown() override {
        VirtualTimeConnectionFixture::TearDown();
        // Every identity added through keep is removed again, so no later test finds it in the
        // keychain.
        for (const auto& id : kept) keychain::removeIdentity(id);
    }

    // Identities that must not be chosen, kept first so that a lookup that
    // took the oldest would find them: the right call from another authority,
    // and another call from an authority of the same name.
    void keepDecoys() {
        keep(TestCertificates::make(decoyDir.path() / "issuer", TestCertificates::CALLSIGN, "Another Test Authority"));
        keep(TestCertificates::make(decoyDir.path() / "call", "W1AW", TestCertificates::ISSUER));
    }
    void keep(const TestCertificates& certificates) {
        // Imports the client archive under the shared passphrase and records the returned id for
        // removal in TearDown.
        kept.push_back(keychain::addIdentity(certificates.clientArchiveBytes(), TestCertificates::PASSPHRASE));
    }

    void start(int port) {
        connection = std::make_shared<APRSISConnection>("ISTLS", "APRS-IS over TLS", hub);
        connection->server.set("localhost");
        connection->port.set(port);
        connection->callsign.set(std::string(TestCertificates::CALLSIGN));
        connection->ssl.set(true);
        // The server's chain is checked against the suite's authority file.
        connection->trustedAuthorities.set(pki->authority.string());
        connection->configured.set(true);
        connection->start();
    }

    std::shared_ptr<orvia::testing::FakeAPRSManager> hub = std::make_shared<orvia::testing::FakeAPRSManager>();
    orvia::testing::TempDir decoyDir;
    std::vector<std::string> kept;
};

TEST_F(APRSISTlsTest, TheServerAcceptsTheIdentityOfOurIssuerAndCallAndWeLogIn) {
    keepDecoys();
    keep(*pki);
    // "-crlf" makes s_server end the lines it sends with CR LF, as APRS-IS lines do.
    OpensslServer server(pki->serverCert, pki->serverKey, pki->authority, {"-crlf"});
    start(server.port());
    // The greeting is sent first; the client's login is expected only after it.
    server.writeLine("# scripted TLS 1.0");
    // Only the call sign is set here, with no SSID, so the login carries the bare call. The pass
    // is the same 13023 as with N0CALL-9.
    ASSERT_TRUE(server.waitForLine("user N0CALL pass 13023 vers Orvia")) << server.log();
    // The certificate the server verified carries our call sign.
    EXPECT_NE(server.log().find("1.3.6.1.4.1.12348.1.1 = N0CALL"), std::string::npos) << server.log();
    server.writeLine("# logresp N0CALL verified, server T2TEST");
    server.writeLine("DL1ABC>APRS,TCPIP*,qAC,T2TEST:>over TLS");
    // Runs until the logresp has been read and the packet line has reached the hub.
    loop->runUntil([&] { return connection->loggedIn() && !hub->received().empty(); });
    EXPECT_EQ(connection->status(), Connection::Status::started);
    EXPECT_EQ(stringOf(hub->received().front().data), "DL1ABC>APRS,TCPIP*,qAC,T2TEST:>over TLS\r\n");
    // The chosen identity must match both our issuer and our call, not either decoy added before
    // it.
    ASSERT_NE(connection->sslClientCert(), nullptr);
    EXPECT_EQ(connection->sslClientCert()->issuerName(), TestCertificates::ISSUER);
    EXPECT_EQ(connection->sslClientCert()->callsign(), TestCertificates::CALLSIGN);
}

TEST_F(APRSISTlsTest, AServerCertificateForAnotherHostEndsInErrorWithAClearText) {
    keep(*pki);
    // This server certificate comes from the trusted authority but names another host. The chain
    // passes and the name check fails with OpenSSL's "hostname mismatch" text.
    OpensslServer server(pki->wrongHostCert, pki->wrongHostKey, pki->authority, {"-crlf"});
    start(server.port());
    // Waits for both the error status and a message, since the test reads the message next.
    loop->runUntil([&] { return connection->status() == Connection::Status::error && connection->errorMessage().get(); });
    // value_or keeps find from running on an empty optional if no message was set.
    const auto text = connection->errorMessage().get().value_or("");
    EXPECT_NE(text.find("hostname mismatch"), std::string::npos) << text;
    EXPECT_FALSE(connection->loggedIn());
}

// The keychain holds only the decoys: the right call from another authority, and another call from
// an authority of the same name.
TEST_F(APRSISTlsTest, WithoutAnIdentityForOurIssuerAndCallNothingIsOpened) {
    keepDecoys();
    connection = std::make_shared<APRSISConnection>("ISTLS", "APRS-IS over TLS", hub);
    connection->server.set("localhost");
    // Nothing listens on this port. The identity lookup fails before any socket is opened.
    connection->port.set(14580);
    connection->callsign.set(std::string(TestCertificates::CALLSIGN));
    connection->ssl.set(true);
    connection->configured.set(true);
    // start throws OperationError, and also leaves the error status, a fixed message and no socket
    // behind.
    EXPECT_THROW(connection->start(), OperationError);
    EXPECT_EQ(connection->status(), Connection::Status::error);
    EXPECT_EQ(connection->errorMessage().get(), "Could not locate an appropriate SSL certificate");
    EXPECT_EQ(connection->socket(), nullptr);
}

}  // namespace
