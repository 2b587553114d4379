// The signed search request: query groups, percent-encoding, OAuth signing, the action's polling
// and diagnostics, and one request through the real web service to a server on 127.0.0.1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "korvex/data_web/oauth_signature.h"
#include "korvex/data_web/query_groups.h"
#include "korvex/data_web/register_data_web.h"
#include "korvex/data_web/twitter_api.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

#include "data_web_support.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

// One fixed request. The expected texts below were computed independently of this code (a
// separate implementation of the signing steps on a general-purpose HMAC-SHA1).
constexpr Ticks kUtcTicks = 638448912005000000;  // 2024-03-01 12:00:00.5 UTC: a half second, to the even 1709294400
constexpr std::int64_t kUtcOffset = 3600;
constexpr const char* kNonce = "NjM4NDQ4OTQ4MDA1MDAwMDAw";
constexpr const char* kTimestamp = "1709294400";
constexpr const char* kConsumerKey = "ck-key+1";
constexpr const char* kConsumerSecret = "cs secret/2";
constexpr const char* kToken = "tok=3";
constexpr const char* kTokenSecret = "ts&4";
constexpr const char* kQuery = "(q=café ☕)(count=100)(lang=en)";
constexpr const char* kUrl = "https://api.twitter.com/1.1/search/tweets.json";
constexpr const char* kAddress = "https://api.twitter.com/1.1/search/tweets.json?count=100&lang=en&q=caf%C3%A9%20%E2%98%95";
constexpr const char* kBaseString =
    "GET&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fsearch%2Ftweets.json&count%3D100%26lang%3Den%26oauth_consumer_key%3D"
    "ck-key%252B1%26oauth_nonce%3DNjM4NDQ4OTQ4MDA1MDAwMDAw%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D"
    "1709294400%26oauth_token%3Dtok%253D3%26oauth_version%3D1.0%26q%3Dcaf%25C3%25A9%2520%25E2%2598%2595";
constexpr const char* kSignature = "etOIAa0H76d96KXmSXfPC+LM8g4=";
constexpr const char* kHeader =
    "OAuth oauth_consumer_key=\"ck-key%2B1\", oauth_nonce=\"NjM4NDQ4OTQ4MDA1MDAwMDAw\", "
    "oauth_signature=\"etOIAa0H76d96KXmSXfPC%2BLM8g4%3D\", oauth_signature_method=\"HMAC-SHA1\", "
    "oauth_timestamp=\"1709294400\", oauth_token=\"tok%3D3\", oauth_version=\"1.0\"";

TEST(QueryGroups, GroupsBecomeEncodedParametersAndOtherTextIsIgnored) {
    const struct {
        std::u16string query;
        std::vector<std::pair<std::string, std::string>> params;
    } cases[] = {
        {u"(count=100)(q=a b)", {{"count", "100"}, {"q", "a%20b"}}},
        {u"(q=x) junk (lang=en)", {{"lang", "en"}, {"q", "x"}}},
        {u"q=x", {}},
        {u"(q=a)b)", {{"q", "a%29b"}}},
        {u"(a=b=c)", {}},
        {u"", {}},
        {u"(q=caf\u00e9)", {{"q", "caf%C3%A9"}}},
        {u"(Z=1)(a=2)(_=3)", {{"Z", "1"}, {"_", "3"}, {"a", "2"}}},  // byte order of the encoded names
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.query));
        const OAuthParams params = build_query_map(c.query);
        const std::vector<std::pair<std::string, std::string>> got(params.begin(), params.end());
        EXPECT_EQ(got, c.params);
    }
}

TEST(QueryGroups, ANameGivenTwiceIsAnErrorNamingIt) {
    try {
        build_query_map(u"(q=a)(lang=en)(q=b)");
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "duplicate query parameter \"q\" (a name may occur once)");
    }
    EXPECT_THROW(signing_params(build_query_map(u"(oauth_nonce=x)"), {}), std::invalid_argument);
}

TEST(OAuthSignature, PercentEncodingKeepsOnlyTheUnreservedCharacters) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"*+/=&%", "%2A%2B%2F%3D%26%25"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"\xE2\x98\x95", "%E2%98%95"},
        {std::string("\0\x7F", 2), "%00%7F"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_encode(c.in), c.out) << c.in;
}

