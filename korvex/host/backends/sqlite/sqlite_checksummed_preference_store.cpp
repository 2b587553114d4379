/*
 * Stores preferences with a check string and recomputes that string on each read, so writing and
 * reading both pass through check_string and depend on the keys held at that moment. Set the
 * private and secondary keys before the first read or write: changing them leaves the stored rows
 * as they are, and those rows then read as missing. Key material is overwritten before its buffers
 * are reused or freed.
 */
#include "korvex/host/backends/sqlite/sqlite_checksummed_preference_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "korvex/host/core/crypto_library.h"

#include <cstring>
#include <stdexcept>

#include "korvex/host/core/log.h"

namespace korvex {

namespace {

/// Overwrites the whole buffer, including bytes beyond the size left by a longer earlier value.
template <class Units>
void cleanse(Units& units) {
    if (units.capacity() == 0) return;
    // Growing to the capacity does not reallocate; it only makes the spare units part of the
    // string, so that they may be written.
    units.resize(units.capacity());
    // Unlike a plain memset, this call is not optimized away when the buffer is never read again.
    OPENSSL_cleanse(units.data(), units.size() * sizeof(units[0]));
    units.clear();
}

// Lowest byte first whatever the host's byte order: 0x01020304 appends 04 03 02 01.
void append_u32(std::string& out, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
}

/// Length-prefixed, so that no two different field lists give the same bytes.
void append_field(std::string& out, std::string_view bytes) {
    append_u32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

void append_utf16le(std::string& out, std::u16string_view units) {
    for (char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
}

/// FNV-1a: stable across runs and builds, which the choice of a secondary key must be.
std::uint32_t key_hash(std::string_view key) {
    std::uint32_t h = 2166136261u;
    for (char c : key) {
        // Without the cast, a byte above 0x7F would be sign-extended where char is signed and give
        // another hash there.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace

SqliteChecksummedPreferenceStore::SqliteChecksummedPreferenceStore(const std::string& path, Log& log)
    : db_(path, "checked_preferences", true), log_(&log) {}

SqliteChecksummedPreferenceStore::SqliteChecksummedPreferenceStore(std::shared_ptr<PreferenceConnection> connection,
                                                                   std::string_view schema, Log& log)
    : db_(std::move(connection), schema, "checked_preferences", true), log_(&log) {}

SqliteChecksummedPreferenceStore::~SqliteChecksummedPreferenceStore() {
    cleanse(private_key_);
    for (auto& k : secondary_keys_) cleanse(k);
}

void SqliteChecksummedPreferenceStore::set_private_key(const Text& key) {
    // Wiped before the assignment, which may free the old buffer for a longer key.
    cleanse(private_key_);
    private_key_.assign(key.view());
}

void SqliteChecksummedPreferenceStore::set_secondary_keys(const std::vector<Text>& keys) {
    for (auto& k : secondary_keys_) cleanse(k);
    secondary_keys_.clear();
    for (const Text& k : keys) secondary_keys_.emplace_back(k.view());
}

std::string SqliteChecksummedPreferenceStore::check_string(std::string_view key, const PreferenceValue& value) const {
    // key | kind | value | private key | secondary key: the kind and the key are inside the hash,
    // so a value moved to another key or read as another kind fails.
    std::string message;
    append_field(message, key);
    // The kind is the position in the variant, so reordering the alternatives of PreferenceValue
    // makes stored values fail their check.
    message.push_back(static_cast<char>(value.index() + 1));
    std::string canonical;
    if (const Text* text = std::get_if<Text>(&value)) {
        // The leading byte keeps a none text apart from an empty one, which has no units either.
        canonical.push_back(text->is_none() ? '\0' : '\1');
        append_utf16le(canonical, text->view());
    } else if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) {
        append_u32(canonical, static_cast<std::uint32_t>(*i));
    } else {
        std::uint32_t bits;
        const float f = std::get<float>(value);
        // The exact bits are hashed, so 0.0 and -0.0 differ; 1.0f is 0x3F800000 and appends 00 00
        // 80 3F.
        std::memcpy(&bits, &f, sizeof bits);
        append_u32(canonical, bits);
    }
    append_field(message, canonical);
    std::string secret;
    append_utf16le(secret, private_key_);
    append_field(message, secret);
    cleanse(secret);
    if (!secondary_keys_.empty()) {
        // With three secondary keys, "a" hashes to 0xE40C292C, which leaves 1, the second key. The
        // order of the list therefore matters as much as its contents.
        const auto& secondary = secondary_keys_[key_hash(key) % secondary_keys_.size()];
        message.push_back('\1');
        append_utf16le(secret, secondary);
        append_field(message, secret);
        cleanse(secret);
    } else {
        message.push_back('\0');
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool ok = EVP_Digest(message.data(), message.size(), digest, &length, EVP_md5(), nullptr) == 1;
    // Done before the result is tested, so that the throwing path wipes the message too.
    cleanse(message);
    if (!ok) throw std::runtime_error("checked preference store: MD5 is not available");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0xF]);
    }
    return hex;
}

std::optional<PreferenceValue> SqliteChecksummedPreferenceStore::read(std::string_view key) const {
    const auto row = db_.get(key);
    if (!row) return std::nullopt;
    // A row that holds no usable value takes the same path as a mismatch: a warning, then nothing.
    if (row->value && row->checksum == check_string(key, *row->value)) return row->value;
    log_->warning("checked preference \"" + std::string(key) + "\" failed its check and reads as missing");
    return std::nullopt;
}

}  // namespace korvex
