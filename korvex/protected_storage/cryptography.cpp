#include "korvex/protected_storage/cryptography.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "korvex/host/core/crypto_library.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "korvex/protected_storage/base64.h"
#include "korvex/protected_storage/encryption_settings.h"
#include "korvex/protected_storage/key_wipe.h"
#include "korvex/protected_storage/openssl_legacy.h"

namespace korvex {

namespace {
using Bytes = std::vector<unsigned char>;

// With 2, derive_key() hashes password and salt once and hashes that result once more for each
// block; its middle loop does not run. Changing it changes every derived key, so existing cipher
// text would no longer decrypt.
constexpr int kIterations = 2;
// The derivation makes block 0 and at most 999 blocks after it.
constexpr int kMaxBlocks = 1000;

// The settings one operation works with: the class's copy or the settings block itself.
struct Settings {
    std::int32_t key_size;
    // The texts are references, so no further copy of the salt or vector needs wiping; a Settings
    // must not outlive the operation or a change to its source.
    const Text& hash;
    const Text& salt;
    const Text& vector;
};

struct SettingsCopy {
    bool taken = false;
    std::int32_t key_size = 0;
    Text hash;
    Text salt;
    Text vector;
    // The one instance is a function-local static, so this runs at normal process exit and not
    // between operations.
    ~SettingsCopy() {
        wipe(salt);
        wipe(vector);
    }
};

SettingsCopy& settings_copy() {
    // Per thread, as the settings block is: worlds played at once on two threads keep apart.
    static thread_local SettingsCopy copy;
    return copy;
}

// Taken at the first call of any operation, from the block as it stands then.
const SettingsCopy& own_settings() {
    SettingsCopy& copy = settings_copy();
    // Later changes to the block do not reach the copy. If the block says 256 bits at the first
    // call and 128 afterwards, Encrypt goes on with 256 while Encryptz uses 128, until
    // forget_settings_copy() clears the flag.
    if (!copy.taken) {
        copy.key_size = encryption_settings.keysizeBitsSelect;
        copy.hash = encryption_settings.hashLevelselect;
        copy.salt = encryption_settings.saltKeyStat;
        copy.vector = encryption_settings.vectorKeyStat;
        // Set last, so that if one of the assignments throws, the next call takes the whole copy
        // again.
        copy.taken = true;
    }
    return copy;
}

Settings settings_from(bool own) {
    const SettingsCopy& copy = own_settings();
    if (own) return {copy.key_size, copy.hash, copy.salt, copy.vector};
    return {encryption_settings.keysizeBitsSelect, encryption_settings.hashLevelselect, encryption_settings.saltKeyStat,
            encryption_settings.vectorKeyStat};
}

// Wipes a byte buffer when the operation leaves, whichever way it leaves.
struct WipeOnExit {
    // Declare the guard after its buffer: locals are destroyed in reverse order, so the wipe then
    // runs while the buffer still exists.
    Bytes& bytes;
    ~WipeOnExit() { wipe(bytes); }
};

// ASCII with '?' for every code point above 127: a surrogate pair is one code point and gives one
// '?', as does a lone surrogate.
void to_ascii(std::u16string_view text, Bytes& out) {
    // Texts are mostly ASCII already: test that in one pass and narrow in another, both of which
    // the compiler vectorises.
    char16_t all = 0;
    // The OR stays below 128 only if every unit does: 0x41 | 0xE9 is 0xE9, which sends the text to
    // the slower loop.
    for (const char16_t c : text) all = static_cast<char16_t>(all | c);
    out.resize(text.size());
    if (all < 128) {
        // Local pointers: a byte store could otherwise alias the vector's own pointer.
        const char16_t* in = text.data();
        unsigned char* o = out.data();
        for (std::size_t i = 0, n = text.size(); i < n; ++i) o[i] = static_cast<unsigned char>(in[i]);
        return;
    }
    std::size_t o = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 128) {
            out[o++] = static_cast<unsigned char>(c);
            continue;
        }
        // Skips the low half of a pair so that both halves give one '?'. The bounds test comes
        // first, as a high surrogate may be the last unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
        out[o++] = '?';
    }
    // Each pair makes the output one byte shorter than the input: 'a', U+1F600, 'b' is four units
    // and gives the three bytes "a?b".
    out.resize(o);
}

