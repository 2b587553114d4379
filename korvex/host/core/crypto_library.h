#pragma once
// libcrypto (OpenSSL 3), loaded when the first cipher, digest, MAC or random number needs it
// instead of when the program starts: it is the largest library the program uses, and loading it
// took about half of the start-up time of a run that needs none of it (help, validation, most
// scenes).
//
// Each source file that calls libcrypto includes this header after its <openssl/...> headers: the
// macros at the end route the calls through CryptoLibrary::get(), so that its code reads as plain
// OpenSSL. The first call loads libcrypto by its ABI name (KORVEX_CRYPTO_LIBRARY, "libcrypto.so.3"
// by default) and checks its version; a process that has it loaded already gets that same copy,
// and nothing is exported under OpenSSL's names. OPENSSL_cleanse becomes secure_wipe, which needs
// no library, so that wiping in a destructor never loads anything. A function missing from the
// list below fails at link time: add it there and to the macros.

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <cstddef>

#define KORVEX_CRYPTO_FUNCTIONS(X)           \
    X(ERR_clear_error)                       \
    X(ERR_error_string_n)                    \
    X(ERR_get_error)                         \
    X(EVP_CIPHER_CTX_free)                   \
    X(EVP_CIPHER_CTX_new)                    \
    X(EVP_CIPHER_CTX_set_params)             \
    X(EVP_CIPHER_fetch)                      \
    X(EVP_CIPHER_free)                       \
    X(EVP_CipherFinal_ex)                    \
    X(EVP_CipherInit_ex2)                    \
    X(EVP_CipherUpdate)                      \
    X(EVP_Digest)                            \
    X(EVP_DigestFinal_ex)                    \
    X(EVP_DigestInit_ex2)                    \
    X(EVP_DigestUpdate)                      \
    X(EVP_EncodeBlock)                       \
    X(EVP_MAC_CTX_free)                      \
    X(EVP_MAC_CTX_new)                       \
    X(EVP_MAC_CTX_set_params)                \
    X(EVP_MAC_fetch)                         \
    X(EVP_MAC_final)                         \
    X(EVP_MAC_init)                          \
    X(EVP_MAC_update)                        \
    X(EVP_MD_CTX_free)                       \
    X(EVP_MD_CTX_new)                        \
    X(EVP_MD_fetch)                          \
    X(EVP_MD_free)                           \
    X(EVP_MD_get_size)                       \
    X(EVP_md5)                               \
    X(EVP_sha1)                              \
    X(HMAC)                                  \
    X(OPENSSL_init_crypto)                   \
    X(OSSL_LIB_CTX_free)                     \
    X(OSSL_LIB_CTX_new)                      \
    X(OSSL_PARAM_construct_end)              \
    X(OSSL_PARAM_construct_size_t)           \
    X(OSSL_PARAM_construct_utf8_string)      \
    X(OSSL_PROVIDER_load)                    \
    X(OSSL_PROVIDER_set_default_search_path) \
    X(OSSL_PROVIDER_unload)                  \
    X(RAND_bytes)                            \
    X(OpenSSL_version_num)

namespace korvex {

/// The libcrypto functions that the library calls, resolved from the loaded library.
struct CryptoLibrary {
#define KORVEX_CRYPTO_SLOT(f) decltype(&::f) f;
    KORVEX_CRYPTO_FUNCTIONS(KORVEX_CRYPTO_SLOT)
#undef KORVEX_CRYPTO_SLOT

    /// The table; loads libcrypto on the first call (once, from any thread). Throws
    /// std::runtime_error naming the library when it cannot be loaded, lacks a function, or is
    /// older than the headers this build was made with; a later call tries again.
    static const CryptoLibrary& get();
};

/// Overwrites `size` bytes at `p` with zeros in a way the compiler may not drop (explicit_bzero),
/// as OPENSSL_cleanse does.
void secure_wipe(void* p, std::size_t size) noexcept;

}  // namespace korvex

