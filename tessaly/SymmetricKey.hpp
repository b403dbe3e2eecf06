#pragma once

#include <string>

#include "tessaly/Bytes.hpp"

namespace tessaly {

// A message-signing key shared with one other station. The key bytes live in
// the keychain; this is only the value carried between the keychain and the
// signer (20 random bytes when the application makes a key).
struct SymmetricKey {
    std::string label;             // the keychain item's label, shown to the user
    std::string applicationLabel;  // the label the keychain item is found under
    Bytes keyData;

    friend bool operator==(const SymmetricKey&, const SymmetricKey&) = default;
};

}  // namespace tessaly