// UTF-8 with U+FFFD for ill-formed sequences; ASCII, the usual case, is widened directly.
Text from_utf8(const Bytes& bytes) {
    unsigned char all = 0;
    for (const unsigned char b : bytes) all = static_cast<unsigned char>(all | b);
    // One byte of 128 or more sends the whole buffer through the full UTF-8 decoder.
    if (all >= 128) return Text::from_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    std::u16string units(bytes.size(), u'\0');
    const unsigned char* in = bytes.data();
    char16_t* o = units.data();
    for (std::size_t i = 0, n = bytes.size(); i < n; ++i) o[i] = in[i];
    return Text(std::move(units));
}

// The position is the template argument of fetch_digest(), and digest_named() pairs the two by
// number, so a reordering must be made in both places.
constexpr const char* kHashNames[] = {"SHA1", "SHA256", "SHA384", "SHA512", "MD5"};

// One fetch per digest and process: fetching is slow in OpenSSL 3.
template <std::size_t I>
const EVP_MD* fetch_digest() {
    struct Holder {
        EVP_MD* md = EVP_MD_fetch(nullptr, kHashNames[I], nullptr);
        // A throw here leaves the static uninitialised, so the next call tries the fetch again
        // instead of returning null.
        Holder() {
            if (md == nullptr) {
                // Empties the thread's OpenSSL error queue, so that this failure is not reported
                // by a later, unrelated call.
                ERR_clear_error();
                throw std::runtime_error(std::string("Cryptography: OpenSSL has no digest ") + kHashNames[I]);
            }
        }
        ~Holder() { EVP_MD_free(md); }
    };
    static const Holder holder;
    // The holder keeps ownership until the process exits; callers must not free the digest.
    return holder.md;
}

// The five names of the settings block, exactly as written there.
const EVP_MD* digest_named(std::string_view hash) {
    if (hash == kHashNames[0]) return fetch_digest<0>();
    if (hash == kHashNames[1]) return fetch_digest<1>();
    if (hash == kHashNames[2]) return fetch_digest<2>();
    if (hash == kHashNames[3]) return fetch_digest<3>();
    if (hash == kHashNames[4]) return fetch_digest<4>();
    // The name comes from settings and may hold anything, so the message shows at most 40
    // characters, with '?' for control and non-ASCII ones.
    std::string shown(hash.substr(0, 40));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    throw std::invalid_argument("unknown hash name \"" + shown + (hash.size() > 40 ? "...\"" : "\"") +
                                " (SHA1, SHA256, SHA384, SHA512 or MD5)");
}

// The first three are picked by key length and the fourth serves TripleDES; run_cipher() names
// them by index. RC2 is absent because OpensslLegacy supplies it.
constexpr const char* kCipherNames[] = {"AES-128-CBC", "AES-192-CBC", "AES-256-CBC", "DES-EDE3-CBC"};

template <std::size_t I>
const EVP_CIPHER* fetch_cipher() {
    struct Holder {
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, kCipherNames[I], nullptr);
        Holder() {
            if (cipher == nullptr) {
                ERR_clear_error();
                throw std::runtime_error(std::string("Cryptography: OpenSSL has no cipher ") + kCipherNames[I]);
            }
        }
        ~Holder() { EVP_CIPHER_free(cipher); }
    };
    // Initialised once per cipher, even when several threads arrive together, as the language
    // guarantees for local statics.
    static const Holder holder;
    return holder.cipher;
}

const char* kind_name(Cryptography::CipherKind kind) {
    switch (kind) {
        case Cryptography::CipherKind::AES: return "AES";
        case Cryptography::CipherKind::Rijndael: return "Rijndael";
        case Cryptography::CipherKind::RC2: return "RC2";
        case Cryptography::CipherKind::TripleDES: return "TripleDES";
    }
    // Reached by a number cast to the enum that matches no kind; encrypt() and decrypt() test for
    // this null before they do any work.
    return nullptr;
}