TEST(OAuthSignature, FixedRequestGivesTheKnownBaseStringSignatureAndHeader) {
    const OAuthHeaderValues v{kConsumerKey, kNonce, "", kTimestamp, kToken};
    const OAuthParams signing = signing_params(build_query_map(Text::from_utf8(kQuery).view()), v);
    EXPECT_EQ(signature_base_string(kUrl, signing), kBaseString);
    const std::string key = percent_encode(kConsumerSecret) + "&" + percent_encode(kTokenSecret);
    EXPECT_EQ(hmac_sha1_base64(key, kBaseString), kSignature);
    EXPECT_EQ(authorization_header({kConsumerKey, kNonce, kSignature, kTimestamp, kToken}), kHeader);
    // The published HMAC-SHA1 example, Base64 encoded.
    EXPECT_EQ(hmac_sha1_base64("key", "The quick brown fox jumps over the lazy dog"), "3nybhbi3iqa8ino29wqQcBydtNk=");
}

TEST(OAuthSignature, SignerGivesWhatTheStepsGive) {
    OAuthSigner signer;
    const OAuthHeaderValues v{kConsumerKey, kNonce, "", kTimestamp, kToken};
    EXPECT_EQ(signer.sign(kUrl, build_query_map(Text::from_utf8(kQuery).view()), v, kConsumerSecret, kTokenSecret),
              kSignature);
    // Query names before, between and after the OAuth names; outside bytes in every value; long
    // secrets that grow the buffer; and empty parts.
    const std::string long_secret(5000, '\xE2');
    const struct {
        std::u16string query;
        OAuthHeaderValues values;
        std::string consumer_secret, token_secret;
    } cases[] = {
        {u"", {"", "", "", "", ""}, "", ""},
        {u"(a=1)(oauth_a=2)(oauth_p=3)(oauth_tz=4)(oauth_w=5)(z=6)", v, kConsumerSecret, kTokenSecret},
        {u"(oauth_consumer_keys=1)(oauth_versio=2)", {"k\x01\xFF%", "n n", "", "t+", "\xC3\xA9"}, "a&b", "%"},
        {u"(q=x)", v, long_secret, long_secret},
        {u"(q=x)", v, "short", "again"},
        // Keys of exactly one SHA-1 block (64 bytes with the "&") and of one byte more, which HMAC
        // first reduces to its digest.
        {u"(q=x)", v, std::string(63, 'k'), ""},
        {u"(q=x)", v, std::string(64, 'k'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.query));
        const OAuthParams query = build_query_map(c.query);
        const std::string base = signature_base_string(kUrl, signing_params(query, c.values));
        const std::string key = percent_encode(c.consumer_secret) + "&" + percent_encode(c.token_secret);
        EXPECT_EQ(signer.sign(kUrl, query, c.values, c.consumer_secret, c.token_secret), hmac_sha1_base64(key, base));
    }
    EXPECT_THROW(signer.sign(kUrl, build_query_map(u"(oauth_version=2)"), v, "", ""), std::invalid_argument);
}

TEST(OAuthSignature, TimestampRoundsToTheNearestSecondHalvesToEven) {
    const Ticks second = kTicksPerSecond;
    const Ticks even = kUnixEpochTicks + 1709294400 * second;
    const struct {
        Ticks ticks;
        std::int64_t seconds;
    } cases[] = {
        {even, 1709294400},
        {even + second / 2, 1709294400},
        {even + second + second / 2, 1709294402},
        {even + second / 2 - 1, 1709294400},
        {even + second / 2 + 1, 1709294401},
        {kUnixEpochTicks - second / 2, 0},
        {kUnixEpochTicks - 3 * second / 2, -2},
    };
    for (const auto& c : cases) EXPECT_EQ(oauth_timestamp(c.ticks), c.seconds) << c.ticks;
    EXPECT_EQ(oauth_nonce(638448948005000000), kNonce);
    EXPECT_THAT(oauth_nonce(kUtcTicks), testing::MatchesRegex("[A-Za-z0-9]{24}"));
}

/// Records each request and lets the test end it.
class FakeWeb final : public WebService {
public:
    std::shared_ptr<WebRequest> get(std::string url, std::vector<WebHeader> headers) override {
        if (give_nothing) return nullptr;
        requests.push_back(std::make_shared<WebRequest>(std::move(url), std::move(headers)));
        return requests.back();
    }
    std::size_t in_flight() const override { return 0; }

    bool give_nothing = false;
    std::vector<std::shared_ptr<WebRequest>> requests;
};

