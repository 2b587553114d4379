#include "korvex/data_web/oauth_signature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <stdexcept>

#include "korvex/host/services/clock.h"

namespace korvex {

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string join_params(const OAuthParams& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        out += name;
        out += '=';
        out += value;
        out += '&';
    }
    if (!out.empty()) out.pop_back();
    return out;
}

namespace {

// Encoding works byte by byte, so encoding the joined string equals joining the encoded pieces
// ("=" is "%3D", "&" is "%26"); that lets a masked value replace just its own piece.
std::string base_string(std::string_view url, const OAuthParams& params, std::span<const std::string_view> masked,
                        bool mask_url_credentials) {
    std::string out = "GET&";
    const auto user_info = mask_url_credentials ? find_user_info(url) : std::nullopt;
    if (user_info) {
        out += percent_encode(url.substr(0, user_info->offset));
        out += kOAuthMask;
        out += percent_encode(url.substr(user_info->offset + user_info->length));
    } else {
        out += percent_encode(url);
    }
    out += "&";
    bool first = true;
    for (const auto& [name, value] : params) {
        if (!first) out += "%26";
        first = false;
        out += percent_encode(name);
        out += "%3D";
        if (std::find(masked.begin(), masked.end(), name) != masked.end()) out += kOAuthMask;
        else out += percent_encode(value);
    }
    return out;
}

}  // namespace

std::string signature_base_string(std::string_view url, const OAuthParams& params) {
    return base_string(url, params, {}, false);
}

std::string masked_signature_base_string(std::string_view url, const OAuthParams& params,
                                         std::span<const std::string_view> masked) {
    return base_string(url, params, masked, true);
}

std::string base64_encode(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string hmac_sha1_base64(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
              message.size(), digest, &length))
        throw std::runtime_error("OAuth signature: HMAC-SHA1 failed");
    std::string encoded = base64_encode(std::string_view(reinterpret_cast<const char*>(digest), length));
    OPENSSL_cleanse(digest, sizeof digest);
    return encoded;
}

std::string authorization_header(const OAuthHeaderValues& v, bool masked) {
    const auto shown = [masked](const std::string& value) {
        return masked ? std::string(kOAuthMask) : percent_encode(value);
    };
    const std::pair<std::string_view, std::string> items[] = {
        {"oauth_consumer_key", shown(v.consumer_key)},
        {"oauth_nonce", percent_encode(v.nonce)},
        {"oauth_signature", shown(v.signature)},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", percent_encode(v.timestamp)},
        {"oauth_token", shown(v.token)},
        {"oauth_version", "1.0"},
    };
    std::string out = "OAuth ";
    for (std::size_t i = 0; i < std::size(items); ++i) {
        if (i > 0) out += ", ";
        out += items[i].first;
        out += "=\"";
        out += items[i].second;
        out += '"';
    }
    return out;
}

OAuthParams signing_params(const OAuthParams& query, const OAuthHeaderValues& v) {
    OAuthParams params = query;
    const std::pair<const char*, std::string> oauth[] = {
        {"oauth_version", "1.0"},
        {"oauth_consumer_key", percent_encode(v.consumer_key)},
        {"oauth_nonce", percent_encode(v.nonce)},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", percent_encode(v.timestamp)},
        {"oauth_token", percent_encode(v.token)},
    };
    for (const auto& [name, value] : oauth)
        if (!params.emplace(name, value).second)
            throw std::invalid_argument(std::string("duplicate parameter \"") + name +
                                        "\": the query names one of the OAuth parameters");
    return params;
}

std::string oauth_nonce(std::int64_t ticks) { return base64_encode(std::to_string(ticks)); }

std::int64_t oauth_timestamp(std::int64_t utc_ticks) {
    const std::int64_t since_epoch = utc_ticks - kUnixEpochTicks;
    // Floor division, so that the remainder is never negative.
    std::int64_t seconds = since_epoch / kTicksPerSecond;
    std::int64_t rest = since_epoch % kTicksPerSecond;
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    constexpr std::int64_t kHalf = kTicksPerSecond / 2;
    if (rest > kHalf || (rest == kHalf && seconds % 2 != 0)) ++seconds;
    return seconds;
}

}  // namespace korvex