std::size_t block_size(Cryptography::CipherKind kind) {
    return kind == Cryptography::CipherKind::AES || kind == Cryptography::CipherKind::Rijndael ? 16 : 8;
}

// Two DES keys equal but for their parity bits (the low bit of each byte, which DES ignores)
// make the same key schedule.
bool same_des_key(const unsigned char* a, const unsigned char* b) {
    // The mask drops the parity bit, so 0x10 and 0x11 count as the same key byte.
    for (int i = 0; i < 8; ++i)
        if ((a[i] & 0xFE) != (b[i] & 0xFE)) return false;
    return true;
}

// The key and vector rules of each kind; the reason a key or vector is refused, or nothing.
std::optional<std::string> refusal(Cryptography::CipherKind kind, const Bytes& key, std::size_t vector_size) {
    const std::string k = std::to_string(key.size());
    const std::string v = std::to_string(vector_size);
    switch (kind) {
        case Cryptography::CipherKind::AES:
        case Cryptography::CipherKind::Rijndael:
            if (key.size() != 16 && key.size() != 24 && key.size() != 32)
                return std::string(kind_name(kind)) + " takes a key of 16, 24 or 32 bytes, not " + k;
            if (kind == Cryptography::CipherKind::AES && vector_size != 16)
                return "AES takes an initialisation vector of exactly 16 bytes, not " + v;
            // CBC reads just one block of the vector, so of 16 to 19 bytes the first 16 take
            // effect. The lower limit keeps OpenSSL from reading past the buffer, as it is given a
            // pointer and no length.
            if (kind == Cryptography::CipherKind::Rijndael && (vector_size < 16 || vector_size > 19))
                return "Rijndael takes an initialisation vector of 16 to 19 bytes, not " + v;
            return std::nullopt;
        case Cryptography::CipherKind::RC2:
            if (key.size() < 5 || key.size() > 128) return "RC2 takes a key of 5 to 128 bytes, not " + k;
            // The block is 8 bytes, so a longer vector is accepted and its first 8 bytes are used;
            // the same holds for TripleDES below.
            if (vector_size < 8) return "RC2 takes an initialisation vector of at least 8 bytes, not " + v;
            return std::nullopt;
        case Cryptography::CipherKind::TripleDES:
            if (key.size() != 16 && key.size() != 24) return "TripleDES takes a key of 16 or 24 bytes, not " + k;
            // Comes after the length test, because is_weak_tripledes_key() answers false for
            // lengths that are not TripleDES keys.
            if (Cryptography::is_weak_tripledes_key(key))
                return std::string("TripleDES refuses the key as weak (two adjacent parts are equal)");
            if (vector_size < 8) return "TripleDES takes an initialisation vector of at least 8 bytes, not " + v;
            return std::nullopt;
    }
    return std::string("unknown cipher kind");
}

