#include "korvex/host/backends/sqlite/preference_database.h"

#include <sqlite3.h>

#include "korvex/host/backends/sqlite/sqlite_library.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace korvex {

namespace {

// These numbers are stored in files and must stay equal to the PreferenceValue index + 1 that
// put() writes. Reordering the variant would make existing rows read as the wrong kind.
constexpr int kKindText = 1;
constexpr int kKindInt = 2;
constexpr int kKindFloat = 3;

/// True when every surrogate is part of a pair, so that UTF-8 keeps the text exactly.
bool well_formed(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A high surrogate must be followed by a low one, and the pair is skipped together: D83D
        // DE00 passes, while D83D or DE00 alone fails.
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Low byte first whatever the host's byte order: the unit D83D becomes 3D D8, which column_value
// puts together again.
std::vector<unsigned char> utf16le_bytes(std::u16string_view units) {
    std::vector<unsigned char> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    return bytes;
}

// SQLite's bind calls take an int length, and a negative one has another meaning for text, so a
// larger size throws instead of wrapping.
int checked_size(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("a preference key or value is too long");
    return static_cast<int>(size);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a caller may pass a temporary,
// as bind_value does with to_utf8().
void bind_text(sqlite3_stmt* s, int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty key is still a key.
    sqlite3_bind_text(s, index, text.empty() ? "" : text.data(), checked_size(text.size()), SQLITE_TRANSIENT);
}

void bind_blob(sqlite3_stmt* s, int index, const void* data, std::size_t size) {
    // A null pointer would bind NULL rather than an empty blob.
    static const unsigned char kNoBytes = 0;
    sqlite3_bind_blob(s, index, size ? data : &kNoBytes, checked_size(size), SQLITE_TRANSIENT);
}

/// Binds a value the way docs/preferences.md lays it out: well-formed text as TEXT, other text as a
/// BLOB of UTF-16LE, none as NULL; ints as INTEGER; floats as REAL, NaN as its 4 bytes (SQLite
/// would store a NaN REAL as NULL).
void bind_value(sqlite3_stmt* s, int index, const PreferenceValue& value) {
    if (const Text* text = std::get_if<Text>(&value)) {
        if (text->is_none()) {
            sqlite3_bind_null(s, index);
        } else if (well_formed(text->view())) {
            bind_text(s, index, text->to_utf8());
        } else {
            const std::vector<unsigned char> bytes = utf16le_bytes(text->view());
            bind_blob(s, index, bytes.data(), bytes.size());
        }
    } else if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int64(s, index, *i);
    } else {
        const float f = std::get<float>(value);
        if (std::isnan(f)) {
            unsigned char bytes[4];
            std::uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            // Low byte first, from the raw bits, so sign and payload survive: 7FC00001 is stored
            // as 01 00 C0 7F.
            for (int b = 0; b < 4; ++b) bytes[b] = static_cast<unsigned char>(bits >> (8 * b));
            bind_blob(s, index, bytes, sizeof bytes);
        } else {
            sqlite3_bind_double(s, index, static_cast<double>(f));
        }
    }
}

std::optional<PreferenceValue> column_value(sqlite3_stmt* s, int kind, int index) {
    const int type = sqlite3_column_type(s, index);
    const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(s, index));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, index));
    switch (kind) {
        case kKindText:
            if (type == SQLITE_NULL) return PreferenceValue(Text::none());
            if (type == SQLITE_TEXT) {
                const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
                return PreferenceValue(Text(utf8_to_utf16(std::string_view(utf8, size))));
            }
            if (type == SQLITE_BLOB && size % 2 == 0) {
                std::u16string units(size / 2, u'\0');
                for (std::size_t i = 0; i < units.size(); ++i)
                    units[i] = static_cast<char16_t>(blob[2 * i] | (blob[2 * i + 1] << 8));
                return PreferenceValue(Text(std::move(units)));
            }
            return std::nullopt;
        case kKindInt: {
            if (type != SQLITE_INTEGER) return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(s, index);
            if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
            return PreferenceValue(static_cast<std::int32_t>(v));
        }
        case kKindFloat:
            if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
                return PreferenceValue(static_cast<float>(sqlite3_column_double(s, index)));
            if (type == SQLITE_BLOB && size == 4) {
                std::uint32_t bits = 0;
                for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(blob[b]) << (8 * b);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return PreferenceValue(f);
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace

PreferenceDatabase::PreferenceDatabase(const std::string& path, std::string_view table, bool with_checksum)
    : PreferenceDatabase(std::make_shared<PreferenceConnection>(path), "main", table, with_checksum) {}

PreferenceDatabase::PreferenceDatabase(std::shared_ptr<PreferenceConnection> connection, std::string_view schema,
                                       std::string_view table, bool with_checksum)
    : connection_(std::move(connection)), schema_(schema), db_(connection_->handle()), with_checksum_(with_checksum) {
    try {
        const std::string t = schema_ + "." + std::string(table);
        const std::string create = "CREATE TABLE IF NOT EXISTS " + t +
                                   " (key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value" +
                                   (with_checksum ? ", checksum TEXT NOT NULL" : "") + ")";
        exec(create, "cannot make the table");
        upsert_ =
            prepare(with_checksum ? "INSERT OR REPLACE INTO " + t + " (key, kind, value, checksum) VALUES (?1, ?2, ?3, ?4)"
                                  : "INSERT OR REPLACE INTO " + t + " (key, kind, value) VALUES (?1, ?2, ?3)");
        select_ = prepare(with_checksum ? "SELECT kind, value, checksum FROM " + t + " WHERE key = ?1"
                                        : "SELECT kind, value FROM " + t + " WHERE key = ?1");
        exists_ = prepare("SELECT 1 FROM " + t + " WHERE key = ?1");
        delete_ = prepare("DELETE FROM " + t + " WHERE key = ?1");
        delete_all_ = prepare("DELETE FROM " + t);
    } catch (...) {
        for (sqlite3_stmt* s : {upsert_, select_, exists_, delete_, delete_all_}) sqlite3_finalize(s);
        throw;
    }
}

PreferenceDatabase::~PreferenceDatabase() {
    // Finalized before connection_ is released, which happens after this body and may close the
    // database.
    for (sqlite3_stmt* s : {upsert_, select_, exists_, delete_, delete_all_}) sqlite3_finalize(s);
}

void PreferenceDatabase::put(std::string_view key, const PreferenceValue& value, std::string_view checksum) {
    // Outside a transaction, SQLite would commit this write on its own at once.
    begin_change();
    bind_text(upsert_, 1, key);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()) + 1);
    bind_value(upsert_, 3, value);
    if (with_checksum_) bind_text(upsert_, 4, checksum);
    step_done(upsert_, "cannot write a preference");
}

