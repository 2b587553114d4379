// The plain and the checksummed preference stores over real SQLite files in a temporary folder.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>

#include "korvex/host/backends/sqlite/sqlite_checksummed_preference_store.h"
#include "korvex/host/backends/sqlite/sqlite_preference_store.h"
#include "korvex/host/core/log.h"
#include "common/as_unprivileged.h"

namespace korvex {
namespace {

// Tests two preference stores by writing through one set of store objects, closing them or killing
// a forked child that holds them, and reading back through new objects what reached the SQLite
// files. A fixture gives each test its own temporary folder and a log whose captured lines are
// counted, so a checksum mismatch shows up as a warning as well as an absent value. Checked values
// verify only under the keys they were written with, so keys are set right after opening and
// before any read. Kill tests fork before the test opens a file of its own, let the child die by
// SIGKILL, and leave the assertions to the parent.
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
    ~PreferenceStoreTest() override {
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                         ec);
        std::filesystem::remove_all(dir_, ec);
    }

    std::string file(const char* name = "prefs.db") const { return (dir_ / name).string(); }

    /// Both stores over `file()` and `file()`.checked, with the checked store's keys set.
    PreferenceStores pair() {
        PreferenceStores stores = open_preference_stores(file(), log_);
        // These are the same keys that checked() uses by default. Each call must set the same
        // ones, or values saved by an earlier pair would fail their check and read as missing.
        stores.checked->set_private_key(u"primary");
        stores.checked->set_secondary_keys({u"s1", u"s2", u"s3"});
        return stores;
    }

    /// The names in the test's folder.
    std::set<std::string> names() const {
        // Every entry directly in the folder is listed, including journals and -wal files, so
        // comparing this set with the expected names also proves that no side file is left.
        std::set<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) found.insert(e.path().filename().string());
        return found;
    }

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
        // Exactly one changed row is required. A WHERE clause that matched nothing would leave the
        // file intact, and the test would then be judging an untampered value.
        EXPECT_EQ(sqlite3_changes(db), 1) << sql;
        sqlite3_close(db);
    }

    // The count covers the lines captured since the test began, or since it last cleared them. A
    // forked child logs into its own copy of the memory, so its warnings never appear here.
    std::size_t warnings() const {
        std::size_t n = 0;
        for (const LogLine& l : capture_->lines) n += l.level == LogLevel::Warning;
        return n;
    }

    std::filesystem::path dir_;
    Log log_;
    // The initializer runs before the constructor body, which is why the body can already hand
    // this sink to the log.
    std::shared_ptr<CaptureSink> capture_ = std::make_shared<CaptureSink>();
};

TEST_F(PreferenceStoreTest, EveryKindRoundTripsExactlyThroughTheFileInBothStores) {
    const std::u16string unpaired = {u'a', char16_t(0xD800), u'b', char16_t(0xDFFF)};
    const std::u16string pair_and_nul = {char16_t(0xD83D), char16_t(0xDE00), u'\0', u'z'};
    const struct {
        const char* key;
        Text value;
    } texts[] = {{"plain", Text(u"h\u00e9llo")},     {"unpaired", Text(unpaired)},
                 {"pairAndNul", Text(pair_and_nul)}, {"lone", Text(std::u16string(1, char16_t(0xDC00)))},
                 {"empty", Text::empty_text()},      {"none", Text::none()}};
    const std::int32_t ints[] = {0, -1, INT32_MIN, INT32_MAX};
    const float floats[] = {3.25f,
                            -0.0f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::max()};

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

// A key holds one value of one kind. Setting another kind replaces the old value, and a getter of
// the wrong kind returns nothing instead of converting.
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
    // Only the empty key is left at this point, so the check that follows shows that remove_all
    // covers it too.
    store.remove_all();
    EXPECT_FALSE(store.has(""));
}

