// The socket's TLS client against `openssl s_server` on loopback, with a
// throwaway authority: the server demands a client certificate (-Verify) and
// checks it against that authority; the client checks the server's chain and
// name.

#include "tessaly/Identity.hpp"
#include "tessaly/platform/DispatchQueue.hpp"
#include "tessaly/platform/TcpSocket.hpp"
#include "tests/support/OpensslServer.hpp"
#include "tests/support/SocketEvents.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestCertificates.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using orvia::testing::OpensslServer;
using orvia::testing::SocketEvents;
using orvia::testing::TestCertificates;

namespace {

// CertificateSuite supplies pki, the throwaway authority with its server, wrong-host and client
// certificates.
class TlsSocketTest : public orvia::testing::CertificateSuite {
protected:
    // The client checks the server against the name localhost and the suite's authority file. It
    // presents the PKCS12 client identity only when asked to.
    tessaly::TlsSettings settings(bool withIdentity) const {
        tessaly::TlsSettings tls;
        tls.peerName = "localhost";
        tls.authorityFile = pki->authority.string();
        if (withIdentity) {
            tls.identity = tessaly::Identity::fromPKCS12(pki->clientArchiveBytes(), TestCertificates::PASSPHRASE);
        }
        return tls;
    }

    // Opens a plain TCP connection and waits for it; TLS is started afterwards with startTLS.
    void connect(int port) {
        socket->connect("127.0.0.1", port, 10s);
        events->waitFor("connected");
    }

    std::shared_ptr<tessaly::DispatchQueue> queue = std::make_shared<tessaly::DispatchQueue>("tls-test");
    std::shared_ptr<SocketEvents> events = std::make_shared<SocketEvents>();
    // The socket reports to events on queue; both are declared before it, so they exist when it is
    // constructed.
    std::unique_ptr<tessaly::TcpSocket> socket = std::make_unique<tessaly::TcpSocket>(events, queue);
};

TEST_F(TlsSocketTest, TheServerAcceptsOurClientCertificateAndReadsWhatWeSend) {
    // With -rev, s_server answers each line with its text reversed.
    OpensslServer server(pki->serverCert, pki->serverKey, pki->authority, {"-rev"});
    connect(server.port());
    socket->startTLS(settings(true));
    auto secured = events->next();
    ASSERT_EQ(secured.kind, "secured") << secured.text << "\n" << server.log();
    // Tag 4 marks this write's completion event; the read below uses tag 1.
    socket->write(tessaly::bytesOf("N0CALL>APRS,TCPIP*:>hello over TLS\n"), std::nullopt, 4);
    EXPECT_EQ(events->waitFor("written").tag, 4);
    socket->readToTerminator(tessaly::bytesOf("\n"), 512, std::nullopt, 1);
    // The reply is our line reversed, with the newline kept at the end.
    EXPECT_EQ(events->waitFor("read").text, "SLT revo olleh>:*PIPCT,SRPA>LLAC0N\n");
    // The server saw our call sign in the certificate it verified.
    EXPECT_TRUE(server.waitForLine("1.3.6.1.4.1.12348.1.1 = N0CALL")) << server.log();
}

TEST_F(TlsSocketTest, WithoutAClientCertificateTheServerRefusesUs) {
    OpensslServer server(pki->serverCert, pki->serverKey, pki->authority, {"-rev"});
    connect(server.port());
    socket->startTLS(settings(false));
    // A pending read gives the server's refusal a way to surface as a disconnect with an error.
    socket->readToTerminator(tessaly::bytesOf("\r\n"), 512, std::nullopt, 0);
    auto event = events->next();
    if (event.kind == "secured") event = events->next();  // TLS 1.3 reports the refusal after the handshake
    EXPECT_EQ(event.kind, "disconnected");
    EXPECT_TRUE(event.hasError);
}

TEST_F(TlsSocketTest, AServerCertificateForAnotherHostIsRefused) {
    // The wrong-host certificate is signed by the same authority, so only the name check can fail.
    OpensslServer server(pki->wrongHostCert, pki->wrongHostKey, pki->authority, {"-rev"});
    connect(server.port());
    socket->startTLS(settings(true));
    auto event = events->waitFor("disconnected");
    EXPECT_TRUE(event.hasError);
    EXPECT_NE(event.text.find("hostname mismatch"), std::string::npos) << event.text;
}

TEST_F(TlsSocketTest, AServerCertificateFromAnotherAuthorityIsRefused) {
    orvia::testing::TempDir otherDir;
    // A second authority the client does not trust signs this server's certificate, so the chain
    // check fails the handshake.
    const auto other = TestCertificates::make(otherDir.path());
    OpensslServer server(other.serverCert, other.serverKey, other.authority, {"-rev"});
    connect(server.port());
    socket->startTLS(settings(true));
    auto event = events->waitFor("disconnected");
    EXPECT_TRUE(event.hasError);
    EXPECT_NE(event.text.find("TLS handshake failed"), std::string::npos) << event.text;
}

}  // namespace
