#include "korvex/data_web/twitter_api.h"

#include <openssl/crypto.h>

#include "korvex/host/core/crypto_library.h"

#include "korvex/data_web/query_groups.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/clock.h"
#include "korvex/host/services/web_address.h"
#include "korvex/host/services/web_service.h"

namespace korvex {

namespace {

// Diagnostic lines go to the engine log as they are, without the action log's context prefix.
constexpr std::string_view kUrlLine = "<color=#4A96ADff><b>[Twitter query URL:]</b></color> ";
constexpr std::string_view kQueryLine = "<color=#A8CD1Bff><b>[Query split check:]</b></color> ";
constexpr std::string_view kSignatureLine = "<color=#E9E581ff><b>[OAuth Signature:]</b></color> ";
constexpr std::string_view kHeaderLine = "<color=#E9E581ff><b>[Auth Header:]</b></color> ";
constexpr std::string_view kBaseStringLine = "<color=#E9E581ff><b>[Signature Base String:]</b></color> ";

/// Wipes a copy of key material when it goes out of scope.
struct WipedString {
    // Only the bytes held here are cleansed, not the text in the parameter it was converted from.
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory about to be
    // freed.
    std::string value;
    ~WipedString() { OPENSSL_cleanse(value.data(), value.size()); }
};

}  // namespace

void Twitter_Api::describe(Fields& f) {
    f.add("oauthConsumerKey", oauthConsumerKey, {.help = "OAuth consumer key"});
    f.add("oauthConsumerSecret", oauthConsumerSecret, {.help = "OAuth consumer secret (never logged)"});
    f.add("oauthToken", oauthToken, {.help = "OAuth access token"});
    f.add("oauthTokenSecret", oauthTokenSecret, {.help = "OAuth access token secret (never logged)"});
    f.add("oauthNonce", oauthNonce, {.help = "nonce of the current request, made on entry"});
    f.add("query", query, {.help = "search parameters as groups (name=value), one after another"});
    f.add("setTwitterUrl", setTwitterUrl, {.help = "main API address, ending in a slash"});
    f.add("setTwitterUrlType", setTwitterUrlType, {.help = "API path appended to the main address"});
    f.add("twitterUrl", twitterUrl, {.help = "main address followed by the path, made on entry"});
    f.add("debugOn", debugOn, {.help = "log diagnostic lines, with keys, token and signature masked"});
    f.add("jsonSearchResult", jsonSearchResult, {.help = "receives the raw JSON answer"});
    f.add("oauthTimeStamp", oauthTimeStamp, {.help = "receives the OAuth timestamp of the request"});
    f.add("progress", progress, {.help = "receives the download progress, 0 to 1"});
    f.add("errorString", errorString, {.help = "receives the error message"});
    f.add("isError", isError, {.help = "sent when the request fails"});
    f.add("isDone", isDone, {.help = "sent when the answer has arrived"});
}

void Twitter_Api::on_enter() {
    // Cleared first, so that a failure from an earlier entry cannot make this one report an error.
    setup_failure_.reset();
    try {
        std::u16string url(setTwitterUrl.value().view());
        // Plain concatenation: "1.1/" followed by "search/tweets.json" gives
        // "1.1/search/tweets.json". A missing or doubled slash is not corrected.
        url += setTwitterUrlType.value().view();
        twitterUrl = Text(std::move(url));
        // Has to run before RunQuery, which signs with the nonce and timestamp stored here.
        PrepareOAuthData();
        RunQuery();
    } catch (const std::exception& e) {
        // The failure still stops the hook (and is logged there); the next frame reports it.
        setup_failure_ = e.what();
        throw;
    } catch (...) {
        setup_failure_ = "the request could not be set up";
        throw;
    }
}

void Twitter_Api::on_update() {
    // wwwObject is assigned last during set-up, so after a failure it still holds the earlier
    // request, or null if there was none. The recorded reason is published only in the first case;
    // otherwise the fixed kRequestFailed text is.
    if (setup_failure_) {
        // A request held from an earlier entry is not this entry's answer.
        errorString.set(Text::from_utf8(wwwObject ? "request not made: " + *setup_failure_ : std::string(kRequestFailed)));
        finish();
        send_event(isError);
        return;
    }
    // The null test comes first because error() is called through the pointer. The request's own
    // message is replaced by the fixed text, and progress keeps its last value.
    if (!wwwObject || !wwwObject->error().empty()) {
        errorString.set(Text::from_utf8(kRequestFailed));
        finish();
        send_event(isError);
        return;
    }
    const float p = wwwObject->progress();
    progress.set(p);
    // Exactly 1 marks the end; at a lower value the action stays active and polls again next
    // frame. On success errorString is set to an empty text, which clears an old message and
    // selects isDone.
    if (p == 1.0f) {
        errorString.set(Text::from_utf8(wwwObject->error()));
        jsonSearchResult.set(wwwObject->text());
        send_event(errorString.value().empty() ? isDone : isError);
        finish();
    }
}

void Twitter_Api::PrepareOAuthData() {
    const Clock& clock = world().clock();
    // The nonce is made from local time, the timestamp from UTC.
    oauthNonce = Text::from_utf8(oauth_nonce(clock.local_ticks()));
    oauthTimeStamp.set(Text::from_utf8(std::to_string(oauth_timestamp(clock.utc_ticks()))));
}

void Twitter_Api::RunQuery() {
    // Throws on a repeated name before a request is made, which on_enter records as a set-up
    // failure.
    const OAuthParams queryParams = build_query_map(query.value().view());
    const std::string url = twitterUrl.to_utf8();
    if (debugOn.value()) {
        world().log().info(std::string(kUrlLine) + mask_user_info(url));
        for (const auto& [name, value] : queryParams) world().log().info(std::string(kQueryLine) + name + "=" + value);
    }
    wwwObject = CreateTwitterAPIQuery(url, queryParams);
}

// The signature comes first because the header carries it. The address is signed without its
// query; the parameters go in separately and are appended afterwards from the same map, so both
// sides see the same encoding. "(q=cats)(count=5)" ends as "?count=5&q=cats", in name order.
std::shared_ptr<WebRequest> Twitter_Api::CreateTwitterAPIQuery(const std::string& url, const OAuthParams& queryParams) {
    const std::string signature = CreateSignature(url, queryParams);
    if (debugOn.value()) world().log().info(std::string(kSignatureLine) + std::string(kOAuthMask));
    const std::string header = CreateAuthorizationHeaderParameter(signature, oauthTimeStamp.value().to_utf8());
    // Builds the header a second time in masked form, so the one actually sent never reaches the
    // log.
    if (debugOn.value()) world().log().info(std::string(kHeaderLine) + authorization_header(header_values(signature), true));
    // Without any parameter there is nothing to join, and the address goes without a "?".
    const std::string address = queryParams.empty() ? url : url + "?" + ParamDictionaryToString(queryParams);
    return world().web().get(address, {{"Authorization", header}});
}

std::string Twitter_Api::CreateSignature(const std::string& url, const OAuthParams& queryParams) {
    // The signature is left empty, since it cannot be part of what it signs.
    const OAuthHeaderValues values = header_values({});
    if (debugOn.value()) {
        // These names have to match the keys that signing_params adds, or the values would be
        // logged in the clear. The two secrets need no entry: they go into the signing key, not
        // into the base string.
        static constexpr std::string_view kMasked[] = {"oauth_consumer_key", "oauth_token"};
        world().log().info(std::string(kBaseStringLine) +
                           masked_signature_base_string(url, signing_params(queryParams, values), kMasked));
    }
    // Both copies live until the function returns, and their destructors also run when sign
    // throws.
    const WipedString consumer_secret{oauthConsumerSecret.value().to_utf8()};
    const WipedString token_secret{oauthTokenSecret.value().to_utf8()};
    return OAuthSigner::for_this_thread().sign(url, queryParams, values, consumer_secret.value, token_secret.value);
}

std::string Twitter_Api::CreateAuthorizationHeaderParameter(const std::string& signature,
                                                            const std::string& timestamp) const {
    OAuthHeaderValues values = header_values(signature);
    // The caller passes the oauthTimeStamp value that was signed. A different one here would make
    // the header disagree with the signature.
    values.timestamp = timestamp;
    return authorization_header(values);
}

std::string Twitter_Api::ParamDictionaryToString(const OAuthParams& params) { return join_params(params); }

OAuthHeaderValues Twitter_Api::header_values(std::string signature) const {
    return {oauthConsumerKey.value().to_utf8(), oauthNonce.to_utf8(), std::move(signature), oauthTimeStamp.value().to_utf8(),
            oauthToken.value().to_utf8()};
}

}  // namespace korvex