TEST_F(PreferenceStoreTest, SavedValuesSurviveAKilledProcessAndUnsavedOnesDoNot) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No test assertions in the child: it only writes and dies.
        try {
            PreferenceStores stores = pair();
            for (PreferenceStore* store : {stores.plain.get(), static_cast<PreferenceStore*>(stores.checked.get())}) {
                store->set_int("saved", 1);
                store->set_text("savedText", u"kept");
            }
            stores.plain->save();
            stores.checked->save();
            for (PreferenceStore* store : {stores.plain.get(), static_cast<PreferenceStore*>(stores.checked.get())}) {
                store->set_int("unsaved", 2);
                store->remove("savedText");
            }
            std::raise(SIGKILL);
        } catch (...) {}
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed before its kill";

    PreferenceStores stores = pair();
    for (PreferenceStore* store : {stores.plain.get(), static_cast<PreferenceStore*>(stores.checked.get())}) {
        EXPECT_EQ(store->get_int("saved"), 1);
        EXPECT_EQ(store->get_text("savedText"), Text(u"kept"));
        EXPECT_FALSE(store->has("unsaved"));
    }
    EXPECT_EQ(warnings(), 0u);
}

/// Kills the process at the n-th call, from arm(), by which SQLite's unix file layer changes a
/// file: a write, a truncation or a removal. Those are the points where a killed process can leave
/// a file half-way; what was written before survives the kill in the page cache.
class KillSwitch {
public:
    // Replaces the calls in the default VFS for the whole process, so it belongs in a forked
    // child. Inside this class, names such as &write mean the static wrappers below and not the
    // system functions.
    static void install() {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        hook(vfs, "write", write_, reinterpret_cast<sqlite3_syscall_ptr>(&write));
        hook(vfs, "pwrite", pwrite_, reinterpret_cast<sqlite3_syscall_ptr>(&pwrite));
        hook(vfs, "pwrite64", pwrite64_, reinterpret_cast<sqlite3_syscall_ptr>(&pwrite64));
        hook(vfs, "ftruncate", ftruncate_, reinterpret_cast<sqlite3_syscall_ptr>(&ftruncate));
        hook(vfs, "unlink", unlink_, reinterpret_cast<sqlite3_syscall_ptr>(&unlink));
    }
    static void arm(long n) { remaining_ = n; }
    static void disarm() { remaining_ = 0; }

private:
    static void hook(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr& real, sqlite3_syscall_ptr mine) {
        real = vfs->xGetSystemCall(vfs, name);
        if (real) vfs->xSetSystemCall(vfs, name, mine);
    }
    static void tick() {
        if (remaining_ > 0 && --remaining_ == 0) std::raise(SIGKILL);
    }
    template <class F, class... A>
    static auto call(sqlite3_syscall_ptr real, A... a) {
        tick();
        return reinterpret_cast<F*>(real)(a...);
    }
    static ssize_t write(int fd, const void* b, size_t n) {
        return call<ssize_t(int, const void*, size_t)>(write_, fd, b, n);
    }
    static ssize_t pwrite(int fd, const void* b, size_t n, off_t at) {
        return call<ssize_t(int, const void*, size_t, off_t)>(pwrite_, fd, b, n, at);
    }
    static ssize_t pwrite64(int fd, const void* b, size_t n, off64_t at) {
        return call<ssize_t(int, const void*, size_t, off64_t)>(pwrite64_, fd, b, n, at);
    }
    static int ftruncate(int fd, off_t size) { return call<int(int, off_t)>(ftruncate_, fd, size); }
    static int unlink(const char* path) { return call<int(const char*)>(unlink_, path); }

    // One counter serves every connection in the process, so changes to the plain file, the
    // checked file and their journals are counted in one sequence.
    static inline long remaining_ = 0;
    static inline sqlite3_syscall_ptr write_, pwrite_, pwrite64_, ftruncate_, unlink_;
};

