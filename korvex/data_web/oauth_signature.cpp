#include "korvex/data_web/oauth_signature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <openssl/core_names.h>
#include <openssl/params.h>

#include "korvex/host/core/crypto_library.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "korvex/host/services/clock.h"

namespace korvex {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Indexed by byte value. Entries from 128 up stay false, so each byte of a multi-byte UTF-8
// character is escaped on its own.
constexpr std::array<bool, 256> kUnreserved = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                         c == '-' || c == '.' || c == '_' || c == '~';
    return t;
}();

/// Writes the percent-encoding of `s` at `out` (room for 3 bytes per byte) and returns its end.
char* encode_to(char* out, std::string_view s) {
    for (const char ch : s) {
        // Plain char may be signed, and a byte such as 0xC3 would then index the table with a
        // negative number.
        const auto c = static_cast<unsigned char>(ch);
        if (kUnreserved[c]) {
            *out++ = ch;
        } else {
            // High nibble first, in upper case: "/" is 0x2F and becomes "%2F".
            out[0] = '%';
            out[1] = kHex[c >> 4];
            out[2] = kHex[c & 0x0F];
            out += 3;
        }
    }
    return out;
}

/// Writes the encoding of the encoding of `s` (room for 5 bytes per byte): the first pass leaves
/// only unreserved bytes and "%", so the second turns each "%" into "%25".
char* encode_twice_to(char* out, std::string_view s) {
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (kUnreserved[c]) {
            *out++ = ch;
        } else {
            // "/" becomes "%252F": the "%" of the first pass is escaped again, while its two hex
            // digits are unreserved and stay as they are.
            std::memcpy(out, "%25", 3);
            out[3] = kHex[c >> 4];
            out[4] = kHex[c & 0x0F];
            out += 5;
        }
    }
    return out;
}

// Does no bounds check: the caller must have made room. The returned end is where the next piece
// goes.
char* put(char* out, std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
}

/// Appends the encoding of `s` to `out`.
void append_encoded(std::string& out, std::string_view s) {
    // Grows to the worst case, then trims to what was written: "a b" takes 9 bytes for a moment
    // and ends as the 5 of "a%20b". `s` must not point into `out`, because the resize may move its
    // storage.
    const std::size_t at = out.size();
    out.resize(at + 3 * s.size());
    out.resize(static_cast<std::size_t>(encode_to(out.data() + at, s) - out.data()));
}

const EVP_MD* sha1_algorithm() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    if (!md) throw std::runtime_error("OAuth signature: SHA-1 is not available from OpenSSL");
    return md;
}

constexpr std::size_t kSha1Block = 64;
constexpr std::size_t kSha1Size = 20;

}  // namespace

std::string percent_encode(std::string_view utf8) {
    std::string out;
    append_encoded(out, utf8);
    return out;
}

// Joins names and values as they stand, so they must already be encoded where that matters.
std::string join_params(const OAuthParams& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        out += name;
        out += '=';
        out += value;
        out += '&';
    }
    // Drops the "&" after the last pair. Without parameters there is none, and pop_back on an
    // empty string is undefined.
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
        // The text on either side of the user info is encoded separately and the mask goes in
        // unencoded, so it stays readable.
        append_encoded(out, url.substr(0, user_info->offset));
        out += kOAuthMask;
        append_encoded(out, url.substr(user_info->offset + user_info->length));
    } else {
        append_encoded(out, url);
    }
    out += '&';
    bool first = true;
    for (const auto& [name, value] : params) {
        if (!first) out += "%26";
        first = false;
        append_encoded(out, name);
        out += "%3D";
        // Compares the name as stored in `params`, before encoding.
        if (std::find(masked.begin(), masked.end(), name) != masked.end()) out += kOAuthMask;
        else append_encoded(out, value);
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

// Takes the key as given. To match OAuthSigner::sign, it must be the encoded consumer secret, "&"
// and the encoded token secret.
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
    const auto shown = [masked](std::string& out, const std::string& value) {
        if (masked) out += kOAuthMask;
        else append_encoded(out, value);
    };
    std::string out;
    out.reserve(160 +
                3 * (v.consumer_key.size() + v.nonce.size() + v.signature.size() + v.timestamp.size() + v.token.size()));
    out += "OAuth oauth_consumer_key=\"";
    shown(out, v.consumer_key);
    out += "\", oauth_nonce=\"";
    append_encoded(out, v.nonce);
    out += "\", oauth_signature=\"";
    shown(out, v.signature);
    out += "\", oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"";
    append_encoded(out, v.timestamp);
    out += "\", oauth_token=\"";
    shown(out, v.token);
    out += "\", oauth_version=\"1.0\"";
    return out;
}

