/*
 * Tests the keychain against a private keyring daemon and skips every test when the daemon cannot
 * start. One test checks that passwords are kept, replaced and removed per service and account.
 * The other checks that a wrong passphrase stores nothing, that the archive file gets mode 0600
 * under XDG_DATA_HOME, and that identities() filters by validity date and forgets a removed
 * identity.
 */
#include "tessaly/platform/Keychain.hpp"

#include "tessaly/SecurityError.hpp"
#include "tests/support/PrivateKeyring.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestCertificates.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessaly;
using orvia::testing::TestCertificates;

namespace {

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp skips the test body too, so a machine without the daemon reports skips
        // rather than failures.
        if (!orvia::testing::PrivateKeyring::start()) GTEST_SKIP() << "gnome-keyring-daemon could not be started";
    }
};

TEST_F(KeychainTest, KeepsPasswordsByServiceAndAccount) {
    EXPECT_EQ(keychain::password("orvia.agw", "conn-1"), std::nullopt);
    keychain::setPassword("orvia.agw", "conn-1", "s3cret", "AGW password");
    keychain::setPassword("orvia.agw", "conn-2", "other", "AGW password");
    EXPECT_EQ(keychain::password("orvia.agw", "conn-1"), "s3cret");
    EXPECT_EQ(keychain::password("orvia.agw", "conn-2"), "other");
    keychain::setPassword("orvia.agw", "conn-1", "changed", "AGW password");
    EXPECT_EQ(keychain::password("orvia.agw", "conn-1"), "changed");
    keychain::removePassword("orvia.agw", "conn-1");
    EXPECT_EQ(keychain::password("orvia.agw", "conn-1"), std::nullopt);
    // Removing the same item a second time must not throw.
    EXPECT_NO_THROW(keychain::removePassword("orvia.agw", "conn-1"));
    EXPECT_EQ(keychain::password("orvia.agw", "conn-2"), "other");
}

TEST_F(KeychainTest, KeepsIdentitiesWithTheirPassphraseInTheKeyring) {
    orvia::testing::TempDir dir;
    const auto pki = TestCertificates::make(dir.path());
    const auto now = std::chrono::system_clock::now();
    EXPECT_THROW(keychain::addIdentity(pki.clientArchiveBytes(), "wrong"), SecurityError);
    EXPECT_TRUE(keychain::identities(now).empty());

    const auto id = keychain::addIdentity(pki.clientArchiveBytes(), TestCertificates::PASSPHRASE);
    // Builds the path from XDG_DATA_HOME, which matches identityFolder() only when that variable
    // holds an absolute path.
    const auto file = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "orvia" / "identities" / (id + ".p12");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Masks off the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto found = keychain::identities(now);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->callsign(), TestCertificates::CALLSIGN);
    EXPECT_EQ(found[0]->issuerName(), TestCertificates::ISSUER);
    // Three days later the test certificate is no longer valid, so nothing is returned even though
    // the file and passphrase remain.
    EXPECT_TRUE(keychain::identities(now + std::chrono::hours(24 * 3)).empty());

    keychain::removeIdentity(id);
    EXPECT_TRUE(keychain::identities(now).empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
