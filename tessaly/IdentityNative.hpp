#pragma once

// The OpenSSL objects behind an Identity. Only the framework's TLS code
// includes this.

#include "tessaly/Identity.hpp"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

namespace tessaly {

struct Identity::Native {
    std::shared_ptr<X509> certificate;
    std::shared_ptr<EVP_PKEY> privateKey;
    // The issuing authorities that came with the certificate, nearest first.
    std::vector<std::shared_ptr<X509>> chain;
};

}  // namespace tessaly
