// The block cipher's nine-pass chain (a primary key and eight loop keys) over a 1 KiB text with
// AES-256, against the same nine passes written with plain OpenSSL EVP calls in the same run.
//
// The peer does the same work per pass: the same key derivation on EVP digests (one digest context
// per derivation, as Cryptography does), a new cipher context with a pre-fetched AES-256-CBC, one
// update and the final block, and Base64 between passes (EVP_EncodeBlock / EVP_DecodeBlock). It skips
// what only the library does: UTF-16 text in and out, the ASCII and UTF-8 conversions, the strict
// Base64 checks and the wiping of key, password and plain-text buffers.
//
// Run: build/crypto-rel/bench/korvex_cryptography_bench --benchmark_min_time=1

#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvex/protected_storage/cryptography.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace {

using korvex::Cryptography;
using korvex::Text;
using Block = korvex::PlayerPref_Encryption_Component;

// Exactly 16 characters: derive hashes a literal 16 bytes of it and the derivation benchmark
// copies kSalt to kSalt + 16, so a shorter string would be read past its end.
constexpr const char* kSalt = "0123456789abcdef";
// The initial vector of every pass in both chains. AES-CBC reads one block, 16 bytes, through this
// pointer.
constexpr const char* kVector = "fedcba9876543210";
// The AES-256 key length in bytes; set_block passes it on in bits, 32 * 8 = 256.
constexpr int kKeyBytes = 32;
// Indexed by the benchmark argument. SHA1 gives 20 bytes, so a 32-byte key takes two digest
// blocks; SHA256 gives 32, so one is enough.
constexpr std::array<const char*, 2> kHashes = {"SHA1", "SHA256"};

// Appends whole phrases until at least 1024 bytes are there, then cuts the last one short. The
// text is plain ASCII and the same on every call, so both chains start from equal input.
std::string plain_text() {
    std::string s;
    for (int i = 0; s.size() < 1024; ++i) s += "Level " + std::to_string(i) + " cleared with 1234 coins; ";
    s.resize(1024);
    return s;
}

// The primary key comes first, then the eight loop keys. The chains encrypt in this order and
// decrypt in the reverse one.
const std::vector<std::string>& passwords() {
    static const std::vector<std::string> keys = {"primary-key-0123", "loop-key-1-abcde", "loop-key-2-fghij",
                                                  "loop-key-3-klmno", "loop-key-4-pqrst", "loop-key-5-uvwxy",
                                                  "loop-key-6-zABCD", "loop-key-7-EFGHI", "loop-key-8-JKLMN"};
    return keys;
}

// These settings are static members, shared by the whole process, so each benchmark that runs
// korvex_chain sets them for its own hash first. The copy is dropped after the last assignment,
// not before.
void set_block(const char* hash) {
    Block::saltKeyStat = Text::from_utf8(kSalt);
    Block::vectorKeyStat = Text::from_utf8(kVector);
    Block::hashLevelselect = Text::from_utf8(hash);
    Block::keysizeBitsSelect = kKeyBytes * 8;
    Cryptography::forget_settings_copy();
}

std::vector<Text> password_texts() {
    std::vector<Text> keys;
    for (const std::string& k : passwords()) keys.push_back(Text::from_utf8(k));
    return keys;
}

// Each pass encrypts the previous pass's output, so only the reverse key order can undo it. One
// call is 18 cipher operations, nine each way, and the comparison at the end is part of the
// measured time.
void korvex_chain(const Text& text, const std::vector<Text>& keys) {
    Text t = text;
    for (const Text& key : keys) t = Cryptography::Encrypt(Cryptography::CipherKind::AES, t, key);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        t = Cryptography::Decryptx(Cryptography::CipherKind::AES, t, *key);
    if (t != text) throw std::logic_error("the chain did not undo itself");
    benchmark::DoNotOptimize(t);
}