#define OPENSSL_cleanse(...) ::korvex::secure_wipe(__VA_ARGS__)
#define ERR_clear_error(...) ::korvex::CryptoLibrary::get().ERR_clear_error(__VA_ARGS__)
#define ERR_error_string_n(...) ::korvex::CryptoLibrary::get().ERR_error_string_n(__VA_ARGS__)
#define ERR_get_error(...) ::korvex::CryptoLibrary::get().ERR_get_error(__VA_ARGS__)
#define EVP_CIPHER_CTX_free(...) ::korvex::CryptoLibrary::get().EVP_CIPHER_CTX_free(__VA_ARGS__)
#define EVP_CIPHER_CTX_new(...) ::korvex::CryptoLibrary::get().EVP_CIPHER_CTX_new(__VA_ARGS__)
#define EVP_CIPHER_CTX_set_params(...) ::korvex::CryptoLibrary::get().EVP_CIPHER_CTX_set_params(__VA_ARGS__)
#define EVP_CIPHER_fetch(...) ::korvex::CryptoLibrary::get().EVP_CIPHER_fetch(__VA_ARGS__)
#define EVP_CIPHER_free(...) ::korvex::CryptoLibrary::get().EVP_CIPHER_free(__VA_ARGS__)
#define EVP_CipherFinal_ex(...) ::korvex::CryptoLibrary::get().EVP_CipherFinal_ex(__VA_ARGS__)
#define EVP_CipherInit_ex2(...) ::korvex::CryptoLibrary::get().EVP_CipherInit_ex2(__VA_ARGS__)
#define EVP_CipherUpdate(...) ::korvex::CryptoLibrary::get().EVP_CipherUpdate(__VA_ARGS__)
#define EVP_Digest(...) ::korvex::CryptoLibrary::get().EVP_Digest(__VA_ARGS__)
#define EVP_DigestFinal_ex(...) ::korvex::CryptoLibrary::get().EVP_DigestFinal_ex(__VA_ARGS__)
#define EVP_DigestInit_ex2(...) ::korvex::CryptoLibrary::get().EVP_DigestInit_ex2(__VA_ARGS__)
#define EVP_DigestUpdate(...) ::korvex::CryptoLibrary::get().EVP_DigestUpdate(__VA_ARGS__)
#define EVP_EncodeBlock(...) ::korvex::CryptoLibrary::get().EVP_EncodeBlock(__VA_ARGS__)
#define EVP_MAC_CTX_free(...) ::korvex::CryptoLibrary::get().EVP_MAC_CTX_free(__VA_ARGS__)
#define EVP_MAC_CTX_new(...) ::korvex::CryptoLibrary::get().EVP_MAC_CTX_new(__VA_ARGS__)
#define EVP_MAC_CTX_set_params(...) ::korvex::CryptoLibrary::get().EVP_MAC_CTX_set_params(__VA_ARGS__)
#define EVP_MAC_fetch(...) ::korvex::CryptoLibrary::get().EVP_MAC_fetch(__VA_ARGS__)
#define EVP_MAC_final(...) ::korvex::CryptoLibrary::get().EVP_MAC_final(__VA_ARGS__)
#define EVP_MAC_init(...) ::korvex::CryptoLibrary::get().EVP_MAC_init(__VA_ARGS__)
#define EVP_MAC_update(...) ::korvex::CryptoLibrary::get().EVP_MAC_update(__VA_ARGS__)
#define EVP_MD_CTX_free(...) ::korvex::CryptoLibrary::get().EVP_MD_CTX_free(__VA_ARGS__)
#define EVP_MD_CTX_new(...) ::korvex::CryptoLibrary::get().EVP_MD_CTX_new(__VA_ARGS__)
#define EVP_MD_fetch(...) ::korvex::CryptoLibrary::get().EVP_MD_fetch(__VA_ARGS__)
#define EVP_MD_free(...) ::korvex::CryptoLibrary::get().EVP_MD_free(__VA_ARGS__)
#define EVP_MD_get_size(...) ::korvex::CryptoLibrary::get().EVP_MD_get_size(__VA_ARGS__)
#define EVP_md5(...) ::korvex::CryptoLibrary::get().EVP_md5(__VA_ARGS__)
#define EVP_sha1(...) ::korvex::CryptoLibrary::get().EVP_sha1(__VA_ARGS__)
#define HMAC(...) ::korvex::CryptoLibrary::get().HMAC(__VA_ARGS__)
#define OPENSSL_init_crypto(...) ::korvex::CryptoLibrary::get().OPENSSL_init_crypto(__VA_ARGS__)
#define OSSL_LIB_CTX_free(...) ::korvex::CryptoLibrary::get().OSSL_LIB_CTX_free(__VA_ARGS__)
#define OSSL_LIB_CTX_new(...) ::korvex::CryptoLibrary::get().OSSL_LIB_CTX_new(__VA_ARGS__)
#define OSSL_PARAM_construct_end(...) ::korvex::CryptoLibrary::get().OSSL_PARAM_construct_end(__VA_ARGS__)
#define OSSL_PARAM_construct_size_t(...) ::korvex::CryptoLibrary::get().OSSL_PARAM_construct_size_t(__VA_ARGS__)
#define OSSL_PARAM_construct_utf8_string(...) ::korvex::CryptoLibrary::get().OSSL_PARAM_construct_utf8_string(__VA_ARGS__)
#define OSSL_PROVIDER_load(...) ::korvex::CryptoLibrary::get().OSSL_PROVIDER_load(__VA_ARGS__)
#define OSSL_PROVIDER_set_default_search_path(...) \
    ::korvex::CryptoLibrary::get().OSSL_PROVIDER_set_default_search_path(__VA_ARGS__)
#define OSSL_PROVIDER_unload(...) ::korvex::CryptoLibrary::get().OSSL_PROVIDER_unload(__VA_ARGS__)
#define RAND_bytes(...) ::korvex::CryptoLibrary::get().RAND_bytes(__VA_ARGS__)
#define OpenSSL_version_num(...) ::korvex::CryptoLibrary::get().OpenSSL_version_num(__VA_ARGS__)