// One pass of the cipher over `data`, with PKCS#7 padding. A key and vector that satisfy
// refusal() are expected. Returns false when OpenSSL refuses (bad padding, a partial block ...).
bool run_cipher(Cryptography::CipherKind kind, const Bytes& key, const Bytes& vector, const Bytes& data, bool encrypt,
                Bytes& out) {
    const EVP_CIPHER* cipher = nullptr;
    Bytes des_key;  // a two-key TripleDES key as K1 K2 K1
    WipeOnExit wipe_des_key{des_key};
    const unsigned char* key_bytes = key.data();
    switch (kind) {
        case Cryptography::CipherKind::AES:
        case Cryptography::CipherKind::Rijndael:
            // Relies on refusal() having passed: any length other than 16 or 24 would be taken for
            // a 32-byte key.
            cipher = key.size() == 16 ? fetch_cipher<0>() : key.size() == 24 ? fetch_cipher<1>() : fetch_cipher<2>();
            break;
        case Cryptography::CipherKind::RC2: cipher = OpensslLegacy::rc2_cbc(); break;
        case Cryptography::CipherKind::TripleDES:
            cipher = fetch_cipher<3>();
            if (key.size() == 16) {
                des_key.assign(key.begin(), key.end());
                // Repeats the first 8 bytes as the third part, since the OpenSSL cipher always
                // reads 24 bytes of key.
                des_key.insert(des_key.end(), key.begin(), key.begin() + 8);
                key_bytes = des_key.data();
            }
            break;
    }
    const int enc = encrypt ? 1 : 0;
    // Freeing the context also cleanses the key schedule the provider keeps in it.
    struct Context {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        ~Context() { EVP_CIPHER_CTX_free(ctx); }
    } context;
    EVP_CIPHER_CTX* ctx = context.ctx;
    if (ctx == nullptr) throw std::bad_alloc();
    if (kind == Cryptography::CipherKind::RC2) {
        // Key length and effective key bits must be in place before the key schedule is made.
        if (EVP_CipherInit_ex2(ctx, cipher, nullptr, nullptr, enc, nullptr) != 1) return false;
        // The effective strength stops at 128 bits while the length does not: a 5-byte key gives
        // 40 bits, and a 32-byte key gives 128 with all 32 bytes still fed to the key schedule.
        std::size_t key_bits = std::min<std::size_t>(128, 8 * key.size());
        std::size_t key_length = key.size();
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_CIPHER_PARAM_KEYLEN, &key_length),
                                     OSSL_PARAM_construct_size_t(OSSL_CIPHER_PARAM_RC2_KEYBITS, &key_bits),
                                     OSSL_PARAM_construct_end()};
        if (EVP_CIPHER_CTX_set_params(ctx, params) != 1) return false;
        // The null cipher keeps the one set above; only now are key and vector loaded, with the
        // parameters already in force.
        if (EVP_CipherInit_ex2(ctx, nullptr, key_bytes, vector.data(), enc, nullptr) != 1) return false;
    } else if (EVP_CipherInit_ex2(ctx, cipher, key_bytes, vector.data(), enc, nullptr) != 1) {
        return false;
    }
    const std::size_t block = block_size(kind);
    // Padding adds at most one block: with AES, 15 bytes become 16 and 16 become 32. Decryption
    // needs no more than its input, so this room covers both directions.
    out.resize(data.size() + block);
    std::size_t written = 0;
    // EVP counts in int: long inputs go through in slices.
    constexpr std::size_t kSlice = std::size_t{1} << 30;
    // Empty input skips the loop. Encrypting it still yields one block of padding from the final
    // call, whereas decrypting it fails there for want of a block.
    for (std::size_t at = 0; at < data.size(); at += kSlice) {
        const int n = static_cast<int>(std::min(kSlice, data.size() - at));
        int got = 0;
        if (EVP_CipherUpdate(ctx, out.data() + written, &got, data.data() + at, n) != 1) return false;
        written += static_cast<std::size_t>(got);
    }
    int got = 0;
    // When decrypting, this is where the padding is checked and removed, so a partial block or bad
    // padding shows up here and not in the loop.
    if (EVP_CipherFinal_ex(ctx, out.data() + written, &got) != 1) return false;
    written += static_cast<std::size_t>(got);
    out.resize(written);
    return true;
}

[[noreturn]] void fail(const char* operation, const std::string& what) {
    throw std::invalid_argument(std::string("Cryptography::") + operation + ": " + what);
}

void require(const Text& t, const char* operation, const char* what) {
    if (t.is_none()) fail(operation, std::string(what) + " is none");
}

Bytes derive(const char* operation, const Text& password, const Bytes& salt, const Settings& s) {
    require(password, operation, "the password");
    require(s.hash, operation, "the hash name");
    std::string hash;
    for (char16_t c : s.hash.view()) hash.push_back(c < 128 ? static_cast<char>(c) : '?');
    std::string utf8 = password.to_utf8();
    struct WipeString {
        std::string& s;
        ~WipeString() { wipe(s); }
    } wipe_utf8{utf8};
    const int length = s.key_size / 8;
    try {
        return Cryptography::derive_key({reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size()}, salt, hash,
                                        kIterations, length);
    } catch (const std::invalid_argument& e) {
        fail(operation, std::string(e.what()) + " (key size " + std::to_string(s.key_size) + " bits)");
    }
}

