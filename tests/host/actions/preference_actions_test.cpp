// The preference actions in scenes: one world saves, a second one on the same files loads.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "korvex/host/backends/sqlite/sqlite_preference_store.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

std::string scene(const std::string& variables, const std::string& actions, const std::string& transitions) {
    return R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Game", "machines": [{"name": "M",
      "variables": [)" +
           variables + R"(], "events": ["GONE", "STILL"],
      "states": [{"name": "Run", "actions": [)" +
           actions + R"(], "transitions": [)" + transitions + R"(]},
                 {"name": "Done"}]}]}]})";
}

class PreferenceActionsTest : public testing::Test {
protected:
    // mkdtemp overwrites the X's in place, which is why the pattern is a writable string. Each
    // test gets its own folder, so no saved value leaks into another. On failure the constructor
    // throws, and the destructor, with its remove_all, does not run.
    PreferenceActionsTest() {
        register_host(registry_);
        std::string pattern = (std::filesystem::temp_directory_path() / "korvex-pref-actions-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
    }
    ~PreferenceActionsTest() override { std::filesystem::remove_all(dir_); }

    /// A world on the test's files that has run `json` for one frame.
    std::unique_ptr<World> run(const std::string& json) {
        auto world = std::make_unique<World>(registry_);
        world->log().add_sink(log_);
        // One path opens two stores: the plain one and the checked one, whose file is the same
        // name with ".checked" added.
        PreferenceStores stores = open_preference_stores((dir_ / "prefs.db").string(), world->log());
        world->set_preferences(std::move(stores.plain));
        world->set_checked_preferences(std::move(stores.checked));
        // Every world gets the same keys, since a later one must accept the checked values an
        // earlier one saved. They are set before the step, in which the actions use the store.
        world->checked_preferences().set_private_key(u"private");
        world->checked_preferences().set_secondary_keys({u"a", u"b"});
        const LoadResult loaded = load_scene_text(json, "prefs.json", *world);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.errors.front().to_string());
        world->step();
        return world;
    }
    // This reference and the one from var point into the world, so the caller must keep the
    // pointer returned by run.
    static StateMachine& machine(World& world) { return *world.machines().front(); }
    // The scene must declare the name: the lookup result is dereferenced unchecked.
    static const Variable& var(World& world, const char* name) { return *machine(world).find_variable(name); }

    Registry registry_;
    std::filesystem::path dir_;
    // Shared by all worlds of a test, so lines from successive runs add up until a test clears
    // them.
    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
};

TEST_F(PreferenceActionsTest, ASceneSavesAndAnotherLoads) {
    // The returned world is not kept, so it is destroyed at the end of this statement, before the
    // next one opens the same files.
    run(scene("", R"(
        {"class": "SetPreference", "params": {"key": "name", "textValue": "Ada"}},
        {"class": "SetPreference", "params": {"key": "score", "intValue": 42}},
        {"class": "SetPreference", "params": {"key": "volume", "floatValue": 0.75}},
        {"class": "SetPreference", "params": {"key": "level", "store": "checked", "intValue": 7}},
        {"class": "SavePreferences"})",
              R"({"event": "FINISHED", "to": "Done"})"));

    // levelInPlain starts as true and levelInChecked as false, the opposite of what is expected,
    // so both checks fail if HasPreference writes nothing.
    auto world = run(scene(R"(
        {"name": "name", "type": "text"}, {"name": "score", "type": "int"}, {"name": "volume", "type": "float"},
        {"name": "level", "type": "int"}, {"name": "fallback", "type": "int"},
        {"name": "levelInPlain", "type": "bool", "value": true}, {"name": "levelInChecked", "type": "bool"})",
                           R"(
        {"class": "GetPreference", "params": {"key": "name", "textResult": {"var": "name"}}},
        {"class": "GetPreference", "params": {"key": "score", "intResult": {"var": "score"}}},
        {"class": "GetPreference", "params": {"key": "volume", "floatResult": {"var": "volume"}}},
        {"class": "GetPreference", "params": {"key": "level", "store": "checked", "intResult": {"var": "level"}}},
        {"class": "GetPreference", "params": {"key": "name", "intResult": {"var": "fallback"}, "intDefault": -1}},
        {"class": "HasPreference", "params": {"key": "level", "hasResult": {"var": "levelInPlain"}}},
        {"class": "HasPreference", "params": {"key": "level", "store": "checked", "hasResult": {"var": "levelInChecked"}}},
        {"class": "DeletePreference", "params": {"key": "score"}},
        {"class": "HasPreference", "params": {"key": "score", "trueEvent": "STILL", "falseEvent": "GONE"}})",
                           R"({"event": "GONE", "to": "Done"})"));
    // Done is reached through GONE only, so the delete has taken effect for the HasPreference that
    // follows it in the same frame.
    EXPECT_EQ(machine(*world).active_state()->name(), "Done");
    EXPECT_EQ(var(*world, "name").get<Text>(), Text(u"Ada"));
    // Still 42, because the value was read before the delete further down the list.
    EXPECT_EQ(var(*world, "score").get<int>(), 42);
    EXPECT_EQ(var(*world, "volume").get<float>(), 0.75f);
    EXPECT_EQ(var(*world, "level").get<int>(), 7);
    EXPECT_EQ(var(*world, "fallback").get<int>(), -1);  // "name" holds text, not an int
    // The stores do not share keys: "level" was saved in the checked one only.
    EXPECT_FALSE(var(*world, "levelInPlain").get<bool>());
    EXPECT_TRUE(var(*world, "levelInChecked").get<bool>());
    // Covers both worlds, and shows that reading text as an int falls back to the default without
    // a log line. The message calls front() only if the check fails, when there is a line to show.
    EXPECT_EQ(log_->lines.size(), 0u) << log_->lines.front().text;
}

