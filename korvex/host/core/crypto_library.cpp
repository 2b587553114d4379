/*
 * Fills the table of libcrypto function pointers on the first get(), refusing a library whose
 * version does not suit the headers, and wipes memory without needing that table. The table is
 * stored only once loading and the version check have succeeded.
 */
#include "korvex/host/core/crypto_library.h"

#include <string.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "korvex/host/core/on_demand_library.h"

#ifndef KORVEX_CRYPTO_LIBRARY
#define KORVEX_CRYPTO_LIBRARY "libcrypto.so.3"
#endif

namespace korvex {

namespace {

CryptoLibrary load() {
    const OnDemandLibrary library(KORVEX_CRYPTO_LIBRARY, "the library's cryptography");
    CryptoLibrary lib{};
#define KORVEX_CRYPTO_RESOLVE(f) library.resolve(lib.f, #f);
    KORVEX_CRYPTO_FUNCTIONS(KORVEX_CRYPTO_RESOLVE)
#undef KORVEX_CRYPTO_RESOLVE
    // Same major version (the ABI) and at least the minor version of the headers.
    constexpr unsigned long kBuilt = OPENSSL_VERSION_NUMBER;
    const unsigned long found = (lib.OpenSSL_version_num)();
    // The major number sits in bits 28 and up, the minor in bits 20 to 27: built with 0x30000000,
    // a found 0x30200010 (3.2) passes, while 4.0 fails although newer. Patch levels are not
    // compared.
    if ((found >> 28) != (kBuilt >> 28) || (found & 0x0FF00000UL) < (kBuilt & 0x0FF00000UL)) {
        char text[96];
        std::snprintf(text, sizeof text, "is version %lu.%lu, not the %lu.%lu or later that this build was made with",
                      found >> 28, (found >> 20) & 0xFF, kBuilt >> 28, (kBuilt >> 20) & 0xFF);
        throw library.unusable(text);
    }
    return lib;
}

}  // namespace

const CryptoLibrary& CryptoLibrary::get() {
    static CryptoLibrary lib;
    static std::once_flag once;
    std::call_once(once, [] { lib = load(); });  // a load that throws is tried again next time
    return lib;
}

void secure_wipe(void* p, std::size_t size) noexcept {
    if (p && size > 0) ::explicit_bzero(p, size);
}

}  // namespace korvex