Text encrypt(const char* operation, Cryptography::CipherKind kind, const Text& value, const Text& password,
             const Settings& s) {
    require(s.vector, operation, "the initialisation vector");
    require(s.salt, operation, "the salt");
    require(value, operation, "the text to encrypt");
    if (kind_name(kind) == nullptr) fail(operation, "unknown cipher kind " + std::to_string(static_cast<int>(kind)));
    // Key material is wiped; the plain text is not, as the caller holds it anyway.
    Bytes vector, salt, data, key, out;
    WipeOnExit w1{vector}, w2{salt}, w4{key};
    to_ascii(s.vector.view(), vector);
    to_ascii(s.salt.view(), salt);
    // Characters above 127 are lost at this point and come back from decryption as '?'. Later
    // passes of a chain lose nothing, as their input is Base64.
    to_ascii(value.view(), data);
    // Assignment replaces the content of the same vector object, so the guard declared above still
    // covers the derived key.
    key = derive(operation, password, salt, s);
    if (const auto why = refusal(kind, key, vector.size())) fail(operation, *why);
    if (!run_cipher(kind, key, vector, data, true, out)) {
        ERR_clear_error();
        throw std::runtime_error(std::string("Cryptography::") + operation + ": OpenSSL refused to encrypt");
    }
    // Chained passes lengthen the text: with AES, 10 characters become 16 bytes or 24 letters, and
    // a second pass makes those 32 bytes or 44 letters.
    return Text(base64_encode_utf16(out));
}

Text decrypt(const char* operation, Cryptography::CipherKind kind, const Text& value, const Text& password,
             const Settings& s) {
    require(s.vector, operation, "the initialisation vector");
    require(s.salt, operation, "the salt");
    require(value, operation, "the cipher text");
    if (kind_name(kind) == nullptr) fail(operation, "unknown cipher kind " + std::to_string(static_cast<int>(kind)));
    Bytes vector, salt, data, key, out;
    WipeOnExit w1{vector}, w2{salt}, w4{key};
    to_ascii(s.vector.view(), vector);
    to_ascii(s.salt.view(), salt);
    try {
        // Malformed Base64 throws, unlike a failure in the cipher step below. An empty text is
        // valid and decodes to no bytes.
        base64_decode_utf16(value.view(), data);
    } catch (const std::invalid_argument& e) {
        fail(operation, std::string("the cipher text is ") + e.what());
    }
    // Outside the guarded step: an unknown hash name or an impossible key size throws here too.
    key = derive(operation, password, salt, s);
    // The guarded step: a key or vector the kind refuses, a wrong key, damaged data or bad padding
    // all give the empty text, and nothing is logged.
    if (refusal(kind, key, vector.size()) || !run_cipher(kind, key, vector, data, false, out)) {
        ERR_clear_error();
        return Text::empty_text();
    }
    return from_utf8(out);
}
}  // namespace