class TwitterApiTest : public BehaviourWorld {
protected:
    TwitterApiTest() : BehaviourWorld(data_web_registry()) {
        world_->set_clock(std::make_unique<FixedClock>(kUtcTicks, kUtcOffset));
        auto web = std::make_unique<FakeWeb>();
        web_ = web.get();
        world_->set_web(std::move(web));
    }

    /// "Search" runs the action; isDone goes to "Done", isError to "Failed", AGAIN re-enters.
    /// `extra` adds parameters, e.g. a base address.
    StateMachine& load(const std::string& query, bool debug, const std::string& extra = "") {
        const std::string scene = R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Feed", "machines": [{
            "name": "M",
            "variables": [{"name": "key", "type": "text", "value": ")" +
                                  std::string(kConsumerKey) + R"("},
                          {"name": "secret", "type": "text", "value": ")" +
                                  kConsumerSecret + R"("},
                          {"name": "token", "type": "text", "value": ")" +
                                  kToken + R"("},
                          {"name": "tokenSecret", "type": "text", "value": ")" +
                                  kTokenSecret + R"("},
                          {"name": "query", "type": "text", "value": ")" +
                                  query + R"("},
                          {"name": "json", "type": "text"}, {"name": "stamp", "type": "text"},
                          {"name": "progress", "type": "float", "value": -1}, {"name": "error", "type": "text"}],
            "events": ["DONE", "ERR", "AGAIN"],
            "global_transitions": [{"event": "AGAIN", "to": "Search"}],
            "states": [
              {"name": "Search", "actions": [{"class": "Twitter_Api", "params": {
                  "oauthConsumerKey": {"var": "key"}, "oauthConsumerSecret": {"var": "secret"},
                  "oauthToken": {"var": "token"}, "oauthTokenSecret": {"var": "tokenSecret"},
                  "query": {"var": "query"}, "debugOn": )" +
                                  (debug ? "true" : "false") + R"(,
                  "jsonSearchResult": {"var": "json"}, "oauthTimeStamp": {"var": "stamp"},
                  "progress": {"var": "progress"}, "errorString": {"var": "error"},
                  "isError": "ERR", "isDone": "DONE")" +
                                  extra + R"(}}],
               "transitions": [{"event": "DONE", "to": "Done"}, {"event": "ERR", "to": "Failed"}]},
              {"name": "Done"}, {"name": "Failed"}]}]}]})";
        const LoadResult loaded = load_text(scene, "twitter.json");
        EXPECT_TRUE(loaded.ok()) << first_error(loaded);
        return *world_->machines().at(0);
    }

    static std::string state_of(const StateMachine& m) { return m.active_state() ? m.active_state()->name() : "-"; }
    static std::string text(StateMachine& m, const char* var) { return m.find_variable(var)->get<Text>().to_utf8(); }
    static const Twitter_Api& action(StateMachine& m) {
        return dynamic_cast<const Twitter_Api&>(*m.find_state("Search")->actions().at(0));
    }
    static std::string header_of(const WebRequest& r) {
        EXPECT_EQ(r.headers().size(), 1u);
        return r.headers().empty() || r.headers()[0].name != "Authorization" ? "" : r.headers()[0].value;
    }

    FakeWeb* web_ = nullptr;
};

TEST_F(TwitterApiTest, EntrySendsTheSignedRequestAndStaysRunningUntilTheBodyIsComplete) {
    StateMachine& m = load(kQuery, false);
    world_->step();
    ASSERT_EQ(web_->requests.size(), 1u);
    const WebRequest& r = *web_->requests[0];
    EXPECT_EQ(r.url(), kAddress);
    EXPECT_EQ(header_of(r), kHeader);
    EXPECT_EQ(text(m, "stamp"), kTimestamp);
    EXPECT_EQ(action(m).oauthNonce.to_utf8(), kNonce);
    EXPECT_EQ(action(m).twitterUrl.to_utf8(), kUrl);

    web_->requests[0]->set_progress(0.999f);
    world_->step();
    EXPECT_EQ(state_of(m), "Search");
    EXPECT_FLOAT_EQ(m.find_variable("progress")->get<float>(), 0.999f);

    const std::string body = R"({"statuses": []})";
    web_->requests[0]->append_body(body.data(), body.size());
    web_->requests[0]->complete(WebResult::Success);
    world_->step();
    EXPECT_EQ(state_of(m), "Done");
    EXPECT_EQ(text(m, "json"), body);
    EXPECT_TRUE(m.find_variable("error")->get<Text>().empty());
    EXPECT_FALSE(m.find_variable("error")->get<Text>().is_none());
    EXPECT_EQ(m.find_variable("progress")->get<float>(), 1.0f);
    EXPECT_TRUE(log_->lines.empty()) << "nothing is logged without debugOn";
}