void BM_Cryptography_NinePasses(benchmark::State& state) {
    set_block(kHashes[static_cast<std::size_t>(state.range(0))]);
    // Keys and text are converted before the loop, so these conversions are not timed.
    const std::vector<Text> keys = password_texts();
    const Text text = Text::from_utf8(plain_text());
    for (auto _ : state) korvex_chain(text, keys);
    state.SetLabel(kHashes[static_cast<std::size_t>(state.range(0))]);
}

// Owns both fetched algorithm objects and frees them in its destructor; a copy would free them
// twice, so it is handed on by reference. Fetching once here keeps the algorithm lookup out of the
// timed passes.
struct Peer {
    EVP_MD* md;
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    explicit Peer(const char* hash) : md(EVP_MD_fetch(nullptr, hash, nullptr)) {}
    ~Peer() {
        EVP_MD_free(md);
        EVP_CIPHER_free(cipher);
    }

    // B = H(P || S); block 0 = H(B); block 1 = H("1" || B); key = the first 32 bytes.
    void derive(const std::string& password, unsigned char* key) const {
        unsigned char base[EVP_MAX_MD_SIZE];
        unsigned char block[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex2(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, password.data(), password.size());
        EVP_DigestUpdate(ctx, kSalt, 16);
        EVP_DigestFinal_ex(ctx, base, &n);
        std::size_t filled = 0;
        // With SHA1, block 0 fills 20 bytes and block 1 gives the remaining min(20, 32 - 20) = 12.
        // With SHA256, block 0 fills all 32 and the loop ends without using a prefix.
        for (int k = 0; filled < kKeyBytes; ++k) {
            EVP_DigestInit_ex2(ctx, md, nullptr);
            if (k > 0) {
                const std::string prefix = std::to_string(k);
                EVP_DigestUpdate(ctx, prefix.data(), prefix.size());
            }
            EVP_DigestUpdate(ctx, base, n);
            // No length is asked for: it is the same n that the base digest returned.
            EVP_DigestFinal_ex(ctx, block, nullptr);
            const std::size_t take = std::min<std::size_t>(n, kKeyBytes - filled);
            std::copy_n(block, take, key + filled);
            filled += take;
        }
        EVP_MD_CTX_free(ctx);
    }

    std::string encrypt(const std::string& data, const std::string& password) const {
        unsigned char key[kKeyBytes];
        derive(password, key);
        // CBC padding adds 1 to 16 bytes, a full block when the input is already a multiple of 16:
        // 1024 bytes become 1040.
        std::string out(data.size() + 16, '\0');
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        int n = 0;
        int m = 0;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex2(ctx, cipher, key, reinterpret_cast<const unsigned char*>(kVector), nullptr);
        EVP_EncryptUpdate(ctx, o, &n, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        EVP_EncryptFinal_ex(ctx, o + n, &m);
        EVP_CIPHER_CTX_free(ctx);
        OPENSSL_cleanse(key, sizeof key);
        // Four characters per started group of three bytes, plus one for the NUL that
        // EVP_EncodeBlock writes: 1040 bytes give 4 * 347 + 1 = 1389. The resize to the returned
        // 1388 drops the NUL. The next pass encrypts these characters, so the data grows by about
        // a third per pass.
        std::string b64(4 * ((static_cast<std::size_t>(n + m) + 2) / 3) + 1, '\0');
        b64.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), o, n + m)));
        return b64;
    }

    std::string decrypt(const std::string& b64, const std::string& password) const {
        std::string data(b64.size() / 4 * 3, '\0');
        auto* d = reinterpret_cast<unsigned char*>(data.data());
        int len = EVP_DecodeBlock(d, reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
        // EVP_DecodeBlock counts the padding characters as decoded bytes: 1388 characters give
        // 1041, and the one '=' at the end brings it back to 1040. Without this the cipher would
        // get a length that is not a multiple of 16. The min keeps the start iterator inside a
        // string shorter than two.
        len -= static_cast<int>(std::count(b64.end() - std::min<std::size_t>(2, b64.size()), b64.end(), '='));
        unsigned char key[kKeyBytes];
        derive(password, key);
        // EVP_DecryptUpdate may need up to one block more than its input length.
        std::string out(static_cast<std::size_t>(len) + 16, '\0');
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        int n = 0;
        int m = 0;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex2(ctx, cipher, key, reinterpret_cast<const unsigned char*>(kVector), nullptr);
        EVP_DecryptUpdate(ctx, o, &n, d, len);
        // The final call checks the padding and fails on a bad one. The result is kept so that the
        // context is freed and the key wiped before either return.
        const int ok = EVP_DecryptFinal_ex(ctx, o + n, &m);
        EVP_CIPHER_CTX_free(ctx);
        OPENSSL_cleanse(key, sizeof key);
        if (ok != 1) return {};
        out.resize(static_cast<std::size_t>(n + m));
        return out;
    }
};

