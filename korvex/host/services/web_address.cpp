#include "korvex/host/services/web_address.h"

namespace korvex {

std::optional<UserInfoSpan> find_user_info(std::string_view address) {
    std::size_t start = 0;
    if (const std::size_t scheme = address.find("://");
        scheme != std::string_view::npos && address.substr(0, scheme).find_first_of("/?#@") == std::string_view::npos)
        start = scheme + 3;
    else if (address.starts_with("//")) start = 2;
    std::size_t end = address.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = address.size();
    const std::size_t at = address.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    return UserInfoSpan{start, at};
}

std::string mask_user_info(std::string_view address) {
    std::string out(address);
    if (const auto span = find_user_info(address)) out.replace(span->offset, span->length, kSecretMask);
    return out;
}

std::string mask_user_info_in(std::string_view text, std::string_view address) {
    std::string out(text);
    const auto span = find_user_info(address);
    if (!span) return out;
    const std::string_view secret = address.substr(span->offset, span->length);
    for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + kSecretMask.size()))
        out.replace(at, secret.size(), kSecretMask);
    return out;
}

}  // namespace korvex
