// Credentials in web addresses, as messages and log lines show them.

#include <gtest/gtest.h>

#include "korvex/host/services/web_address.h"

namespace korvex::test {
namespace {

TEST(WebAddress, UserInfoIsMaskedAndNothingElse) {
    const struct {
        const char* address;
        const char* masked;
    } cases[] = {
        {"http://user:password@host/search?q=1", "http://********@host/search?q=1"},
        {"https://token@api.example/1.1/", "https://********@api.example/1.1/"},
        {"http://a@b:c@host:8080", "http://********@host:8080"},
        {"//user:pw@host/x", "//********@host/x"},
        {"user:pw@host/x", "********@host/x"},
        {"https://host/path?mail=a@b", "https://host/path?mail=a@b"},
        {"https://host#x@y", "https://host#x@y"},
        {"https://@host/", "https://@host/"},
        {"search/tweets.json", "search/tweets.json"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mask_user_info(c.address), c.masked) << c.address;
    EXPECT_EQ(mask_user_info_in("failed for user:password at host", "http://user:password@host/"),
              "failed for ******** at host");
}

}  // namespace
}  // namespace korvex::test