TEST_F(PreferenceActionsTest, ATamperedCheckedValueIsMissingToTheScene) {
    run(scene("", R"({"class": "SetPreference", "params": {"key": "coins", "store": "checked", "intValue": 5}},
                     {"class": "SavePreferences"})",
              ""));
    sqlite3* db = nullptr;
    // sqlite3_open creates a file that does not exist, so it is the UPDATE succeeding that proves
    // the table is there.
    ASSERT_EQ(sqlite3_open((dir_ / "prefs.db.checked").c_str(), &db), SQLITE_OK);
    // No WHERE is needed, as "coins" is the only value saved. Just the value column changes, from
    // 5 to 5000.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE checked_preferences SET value = 5000", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // The variable starts at 3, which differs from both the saved 5 and the altered 5000, so the
    // result tells which of them, if either, got through.
    auto world = run(scene(R"({"name": "coins", "type": "int", "value": 3})",
                           R"({"class": "GetPreference", "params": {"key": "coins", "store": "checked",
                               "intResult": {"var": "coins"}, "missingEvent": "GONE"}})",
                           R"({"event": "GONE", "to": "Done"})"));
    EXPECT_EQ(machine(*world).active_state()->name(), "Done");
    EXPECT_EQ(var(*world, "coins").get<int>(), 3);  // no default given: unchanged
    EXPECT_TRUE(log_->contains(LogLevel::Warning, "\"coins\""));
}

TEST_F(PreferenceActionsTest, WrongParameterCombinationsAreErrorLines) {
    // Each message is only a part of the expected line. The cases are two values, no value, no
    // result variable, and a key read from a text variable that was given no value.
    const struct {
        const char* action;
        const char* message;
    } cases[] = {
        {R"({"class": "SetPreference", "params": {"key": "k", "intValue": 1, "floatValue": 2}})",
         "exactly one of textValue, intValue and floatValue"},
        {R"({"class": "SetPreference", "params": {"key": "k"}})", "exactly one of textValue"},
        {R"({"class": "GetPreference", "params": {"key": "k"}})", "exactly one of textResult"},
        {R"({"class": "HasPreference", "params": {"key": {"var": "noKey"}}})", "key is none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Without this, an error from an earlier case could satisfy the check for this one.
        log_->lines.clear();
        auto world = run(scene(R"({"name": "noKey", "type": "text"})", c.action, R"({"event": "FINISHED", "to": "Done"})"));
        EXPECT_TRUE(log_->contains(LogLevel::Error, c.message));
        // A wrong action still finishes, so FINISHED is sent and the scene moves on instead of
        // staying in Run.
        EXPECT_EQ(machine(*world).active_state()->name(), "Done");
        // Matters most for the first case: neither of the two values given may be stored.
        EXPECT_FALSE(world->preferences().has("k"));
    }
}

}  // namespace
}  // namespace korvex