TEST_F(PreferenceStoreTest, AKilledSaveKeepsBothStoresAtTheSameSave) {
    // The k-th file change of a save kills the process, for every k until the save completes: the
    // two stores then hold the same save, the one before or this one, never one of each.
    std::set<int> outcomes;
    bool completed = false;
    for (long k = 1; !completed && k < 1000; ++k) {
        SCOPED_TRACE("killed at file change " + std::to_string(k));
        for (const std::string& name : names()) std::filesystem::remove(dir_ / name);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            try {
                KillSwitch::install();
                PreferenceStores stores = pair();
                for (int round : {1, 2}) {
                    stores.plain->set_int("round", round);
                    stores.plain->set_text("name", round == 1 ? u"one" : u"two");
                    stores.checked->set_int("round", round);
                    stores.checked->set_float("speed", static_cast<float>(round));
                    if (round == 2) KillSwitch::arm(k);
                    // As SavePreferences does.
                    stores.plain->save();
                    stores.checked->save();
                    KillSwitch::disarm();
                }
                _exit(0);
            } catch (...) {}
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(completed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << "the child failed";

        {
            PreferenceStores stores = pair();
            const std::optional<std::int32_t> plain = stores.plain->get_int("round");
            const std::optional<std::int32_t> checked = stores.checked->get_int("round");
            ASSERT_TRUE(plain && checked);
            EXPECT_EQ(*plain, *checked);
            EXPECT_EQ(stores.plain->get_text("name"), Text(*plain == 1 ? u"one" : u"two"));
            EXPECT_EQ(stores.checked->get_float("speed"), static_cast<float>(*checked));
            if (completed) {
                EXPECT_EQ(*plain, 2);
            }
            outcomes.insert(*plain);
            stores.plain->set_int("next", 1);
            stores.checked->set_int("next", 1);
            stores.plain->save();
        }
        // After the next save no journal is left. A kill before the journals were synced may leave
        // the super-journal, which nothing refers to any more.
        std::set<std::string> left = names();
        std::erase_if(left, [](const std::string& name) { return name.rfind("prefs.db-mj", 0) == 0; });
        EXPECT_EQ(left, (std::set<std::string>{"prefs.db", "prefs.db.checked"}));
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(outcomes, (std::set<int>{1, 2})) << "the kills fell only on one side of the commit";
    EXPECT_EQ(warnings(), 0u);
}

/// Runs SQL on a file through a connection of the test's own; false with the message on failure.
bool run_sql(const std::string& path, const std::string& sql, std::string* error = nullptr) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    char* message = nullptr;
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    // The text must be copied before the message is freed and the connection closed. If opening
    // failed there is no message from exec, and the connection's own error text is used.
    if (error) *error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    // sqlite3_open normally hands out a handle even when it fails, so the close is needed on both
    // paths.
    sqlite3_close(db);
    return ok;
}

// Asks a new connection for the mode. WAL is recorded in the file itself, so a file still in that
// layout answers "wal", while others report the default, "delete". The result stays empty if no
// row comes back.
std::string journal_mode(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string mode;
    sqlite3_exec(
        db, "PRAGMA journal_mode",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &mode, nullptr);
    sqlite3_close(db);
    return mode;
}

TEST_F(PreferenceStoreTest, FilesOfTheWalLayoutOpenWithTheirCommittedValues) {
    // Files of the earlier layout, in WAL mode, left by a killed process: their last commits are
    // only in the -wal files.
    const std::string check = SqliteChecksummedPreferenceStore(":memory:", log_).check_string("coins", 8);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        sqlite3 *plain = nullptr, *checked = nullptr;
        bool ok = sqlite3_open(file().c_str(), &plain) == SQLITE_OK &&
                  sqlite3_open(file("prefs.db.checked").c_str(), &checked) == SQLITE_OK;
        const std::string sql[2] = {
            "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
            "CREATE TABLE preferences (key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value);"
            "INSERT INTO preferences VALUES ('runs', 2, 7)",
            "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
            "CREATE TABLE checked_preferences (key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value,"
            " checksum TEXT NOT NULL);"
            "INSERT INTO checked_preferences VALUES ('coins', 2, 8, '" +
                check + "')"};
        ok = ok && sqlite3_exec(plain, sql[0].c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
             sqlite3_exec(checked, sql[1].c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok) std::raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed before its kill";
    ASSERT_TRUE(names().count("prefs.db-wal") && names().count("prefs.db.checked-wal"));

    {
        PreferenceStores stores = open_preference_stores(file(), log_);
        EXPECT_EQ(stores.plain->get_int("runs"), 7);
        EXPECT_EQ(stores.checked->get_int("coins"), 8);
        stores.checked->set_int("coins", 9);
        stores.plain->save();
    }
    EXPECT_EQ(warnings(), 0u);
    EXPECT_EQ(names(), (std::set<std::string>{"prefs.db", "prefs.db.checked"}));
    EXPECT_EQ(journal_mode(file()), "delete");
    EXPECT_EQ(journal_mode(file("prefs.db.checked")), "delete");
    EXPECT_EQ(open_preference_stores(file(), log_).checked->get_int("coins"), 9);
}

using test::as_unprivileged;

TEST_F(PreferenceStoreTest, FilesThatCannotBeWrittenAreRefusedAtOpenAndLeaveNothingBehind) {
    namespace fs = std::filesystem;
    const auto everyone = fs::perms::all;
    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto read_exec = read_only | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(dir_, read_exec | fs::perms::owner_write);  // the unprivileged user may enter
    const struct {
        const char* folder;
        const char* refused;  // the file the message names
        fs::perms folder_perms;
        fs::perms plain_perms;    // of folder/prefs.db
        fs::perms checked_perms;  // of folder/prefs.db.checked
        bool wal_layout;          // prefs.db is of the earlier WAL layout
        const char* reason;
    } cases[] = {
        {"plainReadOnly", "prefs.db", everyone, read_only, everyone, false, "cannot write the file: Permission denied"},
        {"walReadOnly", "prefs.db", everyone, read_only, everyone, true, "cannot write the file: Permission denied"},
        {"checkedReadOnly", "prefs.db.checked", everyone, everyone, read_only, false,
         "cannot write the file: Permission denied"},
        {"folderReadOnly", "prefs.db", read_exec, everyone, everyone, false, "cannot write its folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = dir_ / c.folder;
        fs::create_directory(folder);
        const std::string path = (folder / "prefs.db").string();
        { open_preference_stores(path, log_).plain->set_int("k", 1); }
        if (c.wal_layout) {
            ASSERT_TRUE(run_sql(path, "PRAGMA journal_mode=WAL"));
        }
        fs::permissions(folder / "prefs.db", c.plain_perms);
        fs::permissions(folder / "prefs.db.checked", c.checked_perms);
        fs::permissions(folder, c.folder_perms);
        std::set<std::string> before;
        for (const auto& e : fs::directory_iterator(folder)) before.insert(e.path().filename().string());

        const std::string report = as_unprivileged([&]() -> std::string {
            try {
                PreferenceStores stores = open_preference_stores(path, log_);
                return "opened";
            } catch (const std::runtime_error& e) {
                return e.what();
            }
        });
        EXPECT_NE(report.find("preference store \"" + (folder / c.refused).string() + "\""), std::string::npos) << report;
        EXPECT_NE(report.find(c.reason), std::string::npos) << report;
        std::set<std::string> after;
        for (const auto& e : fs::directory_iterator(folder)) after.insert(e.path().filename().string());
        EXPECT_EQ(after, before);
    }
}

TEST_F(PreferenceStoreTest, ACleanCloseKeepsUnsavedChanges) {
    // The temporary store is destroyed at the end of this statement, so the value reaches the file
    // through closing alone, with no save.
    SqlitePreferenceStore(file("alone.db")).set_int("k", 5);
    EXPECT_EQ(SqlitePreferenceStore(file("alone.db")).get_int("k"), 5);

    // A pair commits when its last store closes, whichever closes first.
    {
        PreferenceStores stores = pair();
        stores.plain->set_int("k", 6);
        stores.checked->set_int("k", 7);
        // Closing one store must not end the shared work: the checked store still accepts a write
        // afterwards, and that write must be kept as well.
        stores.plain.reset();
        stores.checked->set_int("late", 8);
    }
    PreferenceStores stores = pair();
    EXPECT_EQ(stores.plain->get_int("k"), 6);
    EXPECT_EQ(stores.checked->get_int("k"), 7);
    EXPECT_EQ(stores.checked->get_int("late"), 8);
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
    // In a pair, the message names the file at fault.
    std::ofstream(file("prefs.db.checked"))
        << "these bytes are not an SQLite file, but they are long enough to have a header";
    try {
        open_preference_stores(file(), log_);
        ADD_FAILURE() << "the pair opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + file("prefs.db.checked") + "\": cannot"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
    }
}

TEST_F(PreferenceStoreTest, ATamperedCheckedValueReadsAsMissingWithOneWarningNamingTheKey) {
    // Each row breaks one thing that the check covers. In the move, the row of "bonus" with its
    // value 20 and its own valid checksum is renamed to "score", so only the key no longer fits.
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
            // Shows that the value verifies before the change, so the later miss can be put down
            // to the tampering.
            EXPECT_EQ(store->get_int("score"), 10);
        }
        if (c.sql.empty()) {
            auto store = checked(u"another", secondary);
            EXPECT_FALSE(store->get_int("score"));
        } else {
            for (const std::string& sql : c.sql) tamper(sql);
            auto store = checked(u"primary", secondary);
            EXPECT_FALSE(store->get_int("score"));
            // With the kind changed to 3, a getter of another kind must not accept the row either.
            EXPECT_FALSE(store->get_float("score"));
        }
        // Asserted rather than expected, because back() on an empty list is undefined.
        ASSERT_GE(capture_->lines.size(), 1u);
        const LogLine& line = capture_->lines.back();
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find("\"score\""), std::string::npos) << line.text;
        // The warning may name the preference but must not give away the private key, nor, in the
        // next check, the stored check string.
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
    // has() verifies the value as well, so it answers false for a row that exists but fails its
    // check, and it logs a warning of its own.
    EXPECT_EQ(warnings(), before + 2);
    EXPECT_FALSE(store->has("never"));  // a missing key is no warning
    EXPECT_EQ(warnings(), before + 2);
    store->set_text("name", u"Eve");  // writing again makes it valid
    EXPECT_EQ(store->get_text("name"), Text(u"Eve"));
}

TEST_F(PreferenceStoreTest, TheSecondaryKeysAreInTheCheck) {
    { checked()->set_int("level", 4); }
    EXPECT_EQ(checked()->get_int("level"), 4);
    // Other secondary keys, and none at all, must both fail. The good read before them adds no
    // warning, so the count below is exactly two.
    EXPECT_FALSE(checked(u"primary", {u"x1", u"x2", u"x3"})->get_int("level"));
    EXPECT_FALSE(checked(u"primary", {})->get_int("level"));
    EXPECT_EQ(warnings(), 2u);

    // The store works before any key is set, with the empty private key and no secondary key.
    SqliteChecksummedPreferenceStore fresh(":memory:", log_);
    fresh.set_float("volume", 0.5f);
    EXPECT_EQ(fresh.get_float("volume"), 0.5f);
    EXPECT_EQ(fresh.check_string("volume", 0.5f).size(), 32u);
    fresh.set_private_key(u"late");
    // A new private key takes effect at once and does not renew the checks of values already
    // written, so "volume", stored under the empty key, no longer verifies.
    EXPECT_FALSE(fresh.get_float("volume"));
}

}  // namespace
}  // namespace korvex
