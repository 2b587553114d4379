// The plain and the checksummed preference stores over real SQLite files in a temporary folder.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "korvex/host/backends/sqlite/sqlite_checksummed_preference_store.h"
#include "korvex/host/backends/sqlite/sqlite_preference_store.h"
#include "korvex/host/core/log.h"

namespace korvex {
namespace {

std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

class PreferenceStoreTest : public testing::Test {
protected:
    PreferenceStoreTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvex-prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        log_.add_sink(capture_);
    }
    ~PreferenceStoreTest() override { std::filesystem::remove_all(dir_); }

    std::string file(const char* name = "prefs.db") const { return (dir_ / name).string(); }

    /// The checked store at `file()` with the given keys.
    std::unique_ptr<SqliteChecksummedPreferenceStore> checked(const Text& private_key = u"primary",
                                                              const std::vector<Text>& secondary = {u"s1", u"s2", u"s3"}) {
        auto store = std::make_unique<SqliteChecksummedPreferenceStore>(file(), log_);
        store->set_private_key(private_key);
        store->set_secondary_keys(secondary);
        return store;
    }

    /// Runs SQL on the file through a connection of the test's own.
    void tamper(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
        EXPECT_EQ(sqlite3_changes(db), 1) << sql;
        sqlite3_close(db);
    }

    std::size_t warnings() const {
        std::size_t n = 0;
        for (const LogLine& l : capture_->lines) n += l.level == LogLevel::Warning;
        return n;
    }

    std::filesystem::path dir_;
    Log log_;
    std::shared_ptr<CaptureSink> capture_ = std::make_shared<CaptureSink>();
};

TEST_F(PreferenceStoreTest, EveryKindRoundTripsExactlyThroughTheFileInBothStores) {
    const std::u16string unpaired = {u'a', char16_t(0xD800), u'b', char16_t(0xDFFF)};
    const std::u16string pair_and_nul = {char16_t(0xD83D), char16_t(0xDE00), u'\0', u'z'};
    const struct {
        const char* key;
        Text value;
    } texts[] = {{"plain", Text(u"h\u00e9llo")}, {"unpaired", Text(unpaired)}, {"pairAndNul", Text(pair_and_nul)},
                 {"lone", Text(std::u16string(1, char16_t(0xDC00)))}, {"empty", Text::empty_text()},
                 {"none", Text::none()}};
    const std::int32_t ints[] = {0, -1, INT32_MIN, INT32_MAX};
    const float floats[] = {3.25f, -0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::max()};

    for (bool is_checked : {false, true}) {
        SCOPED_TRACE(is_checked ? "checked" : "plain");
        std::filesystem::remove(file());
        auto open = [&]() -> std::unique_ptr<PreferenceStore> {
            if (is_checked) return checked();
            return std::make_unique<SqlitePreferenceStore>(file());
        };
        {
            auto store = open();
            for (const auto& t : texts) store->set_text(t.key, t.value);
            for (std::int32_t i : ints) store->set_int("i" + std::to_string(i), i);
            for (std::size_t n = 0; n < std::size(floats); ++n) store->set_float("f" + std::to_string(n), floats[n]);
            store->save();
        }
        auto store = open();
        for (const auto& t : texts) {
            SCOPED_TRACE(t.key);
            const std::optional<Text> read = store->get_text(t.key);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->is_none(), t.value.is_none());
            EXPECT_EQ(read->view(), t.value.view());
        }
        for (std::int32_t i : ints) EXPECT_EQ(store->get_int("i" + std::to_string(i)), i);
        for (std::size_t n = 0; n < std::size(floats); ++n) {
            const std::optional<float> read = store->get_float("f" + std::to_string(n));
            ASSERT_TRUE(read.has_value()) << n;
            EXPECT_EQ(bits_of(*read), bits_of(floats[n])) << n;
        }
        EXPECT_EQ(warnings(), 0u);
    }
}

TEST_F(PreferenceStoreTest, KindsReplaceEachOtherAndAnotherKindReadsNothing) {
    SqlitePreferenceStore store(":memory:");
    store.set_int("k", 7);
    EXPECT_FALSE(store.get_text("k"));
    EXPECT_FALSE(store.get_float("k"));
    store.set_text("k", u"seven");
    EXPECT_FALSE(store.get_int("k"));
    EXPECT_EQ(store.get_text("k"), Text(u"seven"));
    EXPECT_TRUE(store.has("k"));
    EXPECT_FALSE(store.has("other"));
    EXPECT_FALSE(store.get_int("other"));

    store.set_float("", 1.5f);  // the empty key is a key
    EXPECT_EQ(store.get_float(""), 1.5f);
    store.remove("k");
    EXPECT_FALSE(store.has("k"));
    store.remove("k");  // deleting a missing key is no error
    store.remove_all();
    EXPECT_FALSE(store.has(""));
}

