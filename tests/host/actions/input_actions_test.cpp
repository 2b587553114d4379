// The actions that read the input script's state: buttons, the mouse, pause and focus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime_support.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"

namespace korvex::test {
namespace {

/// Loads a one-machine scene with `settings`, `states` and `input`, and runs it frame by frame.
class InputActionsTest : public BehaviourWorld {
protected:
    InputActionsTest() : BehaviourWorld(host_registry()) {}
    void load(const std::string& variables, const std::string& states, const std::string& input) {
        const std::string text = R"({"format": "korvex-scene", "version": 1, "settings": {"buttons": ["Fire1", "Jump"]},
          "objects": [{"name": "Pad", "machines": [{"name": "Main", "events": ["YES", "NO", "GO"],
            "variables": )" + variables +
                                 R"(, "states": )" + states + R"(}]}], "input": )" + input + "}";
        const LoadResult loaded = load_text(text, "input.json");
        ASSERT_TRUE(loaded.ok()) << first_error(loaded);
        machine_ = world_->machines().front();
    }
    /// The state after each of `frames` frames.
    std::vector<std::string> states(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            world_->step();
            out.push_back(machine_->active_state()->name());
        }
        return out;
    }
    StateMachine* machine_ = nullptr;
};

TEST_F(InputActionsTest, ReadButtonHeldPressedAndReleasedAsBoolAndEvent) {
    // Fire1 goes down in frame 1 and up in frame 3.
    const std::string input = R"([{"frame": 1, "press": "Fire1"}, {"frame": 3, "release": "Fire1"}])";
    struct Case {
        const char* check;
        std::vector<bool> results;
    };
    const Case cases[] = {
        {"held", {false, true, true, false, false}},
        {"pressed", {false, true, false, false, false}},
        {"released", {false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        world_->scene().unload_all();
        load(R"([{"name": "down", "type": "bool"}, {"name": "count", "type": "int"}])",
             R"([{"name": "Read", "actions": [{"class": "ReadButton", "params": {"buttonName": "Fire1", "check": ")" +
                 std::string(c.check) + R"(", "storeResult": {"var": "down"}, "everyFrame": true}}]}])",
             input);
        std::vector<bool> got;
        for (int i = 0; i < 5; ++i) {
            world_->step();
            got.push_back(machine_->find_variable("down")->get<bool>());
        }
        EXPECT_EQ(got, c.results);
    }
    // As an event: the first frame in which Fire1 is pressed leaves the state.
    world_->scene().unload_all();
    load("[]",
         R"([{"name": "Read", "actions": [{"class": "ReadButton", "params": {"buttonName": "Fire1", "check": "pressed",
              "trueEvent": "YES", "everyFrame": true}}], "transitions": [{"event": "YES", "to": "Fired"}]},
             {"name": "Fired"}])",
         R"([{"frame": 2, "press": "Fire1"}])");
    EXPECT_EQ(states(4), (std::vector<std::string>{"Read", "Read", "Fired", "Fired"}));
}

TEST_F(InputActionsTest, UndeclaredButtonNamesAreLoadErrorsWithASuggestion) {
    Diagnostics errors = validate_scene_text(R"({"format": "korvex-scene", "version": 1, "settings": {"buttons": ["Fire1"]},
      "objects": [{"name": "Pad", "machines": [{"name": "Main", "variables": [{"name": "b", "type": "text", "value": "Nope"}],
        "states": [{"name": "S", "actions": [{"class": "ReadButton", "params": {"buttonName": "Fier1"}},
                                             {"class": "ReadButton", "params": {"buttonName": {"var": "b"}}}]}]}]}]})",
                                             "input.json", host_registry());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].to_string(),
              "input.json:3: /objects/0/machines/0/states/0/actions/0/params/buttonName: undeclared button \"Fier1\"; did "
              "you mean \"Fire1\"? (declare it in the settings' \"buttons\")");
    // A name from a variable is checked when it is read, once per entry into the state.
    load(
        R"([{"name": "b", "type": "text", "value": "Nope"}])",
        R"([{"name": "S", "actions": [{"class": "ReadButton", "params": {"buttonName": {"var": "b"}, "everyFrame": true}}]}])",
        "[]");
    states(3);
    ASSERT_EQ(log_->lines.size(), 1u);
    EXPECT_EQ(log_->lines[0].text,
              "[Pad.Main] S / ReadButton: undeclared button \"Nope\" (declare it in the settings' \"buttons\")");
}

TEST_F(InputActionsTest, MousePositionAndApplicationChanges) {
    // GO has a different meaning in each state: Watch sends it on a pause, Paused on a resume.
    // Paused does not store the pause flag, so "paused" changes only while Watch is active.
    load(R"([{"name": "at", "type": "vector"}, {"name": "x", "type": "float"}, {"name": "y", "type": "float"},
            {"name": "paused", "type": "bool"}, {"name": "focused", "type": "bool"}])",
         R"([{"name": "Watch", "actions": [
               {"class": "GetMousePosition", "params": {"storeVector": {"var": "at"}, "storeX": {"var": "x"},
                "storeY": {"var": "y"}, "everyFrame": true}},
               {"class": "WatchApplication", "params": {"pauseEvent": "GO", "storePaused": {"var": "paused"},
                "storeFocused": {"var": "focused"}}}],
             "transitions": [{"event": "GO", "to": "Paused"}]},
            {"name": "Paused", "actions": [{"class": "WatchApplication", "params": {"resumeEvent": "GO",
               "focusLostEvent": "NO", "storeFocused": {"var": "focused"}}}],
             "transitions": [{"event": "GO", "to": "Watch"}, {"event": "NO", "to": "Watch"}]}])",
         R"([{"frame": 1, "mouse": [120, 80]}, {"frame": 2, "pause": true}, {"frame": 4, "focus": false},
            {"frame": 5, "pause": false}])");
    EXPECT_EQ(states(2), (std::vector<std::string>{"Watch", "Watch"}));
    EXPECT_EQ(machine_->find_variable("at")->get<Vector3>(), Vector3(120, 80, 0));
    EXPECT_EQ(machine_->find_variable("x")->get<float>(), 120.0f);
    EXPECT_EQ(machine_->find_variable("y")->get<float>(), 80.0f);
    // The script has not touched focus by frame 1, so this is the state the application starts in.
    EXPECT_TRUE(machine_->find_variable("focused")->get<bool>());
    // Paused in frame 2; focus lost in frame 4 sends NO back to Watch, which stores the state it finds.
    EXPECT_EQ(states(3), (std::vector<std::string>{"Paused", "Paused", "Watch"}));
    // The pause lasts from frame 2 to 5, so Watch finds it already there when entered again in
    // frame 4. It stores the flag but does not send GO, or the third entry above would be
    // "Paused".
    EXPECT_TRUE(machine_->find_variable("paused")->get<bool>());
    EXPECT_FALSE(machine_->find_variable("focused")->get<bool>());
    // Resumed in frame 5: a change from what Watch found on entry, but Watch only sends pauseEvent.
    EXPECT_EQ(states(1), (std::vector<std::string>{"Watch"}));
    // The stored flag follows the resume even though no event is sent for it.
    EXPECT_FALSE(machine_->find_variable("paused")->get<bool>());
}

}  // namespace
}  // namespace korvex::test