// Hashes password and salt into a base value, rehashes it iterations - 2 times, and then builds
// the key from numbered blocks: H(base), H("1" + base), H("2" + base) and so on. A 32-byte key
// with SHA1 takes 20 bytes from block 0 and the first 12 of block 1. The caller has to wipe the
// returned key.
std::vector<unsigned char> Cryptography::derive_key(std::span<const unsigned char> password,
                                                    std::span<const unsigned char> salt, std::string_view hash,
                                                    int iterations, int length) {
    const EVP_MD* md = digest_named(hash);
    if (length < 1) throw std::invalid_argument("the key length " + std::to_string(length) + " is below 1 byte");
    const int md_size = EVP_MD_get_size(md);
    // The limit depends on the digest: 1000 blocks are 16000 bytes with MD5 and 20000 with SHA1.
    if (length > kMaxBlocks * md_size)
        throw std::invalid_argument("the key length " + std::to_string(length) + " is more than the " +
                                    std::to_string(kMaxBlocks * md_size) + " bytes that " + std::string(hash) +
                                    " can derive");
    struct Digest {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        unsigned char base[EVP_MAX_MD_SIZE];
        unsigned char block[EVP_MAX_MD_SIZE];
        // The context's own state is cleansed when it is freed.
        ~Digest() {
            EVP_MD_CTX_free(ctx);
            OPENSSL_cleanse(base, sizeof base);
            OPENSSL_cleanse(block, sizeof block);
        }
    } d;
    if (d.ctx == nullptr) throw std::bad_alloc();
    // Digests a followed by b. Each call initialises the context afresh, so one context serves all
    // the hashes in turn.
    const auto hash_of = [&](std::span<const unsigned char> a, std::span<const unsigned char> b, unsigned char* to) {
        if (EVP_DigestInit_ex2(d.ctx, md, nullptr) != 1 || EVP_DigestUpdate(d.ctx, a.data(), a.size()) != 1 ||
            EVP_DigestUpdate(d.ctx, b.data(), b.size()) != 1 || EVP_DigestFinal_ex(d.ctx, to, nullptr) != 1) {
            ERR_clear_error();
            throw std::runtime_error("Cryptography: the digest " + std::string(hash) + " failed");
        }
    };
    const auto digest_size = static_cast<std::size_t>(md_size);
    const std::span<const unsigned char> base(d.base, digest_size);
    hash_of(password, salt, d.base);
    // An iteration count of 100 rehashes 98 times; counts of 1 and 2 both skip the loop and so
    // give the same key.
    for (int i = 1; i < iterations - 1; ++i) {
        hash_of(base, {}, d.block);
        std::copy_n(d.block, digest_size, d.base);
    }
    std::vector<unsigned char> key(static_cast<std::size_t>(length));
    std::size_t filled = 0;
    for (int k = 0; filled < key.size(); ++k) {
        // The number goes in as decimal text without leading zeros, and block 0 has no prefix at
        // all.
        const std::string prefix = k == 0 ? std::string() : std::to_string(k);
        hash_of({reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size()}, base, d.block);
        // The last block is cut to what is still needed, so a shorter key is a prefix of a longer
        // one made from the same inputs.
        const std::size_t n = std::min(digest_size, key.size() - filled);
        std::copy_n(d.block, n, key.data() + filled);
        filled += n;
    }
    return key;
}

bool Cryptography::is_weak_tripledes_key(std::span<const unsigned char> key) {
    if (key.size() != 16 && key.size() != 24) return false;
    return same_des_key(key.data(), key.data() + 8) || (key.size() == 24 && same_des_key(key.data() + 8, key.data() + 16));
}

// Uses the class's copy; Decryptx is its counterpart.
Text Cryptography::Encrypt(CipherKind kind, const Text& value, const Text& password) {
    return encrypt("Encrypt", kind, value, password, settings_from(true));
}

Text Cryptography::Encryptz(CipherKind kind, const Text& value, const Text& password) {
    return encrypt("Encryptz", kind, value, password, settings_from(false));
}

// Reads the live block, so it undoes Encryptz, and undoes Encrypt only while the block still
// equals the copy.
Text Cryptography::Decrypt(CipherKind kind, const Text& value, const Text& password) {
    return decrypt("Decrypt", kind, value, password, settings_from(false));
}

Text Cryptography::Decryptx(CipherKind kind, const Text& value, const Text& password) {
    return decrypt("Decryptx", kind, value, password, settings_from(true));
}

Cryptography::SettingsCopyState Cryptography::settings_copy_state() {
    const SettingsCopy& copy = settings_copy();
    return {copy.taken, copy.key_size, copy.hash, copy.salt, copy.vector};
}

void Cryptography::restore_settings_copy(const SettingsCopyState& state) {
    SettingsCopy& copy = settings_copy();
    copy.taken = state.taken;
    copy.key_size = state.key_size;
    copy.hash = state.hash;
    copy.salt = state.salt;
    copy.vector = state.vector;
}

// The next operation of any kind takes a new copy, so the block must hold the wanted settings by
// then. Text encrypted under the old copy needs those same values again to be read.
void Cryptography::forget_settings_copy() {
    SettingsCopy& copy = settings_copy();
    wipe(copy.salt);
    wipe(copy.vector);
    wipe(copy.hash);
    copy.key_size = 0;
    copy.taken = false;
}

}  // namespace korvex
