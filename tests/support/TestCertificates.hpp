#pragma once

// A throwaway certificate authority made with the openssl tool for one test
// run: a server certificate for localhost, one for another host name, and a
// client identity carrying an amateur call sign, as a PKCS#12 archive.
//
//   orvia::testing::TempDir dir;
//   auto pki = orvia::testing::TestCertificates::make(dir.path());

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tessaly/Bytes.hpp"
#include "tests/support/TempDir.hpp"

namespace orvia::testing {

struct TestCertificates {
    static constexpr const char* ISSUER = "Logbook of the World Production CA";
    static constexpr const char* CALLSIGN = "N0CALL";
    static constexpr const char* PASSPHRASE = "test-passphrase";

    std::filesystem::path authority;        // ca.pem
    std::filesystem::path serverCert;       // server.pem, localhost and 127.0.0.1
    std::filesystem::path serverKey;
    std::filesystem::path wrongHostCert;    // wrong.pem, wrong.example only
    std::filesystem::path wrongHostKey;
    std::filesystem::path clientArchive;    // client.p12, PASSPHRASE

    tessaly::Bytes clientArchiveBytes() const {
        std::ifstream in(clientArchive, std::ios::binary);
        return tessaly::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Another authority's, or another call's: give `callsign` and `issuer`.
    static TestCertificates make(const std::filesystem::path& dir, const std::string& callsign = CALLSIGN,
                                 const std::string& issuer = ISSUER) {
        std::filesystem::create_directories(dir);
        const std::string d = dir.string();
        const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string script =
            "set -e; cd '" + d + "'\n" +
            // The call-sign attribute has no name of its own in openssl's tables.
            "printf 'oid_section = oids\\n[oids]\\ncallSign = 1.3.6.1.4.1.12348.1.1\\n[req]\\n"
            "distinguished_name = dn\\n[dn]\\n' > oid.cnf\n" +
            "openssl req -x509 " + key + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=" + issuer + "'\n" +
            "sign() { openssl req -config oid.cnf " + key + " -keyout $1.key -out $1.csr -subj \"$2\"; "
            "printf \"$3\" > $1.ext; "
            "openssl x509 -req -in $1.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out $1.pem -days 2 -extfile $1.ext; }\n"
            "sign server /CN=localhost 'subjectAltName=DNS:localhost,IP:127.0.0.1\\nextendedKeyUsage=serverAuth\\n'\n"
            "sign wrong /CN=wrong.example 'subjectAltName=DNS:wrong.example\\nextendedKeyUsage=serverAuth\\n'\n"
            "sign client '/CN=Test Operator/callSign=" + callsign + "' 'extendedKeyUsage=clientAuth\\n'\n" +
            "openssl pkcs12 -export -in client.pem -inkey client.key -certfile ca.pem -out client.p12 -passout pass:" +
            PASSPHRASE + "\n";
        std::ofstream(dir / "make.sh") << script;
        if (std::system(("sh '" + d + "/make.sh' >'" + d + "/make.log' 2>&1").c_str()) != 0) {
            throw std::runtime_error("openssl could not make the test certificates; see " + d + "/make.log");
        }
        return {dir / "ca.pem", dir / "server.pem", dir / "server.key", dir / "wrong.pem", dir / "wrong.key", dir / "client.p12"};
    }
};

// A test suite whose cases share one throwaway authority, made once.
class CertificateSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        pki = new TestCertificates(TestCertificates::make(dir->path()));
    }
    static void TearDownTestSuite() {
        delete pki;
        delete dir;
        pki = nullptr;
        dir = nullptr;
    }
    static inline TempDir* dir = nullptr;
    static inline TestCertificates* pki = nullptr;
};

}  // namespace orvia::testing
