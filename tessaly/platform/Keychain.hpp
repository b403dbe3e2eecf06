#pragma once

// The user's secrets, kept by the desktop's Secret Service (gnome-keyring,
// KWallet) through libsecret: generic passwords by service and account, and
// client identities. An identity is a PKCS#12 file of ours (mode 0600, under
// $XDG_DATA_HOME/orvia/identities) whose passphrase lives in the Secret
// Service; an identity whose passphrase is gone cannot be opened. Nothing is
// ever kept in plain text beside the settings.
//
// Every call talks to the Secret Service synchronously: call it off the main
// thread where that matters. Failures of the Secret Service throw
// SecurityError::unhandledError with its code and message.

#include "tessaly/Bytes.hpp"
#include "tessaly/Identity.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::keychain {

void setPassword(const std::string& service, const std::string& account, const std::string& password,
                 const std::string& label);
std::optional<std::string> password(const std::string& service, const std::string& account);
// Removing a password that is not there is no failure.
void removePassword(const std::string& service, const std::string& account);

// Keeps an identity; the archive must open with the passphrase
// (SecurityError::unexpectedCertificateData otherwise). Returns its id.
std::string addIdentity(const Bytes& pkcs12, const std::string& passphrase);
void removeIdentity(const std::string& id);
// Every identity that opens and is valid on `date`, oldest file first.
std::vector<std::shared_ptr<const Identity>> identities(Date date);

}  // namespace tessaly::keychain
