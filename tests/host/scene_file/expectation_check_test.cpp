#include "korvex/host/scene_file/expectation_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

// Hero's machine sets score 3 and speed 2.5 in frame 0 (and far past the largest float, to
// infinity), enters Done (FINISHED taken, then FINISHED again, ignored, when Done's WriteLog
// finishes) and logs a warning; its child Hand sits one unit to its right; Eye carries a camera;
// Off is inactive.
std::string scene(const std::string& expect) {
    return R"({"format": "korvex-scene", "version": 1, "objects": [
  {"name": "Hero", "transform": {"position": [0, 2, 0]},
   "machines": [{"name": "Main",
     "variables": [{"name": "score", "type": "int", "value": 0}, {"name": "speed", "type": "float", "value": 0},
                   {"name": "tags", "type": "text[]", "value": ["a", "b"]}, {"name": "tint", "type": "color", "value": [1, 0, 0]}, {"name": "far", "type": "float", "value": 3e38}],
     "states": [{"name": "Start",
       "actions": [{"class": "SetIntValue", "params": {"intVariable": {"var": "score"}, "intValue": 3}},
                   {"class": "SetFloatValue", "params": {"floatVariable": {"var": "speed"}, "floatValue": 2.5}}, {"class": "AddToFloat", "params": {"floatVariable": {"var": "far"}, "amount": 3e38}}],
       "transitions": [{"event": "FINISHED", "to": "Done"}]},
      {"name": "Done", "actions": [{"class": "WriteLog", "params": {"text": "low <b>fuel</b>", "level": "warning"}}]}]}],
   "children": [{"name": "Hand", "transform": {"position": [1, 0, 0]}}]},
  {"name": "Eye", "components": [{"class": "Camera", "fields": {"fieldOfView": 50}}]},
  {"name": "Off", "active": false}, {"name": "Clock", "components": [{"class": "AnimationPlayer", "fields": {"clips": ["tick"], "lengths": [1], "wrapModes": ["loop"], "playOnStart": true}}]}],
 "expect": [)" +
           expect + "]}";
}

// The got text is compared for passing entries as well as failing ones, so it also pins how a
// value is printed: an int variable as 3, but a camera field as 50.0.
struct Case {
    const char* entry;
    bool passed;
    const char* got;
};

class ExpectationCheckTest : public ::testing::Test {
protected:
    ExpectationCheckTest() {
        register_host(registry_);  // with the engine modules' classes
    }
    /// Loads the scene with one entry, runs it for `frames` and gives the entry's result.
    ExpectationResult check(const std::string& entry, std::uint64_t frames = 3) {
        // Each call builds its own world, so no variable, event count or log line carries over
        // from one entry to the next. Only the registry is shared.
        World world(registry_);
        const LoadResult loaded = load_scene_text(scene(entry), "s.json", world);
        EXPECT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors[0].to_string());
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is
        // recorded above and a default result is returned here.
        if (!loaded.ok()) return {};
        ExpectationCheck check(world, loaded.test, "s.json");
        // The check is attached before the first step because the machine's events and its warning
        // already occur in frame 0.
        world.set_trace(&check);
        for (std::uint64_t i = 0; i < frames; ++i) {
            world.step();
            // This follows the step, so an entry for frame 0 sees the state after that frame has
            // run. That is why expecting Start in frame 0 fails with Done.
            check.frame_done();
        }
        // Only the end of the run can settle an entry whose frame was not reached: one for frame 9
        // fails here with "a run of 3 frames".
        check.run_done();
        return check.results().at(0);
    }
    Registry registry_;
};

TEST_F(ExpectationCheckTest, EachKindPassesAndFailsWithTheValueGot) {
    const Case cases[] = {
        {R"({"object": "Hero", "variable": "score", "equals": 3})", true, "3"},
        {R"({"object": "Hero", "variable": "score", "equals": 4})", false, "3"},
        {R"({"object": "Hero", "variable": "score", "near": 3.4, "tolerance": 0.5})", true, "3"},
        {R"({"object": "Hero", "variable": "speed", "equals": 2.5})", true, "2.5"},
        {R"({"object": "Hero", "variable": "speed", "near": 2.4})", false, "2.5"},     // default tolerance 0.0001
        {R"({"object": "Hero", "variable": "far", "equals": 1})", false, "Infinity"},  // JSON has no word for it
        {R"({"object": "Hero", "variable": "tags", "equals": ["a", "b"]})", true, "[\"a\",\"b\"]"},
        {R"({"object": "Hero", "variable": "tint", "equals": [1, 0, 0]})", true, "[1.0,0.0,0.0,1.0]"},  // alpha 1
        {R"({"object": "Hero", "state": "Done"})", true, "\"Done\""},
        {R"({"frame": 0, "object": "Hero", "state": "Start"})", false, "\"Done\""},
        {R"({"object": "Eye", "component": "Camera", "field": "fieldOfView", "equals": 50})", true, "50.0"},
        {R"({"object": "Off", "active": false})", true, "false"},
        // Run state that the dump shows counts as a field too.
        {R"({"object": "Clock", "component": "AnimationPlayer", "field": "playing", "equals": true})", true, "true"},
        {R"({"object": "Clock", "component": "AnimationPlayer", "field": "currentClip", "equals": "tock"})", false,
         "\"tick\""},
        {R"({"object": "Hero/Hand", "position": [1, 2, 0]})", true, "[1.0,2.0,0.0]"},
        {R"({"object": "Hand", "position": [1, 2.1, 0], "tolerance": 0.05})", false, "[1.0,2.0,0.0]"},
        {R"({"object": "Hero", "event": "FINISHED", "count": 2})", true, "2 times"},
        {R"({"event": "FINISHED", "count": 1})", false, "2 times"},
        {R"({"log": "^\\[Hero\\.Main\\] Done / WriteLog: low fuel$", "level": "warning"})", true,
         "\"[Hero.Main] Done / WriteLog: low fuel\" at frame 0"},
        {R"({"log": "fuel", "level": "error"})", false, "none"},
        {R"({"log": "fuel", "never": true})", false, "\"[Hero.Main] Done / WriteLog: low fuel\" at frame 0"},
        {R"({"frame": 9, "log": "fuel"})", false, "a run of 3 frames"},
    };
    for (const Case& c : cases) {
        const ExpectationResult r = check(c.entry);
        EXPECT_EQ(r.passed, c.passed) << c.entry << "\n" << r.message;
        EXPECT_EQ(r.got, c.got) << c.entry << "\n" << r.message;
    }
}

