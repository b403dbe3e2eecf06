/*
 * Stores passwords and PKCS#12 identities through libsecret's synchronous calls, each keyed by a
 * schema of string attributes. A password lives entirely in the Secret Service under its service
 * and account. An identity is split in two: its archive is written as a 0600 file named by a fresh
 * UUID, and its passphrase is stored in the keyring under that UUID. identities() walks the
 * folder, looks up each file's passphrase, opens the archive and keeps those valid on the given
 * date. check() turns any GError into a thrown SecurityError.
 */
#include "tessaly/platform/Keychain.hpp"

#include "tessaly/SecurityError.hpp"
#include "tessaly/platform/AtomicFile.hpp"
#include "tessaly/platform/Log.hpp"
#include "tessaly/platform/Uuid.hpp"

#include <libsecret/secret.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace tessaly::keychain {

namespace fs = std::filesystem;

namespace {

const SecretSchema* passwordSchema() {
    // The trailing zero and null members fill the struct's reserved fields, and the attribute list
    // ends with a null name.
    static const SecretSchema schema = {
        "org.orvia.Password",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

const SecretSchema* identitySchema() {
    static const SecretSchema schema = {"org.orvia.Identity",
                                        SECRET_SCHEMA_NONE,
                                        {{"identity", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// The GError is freed before throwing, since the exception already holds copies of its code and
// message. A null message becomes an empty string.
void check(GError* error) {
    if (error == nullptr) return;
    auto failure = SecurityError::unhandledError(error->code, std::string(error->message ? error->message : ""));
    g_error_free(error);
    throw failure;
}

std::optional<std::string> takeSecret(gchar* secret) {
    // Null means no matching item was found, which is not a failure; failures arrive through the
    // GError instead.
    if (secret == nullptr) return std::nullopt;
    std::string value(secret);
    secret_password_free(secret);
    return value;
}

fs::path identityFolder() {
    // XDG_DATA_HOME is used only when it is set to an absolute path. Otherwise the base is
    // $HOME/.local/share, or /.local/share when HOME is unset.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base = xdg != nullptr && fs::path(xdg).is_absolute() ? fs::path(xdg)
                                                                   : fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/") /
                                                                         ".local" / "share";
    return base / "orvia" / "identities";
}

bool isIdentityId(const std::string& id) {
    // Accepts only hex digits and dashes, so an id containing a slash or dot is rejected before it
    // is joined to the folder path.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == '-'; });
}

}  // namespace

void setPassword(const std::string& service, const std::string& account, const std::string& password,
                 const std::string& label) {
    GError* error = nullptr;
    // libsecret updates an existing item whose attributes match, so storing again for the same
    // service and account overwrites the old password.
    secret_password_store_sync(passwordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr,
                               &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    check(error);
}

std::optional<std::string> password(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(passwordSchema(), nullptr, &error, "service", service.c_str(),
                                                "account", account.c_str(), nullptr);
    check(error);
    return takeSecret(secret);
}

void removePassword(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    secret_password_clear_sync(passwordSchema(), nullptr, &error, "service", service.c_str(), "account",
                               account.c_str(), nullptr);
    check(error);
}

std::string addIdentity(const Bytes& pkcs12, const std::string& passphrase) {
    // The archive is opened first, so a wrong passphrase throws before anything is stored.
    const auto identity = Identity::fromPKCS12(pkcs12, passphrase);
    const std::string id = Uuid::generate().toString();
    GError* error = nullptr;
    // The label falls back to the id when the certificate has no common name.
    const std::string label = "Orvia identity " + identity->commonName().value_or(id);
    secret_password_store_sync(identitySchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), passphrase.c_str(), nullptr,
                               &error, "identity", id.c_str(), nullptr);
    check(error);
    std::error_code failure;
    if (!writeFileAtomically(identityFolder() / (id + ".p12"), std::string_view(reinterpret_cast<const char*>(pkcs12.data()), pkcs12.size()),
                             failure, 0600)) {
        // Removes the keyring entry again, so a failed write leaves no passphrase without its
        // file. Errors from this clean-up are not reported.
        secret_password_clear_sync(identitySchema(), nullptr, nullptr, "identity", id.c_str(), nullptr);
        throw SecurityError::unhandledError(failure.value(), "Cannot store the identity: " + failure.message());
    }
    return id;
}

void removeIdentity(const std::string& id) {
    // Ids that isIdentityId() rejects are ignored without any error.
    if (!isIdentityId(id)) return;
    std::error_code ignored;
    // The file goes first and its removal errors are ignored, so a missing file still lets the
    // passphrase be cleared.
    fs::remove(identityFolder() / (id + ".p12"), ignored);
    GError* error = nullptr;
    secret_password_clear_sync(identitySchema(), nullptr, &error, "identity", id.c_str(), nullptr);
    check(error);
}

std::vector<std::shared_ptr<const Identity>> identities(Date date) {
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::error_code failure;
    // With the error-code overload, a missing folder gives an empty listing instead of throwing.
    for (const auto& entry : fs::directory_iterator(identityFolder(), failure)) {
        if (entry.path().extension() == ".p12") files.emplace_back(entry.last_write_time(failure), entry.path());
    }
    // Pairs sort by modification time first and path second, which puts the oldest files first.
    std::sort(files.begin(), files.end());
    std::vector<std::shared_ptr<const Identity>> result;
    for (const auto& [time, file] : files) {
        const std::string id = file.stem().string();
        GError* error = nullptr;
        auto passphrase = takeSecret(secret_password_lookup_sync(identitySchema(), nullptr, &error, "identity", id.c_str(), nullptr));
        check(error);
        // A file whose passphrase is gone cannot be opened, so it is skipped with a warning. A
        // keyring failure, by contrast, has already thrown from check().
        if (!passphrase) {
            TLOG_WARNING("Identity {} has no passphrase in the keyring; skipped", id);
            continue;
        }
        std::error_code readFailure;
        const auto archive = readWholeFile(file, readFailure);
        // An unreadable file is skipped without a log entry.
        if (!archive) continue;
        try {
            auto identity = Identity::fromPKCS12(Bytes(archive->begin(), archive->end()), *passphrase);
            if (identity->isValidOn(date)) result.push_back(std::move(identity));
        } catch (const SecurityError&) {
            TLOG_WARNING("Identity {} cannot be opened; skipped", id);
        }
    }
    return result;
}

}  // namespace tessaly::keychain