// The same order of passes and the same final comparison as korvex_chain, on byte strings instead
// of Text.
void peer_chain(const Peer& peer, const std::string& text) {
    std::string t = text;
    for (const std::string& key : passwords()) t = peer.encrypt(t, key);
    for (auto key = passwords().rbegin(); key != passwords().rend(); ++key) t = peer.decrypt(t, *key);
    if (t != text) throw std::logic_error("the peer's chain did not undo itself");
    benchmark::DoNotOptimize(t);
}

void BM_RawEvp_NinePasses(benchmark::State& state) {
    // Built outside the loop, so fetching the digest and cipher is not timed.
    const Peer peer(kHashes[static_cast<std::size_t>(state.range(0))]);
    const std::string text = plain_text();
    for (auto _ : state) peer_chain(peer, text);
    state.SetLabel(kHashes[static_cast<std::size_t>(state.range(0))]);
}

// Both chains in turn within each iteration, so that a busy machine slows both alike; the counter
// "ratio" is the library's time over the peer's.
void BM_Ratio_CryptographyOverRawEvp(benchmark::State& state) {
    const char* hash = kHashes[static_cast<std::size_t>(state.range(0))];
    set_block(hash);
    const Peer peer(hash);
    const std::vector<Text> keys = password_texts();
    const Text text = Text::from_utf8(plain_text());
    const std::string bytes = plain_text();
    using Clock = std::chrono::steady_clock;
    // Sums over all iterations; the counter is the quotient of the sums, not a mean of
    // per-iteration ratios. The time the benchmark itself reports covers both chains together.
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        korvex_chain(text, keys);
        // One clock reading ends the library's share and starts the peer's, so nothing between the
        // two goes uncounted.
        const auto t1 = Clock::now();
        peer_chain(peer, bytes);
        theirs += Clock::now() - t1;
        ours += t1 - t0;
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(theirs.count());
    state.SetLabel(hash);
}

// The key derivation's share: the 18 derivations (nine per direction) of one chain.
void BM_Cryptography_DeriveKeyEighteenTimes(benchmark::State& state) {
    const std::string hash = kHashes[static_cast<std::size_t>(state.range(0))];
    std::vector<std::vector<unsigned char>> keys;
    for (const std::string& k : passwords()) keys.emplace_back(k.begin(), k.end());
    const std::vector<unsigned char> salt(kSalt, kSalt + 16);
    for (auto _ : state) {
        for (int direction = 0; direction < 2; ++direction)
            for (const auto& key : keys) benchmark::DoNotOptimize(Cryptography::derive_key(key, salt, hash, 2, kKeyBytes));
    }
    state.SetLabel(hash);
}

// Arg 0 selects SHA1 and Arg 1 SHA256 from kHashes; any other value would index past the array.
BENCHMARK(BM_Cryptography_NinePasses)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawEvp_NinePasses)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cryptography_DeriveKeyEighteenTimes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratio_CryptographyOverRawEvp)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
