#include "korvex/protected_storage/openssl_legacy.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "korvex/host/core/crypto_library.h"

#include <stdexcept>

namespace korvex {

namespace {
// The reason OpenSSL queued for the last failure, and an empty queue afterwards.
std::string openssl_reason() {
    std::string reason;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!reason.empty()) reason += "; ";
        reason += buffer;
    }
    return reason.empty() ? std::string("no reason given") : reason;
}

constexpr const char* kMissing = "RC2 needs OpenSSL's legacy provider, which could not be loaded: ";
}  // namespace

OpensslLegacy::OpensslLegacy(const std::string& module_dir) {
    context_ = OSSL_LIB_CTX_new();
    if (context_ == nullptr) throw std::runtime_error(kMissing + openssl_reason());
    if (!module_dir.empty() && OSSL_PROVIDER_set_default_search_path(context_, module_dir.c_str()) != 1) {
        // The context is freed by hand because a constructor that throws does not get its
        // destructor run.
        const std::string reason = openssl_reason();
        OSSL_LIB_CTX_free(context_);
        throw std::runtime_error(kMissing + reason);
    }
    provider_ = OSSL_PROVIDER_load(context_, "legacy");
    if (provider_ == nullptr) {
        const std::string reason = openssl_reason();
        OSSL_LIB_CTX_free(context_);
        throw std::runtime_error(kMissing + reason);
    }
}

OpensslLegacy::~OpensslLegacy() {
    // The provider was loaded into this context, so it is unloaded while the context still exists.
    OSSL_PROVIDER_unload(provider_);
    OSSL_LIB_CTX_free(context_);
}

EVP_CIPHER* OpensslLegacy::fetch_cipher(const char* name) const {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(context_, name, nullptr);
    if (cipher == nullptr)
        throw std::runtime_error(std::string("OpenSSL's legacy provider has no cipher ") + name + ": " + openssl_reason());
    return cipher;
}

const EVP_CIPHER* OpensslLegacy::rc2_cbc() {
    struct Holder {
        // Declared before cipher, so it is built first and destroyed last: the cipher is freed
        // before its context.
        OpensslLegacy legacy;
        EVP_CIPHER* cipher = legacy.fetch_cipher("RC2-CBC");
        ~Holder() { EVP_CIPHER_free(cipher); }
    };
    static const Holder holder;
    return holder.cipher;
}

}  // namespace korvex
