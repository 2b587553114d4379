#pragma once
// Sends one GET request signed with OAuth 1.0a (HMAC-SHA1) to the search service and stores the
// raw JSON answer. The search parameters come from a text of "(name=value)" groups. The request
// is polled once a frame: progress is published, and isDone or isError is sent when it ends.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "korvex/data_web/oauth_signature.h"
#include "korvex/host/runtime/action.h"
#include "korvex/host/services/web_request.h"

namespace korvex {

class Twitter_Api final : public Action {
public:
    static constexpr std::string_view kClassName = "Twitter_Api";
    /// The service's REST 1.1 base address: the reset value of setTwitterUrl.
    static constexpr std::u16string_view kDefaultBaseUrl = u"https://api.twitter.com/1.1/";
    /// The search path: the reset value of setTwitterUrlType.
    static constexpr std::u16string_view kDefaultUrlType = u"search/tweets.json";
    /// The error text of a failed or missing request.
    static constexpr std::string_view kRequestFailed = "WWW Object is Null!";

    /// Identifies the application.
    TextParam oauthConsumerKey;
    /// Signs with the token secret; never logged.
    TextParam oauthConsumerSecret;
    /// Identifies the account.
    TextParam oauthToken;
    /// Signs with the consumer secret; never logged.
    TextParam oauthTokenSecret;
    /// Nonce of the current request, made on entry.
    Text oauthNonce;
    /// Search parameters as "(name=value)" groups, one after another.
    TextParam query;
    /// Main API address; nothing is added between it and setTwitterUrlType.
    TextParam setTwitterUrl{Text(kDefaultBaseUrl)};
    /// API path appended to the main address.
    TextParam setTwitterUrlType{Text(kDefaultUrlType)};
    /// setTwitterUrl followed by setTwitterUrlType, made on entry.
    Text twitterUrl;
    /// Diagnostic lines in the log, with the consumer key, token and signature masked.
    BoolParam debugOn{false};
    /// Receives the raw JSON body of the answer.
    TextParam jsonSearchResult;
    /// Receives the OAuth timestamp of the request (seconds since 1970, UTC).
    TextParam oauthTimeStamp;
    /// Receives the download progress, 0 to 1.
    FloatParam progress;
    /// Receives the error message.
    TextParam errorString;
    EventParam isError;
    /// Sent when the whole answer has arrived.
    EventParam isDone;
    /// The request in flight; kept after it ends and replaced on the next entry.
    std::shared_ptr<WebRequest> wwwObject;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

private:
    void PrepareOAuthData();
    void RunQuery();
    std::shared_ptr<WebRequest> CreateTwitterAPIQuery(const std::string& url, const OAuthParams& queryParams);
    std::string CreateSignature(const std::string& url, const OAuthParams& queryParams);
    std::string CreateAuthorizationHeaderParameter(const std::string& signature, const std::string& timestamp) const;
    static std::string ParamDictionaryToString(const OAuthParams& params);
    /// The header's values other than the signature, from the parameters and this entry's data.
    OAuthHeaderValues header_values(std::string signature) const;

    /// Why this entry's set-up failed, if it did. Its next per-frame hook then reports isError
    /// instead of polling, so that an earlier entry's answer is never reported as this one's.
    std::optional<std::string> setup_failure_;
};

}  // namespace korvex
