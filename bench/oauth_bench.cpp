// OAuth 1.0a request signing (HMAC-SHA1) of one fixed search request, in the same run as:
//  - the floor: one HMAC-SHA1 of the same base string under the same key, with a MAC context made
//    once and keyed for each signature (nothing else: no base string, no encoding, no wipe);
//  - a native C++ signer on OpenSSL doing the same work plainly (a parameter map, strings, a
//    one-shot HMAC), the peer the speed is given against;
//  - python3-oauthlib signing the same request (bench/oauth_peer.py; it checks that both
//    signatures agree).
// Three forms of ours: the signer alone, the signer with the Authorization header, and the same
// steps one by one (the parameter map, the base string, the key and a one-shot HMAC).
//
// Run: build/release/bench/korvex_oauth_bench. The peer side is skipped with a note when
// python3-oauthlib is missing (Debian: apt-get install python3-oauthlib).

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "korvex/data_web/oauth_signature.h"

#ifndef KORVEX_BENCH_DIR
#define KORVEX_BENCH_DIR "bench"
#endif

namespace {

using namespace korvex;

const char* const kUrl = "https://api.twitter.com/1.1/search/tweets.json";
const char* const kSignature = "etOIAa0H76d96KXmSXfPC+LM8g4=";
const char* const kConsumerSecret = "cs secret/2";
const char* const kTokenSecret = "ts&4";

/// The encoded query of "(q=café ☕)(count=100)(lang=en)", as the action builds it.
const OAuthParams& query() {
    static const OAuthParams q = {{"count", "100"}, {"lang", "en"}, {"q", "caf%C3%A9%20%E2%98%95"}};
    return q;
}

OAuthHeaderValues values() { return {"ck-key+1", "NjM4NDQ4OTQ4MDA1MDAwMDAw", "", "1709294400", "tok=3"}; }

void check(const std::string& signature) {
    if (signature != kSignature) throw std::logic_error("wrong signature: " + signature);
}

void BM_Signer(benchmark::State& state) {
    const OAuthHeaderValues v = values();
    OAuthSigner& signer = OAuthSigner::for_this_thread();
    check(signer.sign(kUrl, query(), v, kConsumerSecret, kTokenSecret));
    for (auto _ : state) benchmark::DoNotOptimize(signer.sign(kUrl, query(), v, kConsumerSecret, kTokenSecret));
}

void BM_SignerWithHeader(benchmark::State& state) {
    OAuthSigner& signer = OAuthSigner::for_this_thread();
    for (auto _ : state) {
        OAuthHeaderValues v = values();
        v.signature = signer.sign(kUrl, query(), v, kConsumerSecret, kTokenSecret);
        benchmark::DoNotOptimize(authorization_header(v));
    }
}

void BM_StepByStep(benchmark::State& state) {
    const OAuthHeaderValues v = values();
    const auto sign = [&] {
        const std::string base = signature_base_string(kUrl, signing_params(query(), v));
        const std::string key = percent_encode(kConsumerSecret) + "&" + percent_encode(kTokenSecret);
        return hmac_sha1_base64(key, base);
    };
    check(sign());
    for (auto _ : state) benchmark::DoNotOptimize(sign());
}

/// The floor: only the MAC of the finished base string.
void BM_HmacFloor(benchmark::State& state) {
    const std::string base = signature_base_string(kUrl, signing_params(query(), values()));
    const std::string key = percent_encode(kConsumerSecret) + "&" + percent_encode(kTokenSecret);
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    char digest_name[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest_name, 0),
                                 OSSL_PARAM_construct_end()};
    EVP_MAC_CTX_set_params(ctx, params);
    unsigned char digest[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    const auto mac_once = [&] {
        EVP_MAC_init(ctx, reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr);
        EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(base.data()), base.size());
        EVP_MAC_final(ctx, digest, &length, sizeof digest);
    };
    mac_once();
    check(base64_encode(std::string_view(reinterpret_cast<const char*>(digest), length)));
    for (auto _ : state) {
        mac_once();
        benchmark::DoNotOptimize(digest);
    }
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
}

/// The peer: a native signer written plainly on OpenSSL, as an application would.
std::string native_encode(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string native_sign(const std::string& url, const std::map<std::string, std::string>& query, const OAuthHeaderValues& v,
                        const std::string& consumer_secret, const std::string& token_secret) {
    std::map<std::string, std::string> params = query;
    params["oauth_consumer_key"] = native_encode(v.consumer_key);
    params["oauth_nonce"] = native_encode(v.nonce);
    params["oauth_signature_method"] = "HMAC-SHA1";
    params["oauth_timestamp"] = native_encode(v.timestamp);
    params["oauth_token"] = native_encode(v.token);
    params["oauth_version"] = "1.0";
    std::string joined;
    for (const auto& [name, value] : params) joined += (joined.empty() ? "" : "&") + name + "=" + value;
    const std::string base = "GET&" + native_encode(url) + "&" + native_encode(joined);
    const std::string key = native_encode(consumer_secret) + "&" + native_encode(token_secret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
         base.size(), digest, &length);
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
}

void BM_NativeOpenSslSigner(benchmark::State& state) {
    const OAuthHeaderValues v = values();
    const std::map<std::string, std::string> q(query().begin(), query().end());
    check(native_sign(kUrl, q, v, kConsumerSecret, kTokenSecret));
    for (auto _ : state) benchmark::DoNotOptimize(native_sign(kUrl, q, v, kConsumerSecret, kTokenSecret));
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        // CPU time, which other work on a shared machine disturbs less than wall time; the median
        // where repetitions give one.
        for (const Run& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                microseconds[r.run_name.str()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

/// The peer's microseconds per signature, or a negative value when it cannot run.
double oauthlib_microseconds() {
    const std::string command = "/usr/bin/python3 '" KORVEX_BENCH_DIR "/oauth_peer.py' 2 '" + std::string(kSignature) + "'";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    double us = -1;
    if (std::fscanf(p, "%lf", &us) != 1) us = -1;
    const int status = pclose(p);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        std::printf("python3-oauthlib is missing: the peer is skipped (apt-get install python3-oauthlib)\n");
        return -1;
    }
    if (status != 0) std::printf("the oauthlib peer failed (exit status %d)\n", status);
    return status == 0 ? us : -1;
}

}  // namespace

BENCHMARK(BM_Signer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SignerWithHeader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepByStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HmacFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeOpenSslSigner)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double peer = oauthlib_microseconds();
    std::printf("\nmicroseconds per signature:");
    for (const auto& [name, us] : reporter.microseconds) std::printf(" %s %.3f,", name.c_str(), us);
    const auto& t = reporter.microseconds;
    if (t.count("BM_Signer") && t.count("BM_HmacFloor") && t.count("BM_NativeOpenSslSigner"))
        std::printf("\nBM_Signer: %.2fx the HMAC floor, %.2fx faster than the native OpenSSL signer",
                    t.at("BM_Signer") / t.at("BM_HmacFloor"), t.at("BM_NativeOpenSslSigner") / t.at("BM_Signer"));
    if (peer > 0) {
        std::printf(" oauthlib %.3f\nspeed as a ratio to oauthlib (signature and header there):", peer);
        for (const auto& [name, us] : reporter.microseconds) std::printf(" %s %.1fx", name.c_str(), peer / us);
    }
    std::printf("\n");
    return 0;
}
