#pragma once
// OAuth 1.0a request signing with HMAC-SHA1: the percent-encoding, the parameter string, the
// signature base string, the signature and the Authorization header. Texts are UTF-8.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "korvex/host/core/base64.h"

#include "korvex/host/services/web_address.h"

struct evp_md_ctx_st;

namespace korvex {

/// Parameters by name, in ascending byte order of the (encoded) names.
using OAuthParams = std::map<std::string, std::string>;

/// Stands in for masked values in diagnostic lines; the same for every value, so it tells
/// nothing about their length either.
inline constexpr std::string_view kOAuthMask = kSecretMask;

/// RFC 3986 as OAuth 1.0a prescribes: A-Z a-z 0-9 - . _ ~ stay, every other byte becomes "%XX"
/// with upper-case hexadecimal digits.
std::string percent_encode(std::string_view utf8);

/// Entries as "name=value" joined by "&", in map order; empty for an empty map.
std::string join_params(const OAuthParams& params);

/// "GET&" + encode(url) + "&" + encode(join_params(params)).
std::string signature_base_string(std::string_view url, const OAuthParams& params);
/// The base string as diagnostic lines show it: the values of the names in `masked`, and the
/// user-info of `url` (credentials in the address), read kOAuthMask.
std::string masked_signature_base_string(std::string_view url, const OAuthParams& params,
                                         std::span<const std::string_view> masked);

/// Base64 of the HMAC-SHA1 digest of `message` under `key` (28 characters).
std::string hmac_sha1_base64(std::string_view key, std::string_view message);

/// The values of the Authorization header, unencoded.
struct OAuthHeaderValues {
    std::string consumer_key;
    std::string nonce;
    std::string signature;
    std::string timestamp;
    std::string token;
};

/// "OAuth " + the seven items name="encoded value" joined by ", ", in the order consumer key,
/// nonce, signature, signature method, timestamp, token, version. With `masked`, the consumer
/// key, token and signature read kOAuthMask.
std::string authorization_header(const OAuthHeaderValues& values, bool masked = false);

/// The query parameters (already encoded) plus the six OAuth parameters, whose values are encoded
/// as they are added. Throws std::invalid_argument when a query name is one of the OAuth names.
OAuthParams signing_params(const OAuthParams& query, const OAuthHeaderValues& values);

/// Signs requests as hmac_sha1_base64(encoded secrets joined by "&",
/// signature_base_string(url, signing_params(query, values))) does, byte for byte, but faster: SHA-1
/// is fetched once per process, and one digest context (HMAC is worked out on it) and one text
/// buffer are reused from signature to signature, with no map or string built on the way. The key
/// text, the key-derived blocks and digest state are wiped after every signature. Not for use by
/// two threads at once.
class OAuthSigner {
public:
    OAuthSigner();
    ~OAuthSigner();
    OAuthSigner(const OAuthSigner&) = delete;
    OAuthSigner& operator=(const OAuthSigner&) = delete;

    /// The Base64 signature (28 characters) of a GET to `url` with the (already encoded) `query`
    /// and the OAuth values in `values` (its signature is not used), under the two secrets
    /// (unencoded). Throws std::invalid_argument as signing_params does, std::runtime_error when
    /// the MAC fails.
    std::string sign(std::string_view url, const OAuthParams& query, const OAuthHeaderValues& values,
                     std::string_view consumer_secret, std::string_view token_secret);

    /// One signer for the calling thread.
    static OAuthSigner& for_this_thread();

private:
    evp_md_ctx_st* md_ = nullptr;  ///< SHA-1, at its start state between signatures
    std::string text_;             ///< the base string, then the key; grows to the longest one and stays
};

/// The nonce: the tick count's decimal digits in Base64.
std::string oauth_nonce(std::int64_t ticks);
/// Seconds since 1970-01-01 for a UTC tick count (100 ns since 0001-01-01), rounded to the
/// nearest second with halves to the even neighbour.
std::int64_t oauth_timestamp(std::int64_t utc_ticks);

}  // namespace korvex