std::optional<PreferenceDatabase::Row> PreferenceDatabase::get(std::string_view key) const {
    bind_text(select_, 1, key);
    const int rc = sqlite3_step(select_);
    std::optional<Row> row;
    if (rc == SQLITE_ROW) {
        row.emplace();
        // The row is returned even when its value cannot be read, so a caller can tell that from a
        // missing key. Value and checksum are copied here because SQLite's column pointers end
        // with the reset in done().
        row->value = column_value(select_, sqlite3_column_int(select_, 0), 1);
        if (with_checksum_ && sqlite3_column_type(select_, 2) == SQLITE_TEXT)
            row->checksum.assign(reinterpret_cast<const char*>(sqlite3_column_text(select_, 2)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(select_, 2)));
    }
    done(select_, rc, "cannot read a preference");
    return row;
}

bool PreferenceDatabase::has(std::string_view key) const {
    bind_text(exists_, 1, key);
    const int rc = sqlite3_step(exists_);
    done(exists_, rc, "cannot read a preference");
    // The key is unique, so one step settles it: a row means present, SQLITE_DONE means missing.
    return rc == SQLITE_ROW;
}

void PreferenceDatabase::remove(std::string_view key) {
    begin_change();
    bind_text(delete_, 1, key);
    // Deleting a missing key changes no rows and still ends in SQLITE_DONE, so it is no error.
    step_done(delete_, "cannot delete a preference");
}

void PreferenceDatabase::remove_all() {
    begin_change();
    step_done(delete_all_, "cannot delete the preferences");
}

sqlite3_stmt* PreferenceDatabase::prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so one that lacks an expected
    // column fails here.
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        fail("not a preference store");
    return s;
}

void PreferenceDatabase::exec(const std::string& sql, std::string_view what) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(what);
}

void PreferenceDatabase::begin_change() { connection_->begin_change(); }

void PreferenceDatabase::step_done(sqlite3_stmt* statement, std::string_view what) {
    done(statement, sqlite3_step(statement), what);
}

void PreferenceDatabase::done(sqlite3_stmt* statement, int rc, std::string_view what) const {
    // The message first: resetting the statement may replace it.
    const std::string message = rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    // Done before any throw, so the statement can be bound again after a failure too; SQLite
    // refuses to bind one that is still mid-run. Clearing the bindings drops the copied key and
    // value.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(what, message);
}

void PreferenceDatabase::fail(std::string_view what) const { fail(what, db_ ? sqlite3_errmsg(db_) : "out of memory"); }

void PreferenceDatabase::fail(std::string_view what, std::string_view message) const {
    // The result reads: preference store "FILE": WHAT: MESSAGE.
    PreferenceConnection::fail("store \"" + path() + "\"", what, message);
}

}  // namespace korvex