TEST_F(TwitterApiTest, FailedOrMissingRequestGivesTheFixedMessageAndIsError) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing request" : "failed request");
        world_->scene().unload_all();
        web_->give_nothing = missing;
        StateMachine& m = load("(q=x)", false);
        world_->step();
        if (!missing) web_->requests.back()->complete(WebResult::ProtocolError, "HTTP 401 Unauthorized");
        world_->step();
        EXPECT_EQ(state_of(m), "Failed");
        EXPECT_EQ(text(m, "error"), "WWW Object is Null!");
        EXPECT_TRUE(m.find_variable("json")->get<Text>().is_none());
    }
}

TEST_F(TwitterApiTest, QueryWithoutGroupsSendsTheAddressWithoutAQuestionMark) {
    load("no groups here", false);
    world_->step();
    ASSERT_EQ(web_->requests.size(), 1u);
    EXPECT_EQ(web_->requests[0]->url(), kUrl);
}

TEST_F(TwitterApiTest, AnEntryWhoseSetUpFailedReportsIsErrorNextFrameAndNeverAnEarlierAnswer) {
    const std::string old_answer = R"({"statuses": ["old"]})";
    const std::string duplicate = "request not made: duplicate query parameter \"q\" (a name may occur once)";
    const std::string oauth_name =
        "request not made: duplicate parameter \"oauth_token\": the query names one of the OAuth parameters";
    const struct {
        const char* query;
        bool after_success;  ///< re-entered after an entry whose request succeeded
        std::string error;
    } cases[] = {
        {"(q=a)(q=b)", false, "WWW Object is Null!"},
        {"(oauth_token=t)", false, "WWW Object is Null!"},
        {"(q=a)(q=b)", true, duplicate},
        {"(oauth_token=t)", true, oauth_name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + (c.after_success ? " on re-entry" : " on the first entry"));
        world_->scene().unload_all();
        web_->requests.clear();
        log_->lines.clear();
        StateMachine& m = load(c.after_success ? "(q=first)" : c.query, false);
        if (c.after_success) {
            world_->step();
            web_->requests.at(0)->append_body(old_answer.data(), old_answer.size());
            web_->requests.at(0)->complete(WebResult::Success);
            world_->step();
            ASSERT_EQ(state_of(m), "Done");
            m.find_variable("query")->get<Text>() = Text::from_utf8(c.query);
            log_->lines.clear();
            world_->broadcast("AGAIN");  // enters at once; the entry fails
            EXPECT_EQ(state_of(m), "Search");
        }
        world_->step();  // the failed entry's per-frame hook reports it
        EXPECT_EQ(state_of(m), "Failed");
        EXPECT_EQ(text(m, "error"), c.error);
        EXPECT_EQ(web_->requests.size(), c.after_success ? 1u : 0u) << "no new request";
        // The earlier answer stays where it was and is not reported again.
        EXPECT_EQ(m.find_variable("json")->get<Text>().is_none(), !c.after_success);
        if (c.after_success) {
            EXPECT_EQ(text(m, "json"), old_answer);
        }
        ASSERT_EQ(log_->lines.size(), 1u);
        EXPECT_EQ(log_->lines[0].level, LogLevel::Exception);
        EXPECT_THAT(log_->lines[0].text, testing::HasSubstr("duplicate"));
    }
}