TEST_F(ExpectationCheckTest, AnObjectGoneByTheCheckIsAFailureNotACrash) {
    // The object named is looked up when the entry is checked: a destroyed one is reported as missing.
    World world(registry_);
    const LoadResult loaded = load_scene_text(scene(R"({"object": "Off", "active": false})"), "s.json", world);
    ASSERT_TRUE(loaded.ok());
    ExpectationCheck check(world, loaded.test, "s.json");
    // Off is inactive, hence the lookup that includes inactive objects. The destroy takes effect
    // at the end of the step below, so the object is gone when frame_done checks the entry.
    world.scene().destroy(*world.scene().find_including_inactive("Off"));
    world.step();
    check.frame_done();
    check.run_done();
    EXPECT_FALSE(check.passed());
    EXPECT_EQ(check.results()[0].message,
              "s.json:14: /expect/0: at frame 0, \"Off\" active flag: expected false, got no object \"Off\"");
}

TEST_F(ExpectationCheckTest, ADeeplyNestedValueIsOneErrorWithItsLine) {
    // Neither the line scan nor the entry reader may recurse into (or copy) what they refuse.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const Diagnostics errors = validate_scene_text(scene(R"({"object": "Off", "active": )" + deep + R"(},
  {"object": "Hero", "variable": "score", "equals": )" + deep +
                                                         "}"),
                                                   "s.json", registry_);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].to_string(),
              "s.json:14: /expect/0/active: expected the object's own active flag (a bool), got an array of 1");
    EXPECT_EQ(errors[1].to_string(), "s.json:15: /expect/1/equals: expected an int, got an array of 1");
}

TEST_F(ExpectationCheckTest, ALoadErrorElsewhereHidesNoExpectationError) {
    // The entries are checked against the objects the file declares although a value failed: the
    // misspelt state and the wrong type are reported, the good entry and Hero's name are not.
    std::string text = scene(R"({"object": "Hero", "variable": "score", "equals": 3},
  {"object": "Hero", "state": "Dnoe"},
  {"object": "Eye", "component": "Camera", "field": "fieldOfView", "equals": "wide"})");
    text.replace(text.find(R"("intValue": 3)"), 13, R"("intValue": "one")");
    World world(registry_);
    const LoadResult loaded = load_scene_text(text, "s.json", world);
    std::vector<std::string> got;
    for (const Diagnostic& d : loaded.errors) got.push_back(d.to_string());
    EXPECT_EQ(got, (std::vector<std::string>{
                       "s.json:7: /objects/0/machines/0/states/0/actions/0/params/intValue: expected an int, got a string",
                       "s.json:15: /expect/1/state: no state \"Dnoe\" in machine \"Main\"; did you mean \"Done\"?",
                       "s.json:16: /expect/2/equals: expected a float, got a string",
                   }));
    EXPECT_EQ(world.scene().object_count(), 0u);
}

TEST_F(ExpectationCheckTest, EntriesSeeOnlyTheFilesObjects) {
    // A world that holds other objects already: the entries name objects of the file alone, and
    // the file's expectations keep their lines.
    World world(registry_);
    world.scene().create("Stranger");
    const LoadResult refused = load_scene_text(scene(R"({"object": "Stranger", "active": true})"), "s.json", world);
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0].to_string(), "s.json:14: /expect/0/object: no object \"Stranger\" in the scene");
    EXPECT_EQ(world.scene().object_count(), 1u);
    const LoadResult loaded = load_scene_text(scene(R"({"object": "Off", "active": false},
  {"object": "Hero", "state": "Done"})"),
                                              "s.json", world);
    ASSERT_TRUE(loaded.ok()) << loaded.errors[0].to_string();
    ASSERT_EQ(loaded.test.expectations.size(), 2u);
    EXPECT_EQ(loaded.test.expectations[0].line, 14);
    EXPECT_EQ(loaded.test.expectations[1].line, 15);
}

TEST_F(ExpectationCheckTest, BadEntriesShareTheFilesErrorCap) {
    std::string entries;
    for (int i = 0; i < 1500; ++i) entries += std::string(i ? ",\n" : "") + R"({"object": "Nobody", "active": true})";
    const Diagnostics errors = validate_scene_text(scene(entries), "s.json", registry_);
    ASSERT_EQ(errors.size(), 1000u);
    EXPECT_EQ(errors[998].message, "no object \"Nobody\" in the scene");
    EXPECT_EQ(errors.back().message, "too many errors; stopped after 999");
}

}  // namespace
}  // namespace korvex
