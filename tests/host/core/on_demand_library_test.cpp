// Libraries loaded on first use: the real ones load and resolve, and a missing library or symbol
// gives an error that names it and its user.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "korvex/host/core/crypto_library.h"
#include "korvex/host/backends/curl/curl_library.h"
#include "korvex/host/backends/sqlite/sqlite_library.h"
#include "korvex/host/core/on_demand_library.h"

namespace korvex {
namespace {

using ::testing::HasSubstr;

TEST(OnDemandLibrary, LoadsTheRealLibrariesAndNamesWhatIsMissing) {
    EXPECT_NE(CurlLibrary::get().curl_easy_init, nullptr);
    EXPECT_NE(CryptoLibrary::get().EVP_sha1, nullptr);
    EXPECT_NE(SqliteLibrary::get().sqlite3_open_v2, nullptr);

    try {
        OnDemandLibrary("libkorvex-no-such-library.so.9", "the test");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("the test needs libkorvex-no-such-library.so.9, which cannot be loaded: "));
    }
    const OnDemandLibrary crypto("libcrypto.so.3", "the test");
    try {
        crypto.symbol("korvex_no_such_function");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the test needs libcrypto.so.3, which lacks korvex_no_such_function");
    }
}

}  // namespace
}  // namespace korvex
