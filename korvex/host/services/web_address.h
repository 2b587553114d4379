#pragma once
// Web addresses in log lines and messages: the user-info part ("user:password" in
// "https://user:password@host/") is a credential and is shown masked, as other secrets are.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvex {

/// Stands in for a masked secret; the same whatever the value, so not even its length shows.
inline constexpr std::string_view kSecretMask = "********";

/// Offset and length of the user-info of `address`: what precedes the last "@" of the authority
/// (after "scheme://" or "//", else from the start, up to the first "/", "?" or "#"). None when
/// the authority holds no "@" or nothing precedes it.
struct UserInfoSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};
std::optional<UserInfoSpan> find_user_info(std::string_view address);

/// `address` with its user-info shown as kSecretMask; unchanged when it has none.
std::string mask_user_info(std::string_view address);

/// `text` with every occurrence of the user-info of `address` shown as kSecretMask, for messages
/// that may quote the address in any form.
std::string mask_user_info_in(std::string_view text, std::string_view address);

}  // namespace korvex
