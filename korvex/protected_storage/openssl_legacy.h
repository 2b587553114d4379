#pragma once
// OpenSSL 3 keeps RC2 in its legacy provider. It is loaded into a library context of its own, so the
// process-wide default context (and every other fetch in the program) stays as it is.

#include <openssl/types.h>

#include <string>

namespace korvex {

class OpensslLegacy {
public:
    /// Loads the legacy provider from `module_dir`, or from OpenSSL's module folder when it is
    /// empty. Throws std::runtime_error "RC2 needs OpenSSL's legacy provider, which could not be
    /// loaded: ..." when it is missing.
    explicit OpensslLegacy(const std::string& module_dir = {});
    ~OpensslLegacy();
    OpensslLegacy(const OpensslLegacy&) = delete;
    OpensslLegacy& operator=(const OpensslLegacy&) = delete;

    /// Fetches a cipher by name from the legacy context; the caller frees it (EVP_CIPHER_free).
    /// Throws std::runtime_error when the provider does not have it.
    EVP_CIPHER* fetch_cipher(const char* name) const;

    /// RC2-CBC, fetched once per process (fetching is slow in OpenSSL 3). A failed load is tried
    /// again at the next call.
    static const EVP_CIPHER* rc2_cbc();

private:
    OSSL_LIB_CTX* context_ = nullptr;
    OSSL_PROVIDER* provider_ = nullptr;
};

}  // namespace korvex