TEST_F(TwitterApiTest, DebugLinesShowTheRequestWithKeysTokenAndSignatureMasked) {
    load(kQuery, true);
    world_->step();
    std::vector<std::string> lines;
    for (const LogLine& l : log_->lines) {
        EXPECT_EQ(l.level, LogLevel::Info);
        lines.push_back(l.text);
    }
    const std::string masked_base =
        "GET&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fsearch%2Ftweets.json&count%3D100%26lang%3Den%26oauth_consumer_key%3D"
        "********%26oauth_nonce%3DNjM4NDQ4OTQ4MDA1MDAwMDAw%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D"
        "1709294400%26oauth_token%3D********%26oauth_version%3D1.0%26q%3Dcaf%25C3%25A9%2520%25E2%2598%2595";
    EXPECT_THAT(lines, ElementsAre(std::string("<color=#4A96ADff><b>[Twitter query URL:]</b></color> ") + kUrl,
                                   "<color=#A8CD1Bff><b>[Query split check:]</b></color> count=100",
                                   "<color=#A8CD1Bff><b>[Query split check:]</b></color> lang=en",
                                   "<color=#A8CD1Bff><b>[Query split check:]</b></color> q=caf%C3%A9%20%E2%98%95",
                                   "<color=#E9E581ff><b>[Signature Base String:]</b></color> " + masked_base,
                                   "<color=#E9E581ff><b>[OAuth Signature:]</b></color> ********",
                                   "<color=#E9E581ff><b>[Auth Header:]</b></color> OAuth oauth_consumer_key=\"********\", "
                                   "oauth_nonce=\"NjM4NDQ4OTQ4MDA1MDAwMDAw\", oauth_signature=\"********\", "
                                   "oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"1709294400\", "
                                   "oauth_token=\"********\", oauth_version=\"1.0\""));
    // No credential or signature, in any of the forms it takes on the way, reaches the log.
    for (const std::string& secret :
         {std::string(kConsumerKey), std::string(kConsumerSecret), std::string(kToken), std::string(kTokenSecret),
          std::string(kSignature), percent_encode(kConsumerKey), percent_encode(kConsumerSecret), percent_encode(kToken),
          percent_encode(kTokenSecret), percent_encode(kSignature), percent_encode(percent_encode(kConsumerKey)),
          percent_encode(percent_encode(kToken))})
        for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
}

TEST_F(TwitterApiTest, DebugLinesMaskCredentialsInTheAddress) {
    load(kQuery, true, R"(, "setTwitterUrl": "http://user:password@127.0.0.1:9/1.1/")");
    world_->step();
    ASSERT_EQ(web_->requests.size(), 1u);
    EXPECT_THAT(web_->requests[0]->url(), testing::StartsWith("http://user:password@127.0.0.1:9/1.1/search"))
        << "the request itself goes to the address as given";
    ASSERT_GE(log_->lines.size(), 5u);
    EXPECT_EQ(log_->lines[0].text,
              "<color=#4A96ADff><b>[Twitter query URL:]</b></color> http://********@127.0.0.1:9/1.1/search/tweets.json");
    EXPECT_THAT(log_->lines[4].text,
                testing::StartsWith("<color=#E9E581ff><b>[Signature Base String:]</b></color> "
                                    "GET&http%3A%2F%2F********%40127.0.0.1%3A9%2F1.1%2Fsearch%2Ftweets.json&count%3D100"));
    for (const LogLine& l : log_->lines) {
        EXPECT_EQ(l.text.find("password"), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find("user"), std::string::npos) << l.text;
    }
}

TEST_F(TwitterApiTest, RealServiceCarriesTheAuthorizationHeaderToTheServer) {
    world_->set_web(nullptr);  // the default service over libcurl
    httplib::Server server;
    std::mutex mutex;
    std::string seen_header, seen_q, seen_path;
    server.Get("/1.1/search/tweets.json", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        seen_header = req.get_header_value("Authorization");
        seen_q = req.get_param_value("q");
        seen_path = req.path;
        res.set_content(R"({"statuses": [{"id": 1}]})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/1.1/";
    StateMachine& m = load(kQuery, false, R"(, "setTwitterUrl": ")" + base + R"(")");
    for (int i = 0; i < 3000 && (i == 0 || state_of(m) == "Search"); ++i) world_->step();
    world_->set_web(nullptr);
    server.stop();
    thread.join();

    EXPECT_EQ(state_of(m), "Done");
    EXPECT_EQ(text(m, "json"), R"({"statuses": [{"id": 1}]})");
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen_path, "/1.1/search/tweets.json");
    EXPECT_EQ(seen_q, "café ☕");
    // The header's form is the fixed one above, its signature over this address. The test server
    // hands header values over percent-decoded, so the comparison decodes the expected one too.
    const std::string url = base + "search/tweets.json";
    const OAuthParams signing =
        signing_params(build_query_map(Text::from_utf8(kQuery).view()), {kConsumerKey, kNonce, "", kTimestamp, kToken});
    const std::string signature = hmac_sha1_base64(percent_encode(kConsumerSecret) + "&" + percent_encode(kTokenSecret),
                                                   signature_base_string(url, signing));
    EXPECT_EQ(seen_header, httplib::detail::decode_url(
                               authorization_header({kConsumerKey, kNonce, signature, kTimestamp, kToken}), false));
}

}  // namespace
}  // namespace korvex::test