TEST_F(PreferenceStoreTest, SavedValuesSurviveAKilledProcessAndUnsavedOnesDoNot) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No test assertions in the child: it only writes and dies.
        try {
            SqlitePreferenceStore store(file());
            store.set_int("saved", 1);
            store.set_text("savedText", u"kept");
            store.save();
            store.set_int("unsaved", 2);
            store.remove("savedText");
            std::raise(SIGKILL);
        } catch (...) {
        }
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed before its kill";

    SqlitePreferenceStore store(file());
    EXPECT_EQ(store.get_int("saved"), 1);
    EXPECT_EQ(store.get_text("savedText"), Text(u"kept"));
    EXPECT_FALSE(store.has("unsaved"));
}

TEST_F(PreferenceStoreTest, ACleanCloseKeepsUnsavedChanges) {
    SqlitePreferenceStore(file()).set_int("k", 5);
    EXPECT_EQ(SqlitePreferenceStore(file()).get_int("k"), 5);
}

TEST_F(PreferenceStoreTest, AFileThatIsNotAStoreGivesAnErrorNamingThePath) {
    std::ofstream(file("junk.db")) << "these bytes are not an SQLite file, but they are long enough to have a header";
    const struct {
        std::string path;
        const char* message;
    } cases[] = {{file("junk.db"), "not a database"}, {file("missing/dir/prefs.db"), "unable to open"}};
    for (const auto& c : cases) {
        try {
            SqlitePreferenceStore store(c.path);
            ADD_FAILURE() << c.path << " opened";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(PreferenceStoreTest, ATamperedCheckedValueReadsAsMissingWithOneWarningNamingTheKey) {
    const struct {
        const char* what;
        std::vector<std::string> sql;  // run on the saved file; none: reopen with another private key instead
    } cases[] = {
        {"value changed", {"UPDATE checked_preferences SET value = 999 WHERE key = 'score'"}},
        {"moved to another key",
         {"DELETE FROM checked_preferences WHERE key = 'score'",
          "UPDATE checked_preferences SET key = 'score' WHERE key = 'bonus'"}},
        {"kind changed", {"UPDATE checked_preferences SET kind = 3 WHERE key = 'score'"}},
        {"check string changed",
         {"UPDATE checked_preferences SET checksum = '00000000000000000000000000000000' WHERE key = 'score'"}},
        {"private key changed", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file());
        // One secondary key, so that a moved value fails because the key itself is in the check.
        const std::vector<Text> secondary = {u"s1"};
        {
            auto store = checked(u"primary", secondary);
            store->set_int("score", 10);
            store->set_int("bonus", 20);
            store->save();
            EXPECT_EQ(store->get_int("score"), 10);
        }
        if (c.sql.empty()) {
            auto store = checked(u"another", secondary);
            EXPECT_FALSE(store->get_int("score"));
        } else {
            for (const std::string& sql : c.sql) tamper(sql);
            auto store = checked(u"primary", secondary);
            EXPECT_FALSE(store->get_int("score"));
            EXPECT_FALSE(store->get_float("score"));
        }
        ASSERT_GE(capture_->lines.size(), 1u);
        const LogLine& line = capture_->lines.back();
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find("\"score\""), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("primary"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("000000"), std::string::npos) << line.text;
        capture_->lines.clear();
    }
}

TEST_F(PreferenceStoreTest, OneFailedReadIsOneWarningAndHasSaysFalse) {
    { checked()->set_text("name", u"Ada"); }
    tamper("UPDATE checked_preferences SET value = 'Eve' WHERE key = 'name'");
    auto store = checked();
    const std::size_t before = warnings();
    EXPECT_FALSE(store->get_text("name"));
    EXPECT_EQ(warnings(), before + 1);
    EXPECT_FALSE(store->has("name"));
    EXPECT_EQ(warnings(), before + 2);
    EXPECT_FALSE(store->has("never"));  // a missing key is no warning
    EXPECT_EQ(warnings(), before + 2);
    store->set_text("name", u"Eve");  // writing again makes it valid
    EXPECT_EQ(store->get_text("name"), Text(u"Eve"));
}

TEST_F(PreferenceStoreTest, TheSecondaryKeysAreInTheCheck) {
    { checked()->set_int("level", 4); }
    EXPECT_EQ(checked()->get_int("level"), 4);
    EXPECT_FALSE(checked(u"primary", {u"x1", u"x2", u"x3"})->get_int("level"));
    EXPECT_FALSE(checked(u"primary", {})->get_int("level"));
    EXPECT_EQ(warnings(), 2u);

    // The store works before any key is set, with the empty private key and no secondary key.
    SqliteChecksummedPreferenceStore fresh(":memory:", log_);
    fresh.set_float("volume", 0.5f);
    EXPECT_EQ(fresh.get_float("volume"), 0.5f);
    EXPECT_EQ(fresh.check_string("volume", 0.5f).size(), 32u);
    fresh.set_private_key(u"late");
    EXPECT_FALSE(fresh.get_float("volume"));
}

}  // namespace
}  // namespace korvex