// Encodes the OAuth values once here; the base string then encodes them again. A token "a/b" is
// "a%2Fb" in the result and "a%252Fb" in the base string.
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
    // emplace leaves an existing entry alone and reports it, so a clash with the query throws
    // instead of signing the wrong value.
    for (const auto& [name, value] : oauth)
        if (!params.emplace(name, value).second)
            throw std::invalid_argument(std::string("duplicate parameter \"") + name +
                                        "\": the query names one of the OAuth parameters");
    return params;
}

OAuthSigner::OAuthSigner() {
    const EVP_MD* md = sha1_algorithm();
    md_ = EVP_MD_CTX_new();
    if (!md_ || !EVP_DigestInit_ex2(md_, md, nullptr)) {
        EVP_MD_CTX_free(md_);
        throw std::runtime_error("OAuth signature: cannot set up SHA-1");
    }
}

OAuthSigner::~OAuthSigner() {
    OPENSSL_cleanse(text_.data(), text_.size());
    EVP_MD_CTX_free(md_);
}

// One signer per thread: the buffer and the MAC context change during sign, so the returned
// reference must not be shared with another thread.
OAuthSigner& OAuthSigner::for_this_thread() {
    thread_local OAuthSigner signer;
    return signer;
}

std::string OAuthSigner::sign(std::string_view url, const OAuthParams& query, const OAuthHeaderValues& v,
                              std::string_view consumer_secret, std::string_view token_secret) {
    // The six OAuth parameters in name order; the values that signing_params encodes once are
    // encoded twice here, as the base string encodes every value again.
    struct Item {
        std::string_view name;
        std::string_view value;
        bool raw;  // a fixed text with nothing to encode
    };
    const Item oauth[] = {
        {"oauth_consumer_key", v.consumer_key, false},
        {"oauth_nonce", v.nonce, false},
        {"oauth_signature_method", "HMAC-SHA1", true},
        {"oauth_timestamp", v.timestamp, false},
        {"oauth_token", v.token, false},
        {"oauth_version", "1.0", true},
    };

    // Room for the longest encoding: 3 bytes per byte of the address, the names and the query
    // values (already encoded once), 5 per byte of an OAuth value, and the separators.
    std::size_t room = 4 + 3 * url.size() + 1;
    for (const auto& [name, value] : query) room += 3 + 3 * name.size() + 3 + 3 * value.size();
    for (const Item& item : oauth) room += 3 + item.name.size() + 3 + 5 * item.value.size();
    const std::size_t key_room = 3 * (consumer_secret.size() + token_secret.size()) + 1;
    if (text_.size() < room + key_room) {
        OPENSSL_cleanse(text_.data(), text_.size());
        text_.resize(room + key_room);
    }

    char* const begin = text_.data();
    char* out = put(begin, "GET&");
    out = encode_to(out, url);
    *out++ = '&';
    bool first = true;
    const auto separate = [&] {
        if (!first) out = put(out, "%26");
        first = false;
    };
    auto q = query.begin();
    for (const Item& item : oauth) {
        for (; q != query.end() && std::string_view(q->first) < item.name; ++q) {
            separate();
            out = encode_to(out, q->first);
            out = put(out, "%3D");
            out = encode_to(out, q->second);
        }
        if (q != query.end() && q->first == item.name) signing_params(query, v);  // throws, naming it
        separate();
        out = put(out, item.name);
        out = put(out, "%3D");
        out = item.raw ? put(out, item.value) : encode_twice_to(out, item.value);
    }
    for (; q != query.end(); ++q) {
        separate();
        out = encode_to(out, q->first);
        out = put(out, "%3D");
        out = encode_to(out, q->second);
    }
    const auto base_size = static_cast<std::size_t>(out - begin);

    // HMAC-SHA1 (RFC 2104) on one reused digest context: SHA-1 of the key block XOR 0x36 and the
    // base string, then SHA-1 of the key block XOR 0x5C and that. The key goes right after the
    // base string; it, the key block, the padded blocks and the inner digest are wiped at the end,
    // and the context is set back to SHA-1's fixed start, so that no key-derived state stays
    // behind (the state after the last step is the signature itself).
    char* const key_begin = out;
    char* key_end = encode_to(key_begin, consumer_secret);
    *key_end++ = '&';
    key_end = encode_to(key_end, token_secret);
    const auto key_size = static_cast<std::size_t>(key_end - key_begin);
    const EVP_MD* const md = sha1_algorithm();
    unsigned char block[kSha1Block] = {};
    unsigned char pad[kSha1Block];
    unsigned char inner[EVP_MAX_MD_SIZE];
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    bool ok = true;
    if (key_size > kSha1Block) {
        ok = EVP_DigestUpdate(md_, key_begin, key_size) && EVP_DigestFinal_ex(md_, block, &length) &&
             EVP_DigestInit_ex2(md_, md, nullptr);
    } else {
        std::memcpy(block, key_begin, key_size);
    }
    for (std::size_t i = 0; i < kSha1Block; ++i) pad[i] = block[i] ^ 0x36;
    ok = ok && EVP_DigestUpdate(md_, pad, kSha1Block) && EVP_DigestUpdate(md_, begin, base_size) &&
         EVP_DigestFinal_ex(md_, inner, &length) && EVP_DigestInit_ex2(md_, md, nullptr);
    for (std::size_t i = 0; i < kSha1Block; ++i) pad[i] = block[i] ^ 0x5C;
    ok = ok && EVP_DigestUpdate(md_, pad, kSha1Block) && EVP_DigestUpdate(md_, inner, kSha1Size) &&
         EVP_DigestFinal_ex(md_, digest, &length) && length == kSha1Size;
    // Back to the start state for the next signature, whatever happened.
    if (!EVP_DigestInit_ex2(md_, md, nullptr)) ok = false;
    OPENSSL_cleanse(key_begin, key_size);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(inner, sizeof inner);
    if (!ok) {
        OPENSSL_cleanse(digest, sizeof digest);
        throw std::runtime_error("OAuth signature: HMAC-SHA1 failed");
    }

    char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded), digest, static_cast<int>(length));
    OPENSSL_cleanse(digest, sizeof digest);
    return std::string(encoded, static_cast<std::size_t>(n));
}

// Encodes the decimal text, not the binary number: 12 gives "MTI=". Equal ticks give equal nonces.
std::string oauth_nonce(std::int64_t ticks) { return base64_encode(std::to_string(ticks)); }

std::int64_t oauth_timestamp(std::int64_t utc_ticks) {
    const std::int64_t since_epoch = utc_ticks - kUnixEpochTicks;
    // Floor division, so that the remainder is never negative.
    std::int64_t seconds = since_epoch / kTicksPerSecond;
    std::int64_t rest = since_epoch % kTicksPerSecond;
    // C++ division truncates toward zero. Half a second before the epoch gives 0 seconds and a
    // negative rest, corrected here to -1 and plus one half.
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    constexpr std::int64_t kHalf = kTicksPerSecond / 2;
    // Rounds to the nearest second, with ties going to the even one: 2.5 gives 2, 3.5 gives 4 and
    // -0.5 gives 0. The test is != 0 because an odd negative number leaves -1.
    if (rest > kHalf || (rest == kHalf && seconds % 2 != 0)) ++seconds;
    return seconds;
}

}  // namespace korvex
