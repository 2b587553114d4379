// OAuth 1.0a request signing (HMAC-SHA1) of one fixed search request, against python3-oauthlib
// signing the same request in the same run (bench/oauth_peer.py; it checks that both signatures
// agree). Three forms of ours: the signer alone, the signer with the Authorization header, and the
// same steps one by one (the parameter map, the base string, the key and a one-shot HMAC).
//
// Run: build/release/bench/korvex_oauth_bench. The peer side is skipped with a note when
// python3-oauthlib is missing (Debian: apt-get install python3-oauthlib).

#include <benchmark/benchmark.h>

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

class TimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                microseconds[r.run_name.str()] = r.GetAdjustedRealTime();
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double peer = oauthlib_microseconds();
    std::printf("\nmicroseconds per signature:");
    for (const auto& [name, us] : reporter.microseconds) std::printf(" %s %.3f,", name.c_str(), us);
    if (peer > 0) {
        std::printf(" oauthlib %.3f\nspeed as a ratio to oauthlib (signature and header there):", peer);
        for (const auto& [name, us] : reporter.microseconds) std::printf(" %s %.1fx", name.c_str(), peer / us);
    }
    std::printf("\n");
    return 0;
}
