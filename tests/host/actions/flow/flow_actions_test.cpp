// The time and flow actions, loaded from scene JSON and run over frames.

#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "host/actions/action_scene.h"

namespace korvex::test {
namespace {

class FlowActions : public ActionScene {
protected:
    LoadResult load_run(const std::string& action) {
        std::string transitions = R"({"event": "FINISHED", "to": "Done"})";
        std::string states = R"({"name": "Done"})";
        for (const char* s : {"Low", "Mid", "High", "Other", "Over"}) {
            std::string event = s;
            for (char& ch : event) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            transitions += R"(, {"event": ")" + event + R"(", "to": ")" + s + "\"}";
            states += R"(, {"name": ")" + std::string(s) + "\"}";
        }
        return load_objects(machine_object(
            R"({"name": "i", "type": "int", "value": 5}, {"name": "f", "type": "float", "value": 0.5},
               {"name": "b", "type": "bool"}, {"name": "n", "type": "int", "value": -1})",
            R"({"name": "Run", "actions": [)" + action + R"(], "transitions": [)" + transitions + "]}, " + states,
            R"(["LOW", "MID", "HIGH", "OTHER", "OVER"])"));
    }
    /// After each frame: the state, and the variable `watch` when given ("Run", "Run:3").
    std::vector<std::string> frames(int count, const char* watch = nullptr) {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i) {
            world_->step();
            seen.push_back(state() + (watch ? ":" + value(watch) : ""));
        }
        return seen;
    }
};

TEST_F(FlowActions, ActionsOverFrames) {
    struct Case {
        const char* name;
        std::string action;
        const char* watch;
        std::vector<std::string> expected;
    };
    // "Run" goes to "Done" on FINISHED, and to the state of each event's name.
    const std::string ranges = R"("minValues": [0, 5, 6], "maxValues": [4, 5, 9], "events": ["LOW", "MID", "HIGH"])";
    const std::vector<Case> cases = {
        {"wait 0 frames finishes at once", R"({"class": "WaitFrames", "params": {"frames": 0}})", nullptr, {"Done"}},
        {"wait 2 frames",
         R"({"class": "WaitFrames", "params": {"frames": 2, "finishEvent": "OVER"}})",
         nullptr,
         {"Run", "Run", "Over"}},
        {"count frames while the state lasts",
         R"({"class": "CountFrames", "params": {"storeResult": {"var": "n"}}})",
         "n",
         {"Run:0", "Run:1", "Run:2"}},
        {"count frames up to a limit",
         R"({"class": "CountFrames", "params": {"storeResult": {"var": "n"}, "finishAt": 2, "finishEvent": "OVER"}})",
         "n",
         {"Run:0", "Run:1", "Over:2"}},
        {"flip once", R"({"class": "FlipBool", "params": {"boolVariable": {"var": "b"}}})", "b", {"Done:true", "Done:true"}},
        {"flip every frame (enter and update in the first)",
         R"({"class": "FlipBool", "params": {"boolVariable": {"var": "b"}, "everyFrame": true}})",
         "b",
         {"Run:false", "Run:true", "Run:false"}},
        {"int switch: the range that holds the value",
         R"({"class": "IntSwitch", "params": {"intValue": {"var": "i"}, )" + ranges + "}}",
         nullptr,
         {"Mid"}},
        {"int switch: both ends are included",
         R"({"class": "IntSwitch", "params": {"intValue": 9, )" + ranges + "}}",
         nullptr,
         {"High"}},
        {"int switch: the first matching range wins",
         R"({"class": "IntSwitch", "params": {"intValue": 3, "minValues": [3, 0], "maxValues": [3, 9], "events": ["HIGH", "LOW"]}})",
         nullptr,
         {"High"}},
        {"int switch: no range",
         R"({"class": "IntSwitch", "params": {"intValue": 10, "defaultEvent": "OTHER", )" + ranges + "}}",
         nullptr,
         {"Other"}},
        {"int switch with no ranges and no default just finishes",
         R"({"class": "IntSwitch", "params": {"intValue": 1}})",
         nullptr,
         {"Done"}},
        {"float switch",
         R"({"class": "FloatSwitch", "params": {"floatValue": {"var": "f"}, )" + ranges + "}}",
         nullptr,
         {"Low"}},
        {"float switch: between ranges",
         R"({"class": "FloatSwitch", "params": {"floatValue": 4.5, "defaultEvent": "OTHER", )" + ranges + "}}",
         nullptr,
         {"Other"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult loaded = load_run(c.action);
        ASSERT_TRUE(loaded.ok()) << first_error(loaded);
        EXPECT_EQ(frames(static_cast<int>(c.expected.size()), c.watch), c.expected);
    }
}

TEST_F(FlowActions, AFloatSwitchPutsNaNInNoRange) {
    ASSERT_TRUE(load_run(R"({"class": "FloatSwitch", "params": {"floatValue": {"var": "f"}, "minValues": [-1e30],
        "maxValues": [1e30], "events": ["LOW"], "defaultEvent": "OTHER"}})")
                    .ok());
    m().find_variable("f")->set_value(std::numeric_limits<float>::quiet_NaN());
    world_->step();
    EXPECT_EQ(state(), "Other");
}

TEST_F(FlowActions, TheLoaderRefusesRangesThatCannotWork) {
    struct Case {
        const char* params;
        const char* error;
    } cases[] = {
        {R"("minValues": [0, 1], "maxValues": [1], "events": ["LOW"])",
         "params/events: 2 minValues, 1 maxValues and 1 events: give one of each per range"},
        {R"("minValues": [0, 3], "maxValues": [1, 2], "events": ["LOW", "MID"])",
         "params/maxValues: range 1 is empty: its maximum is below its minimum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        const LoadResult loaded =
            load_run(std::string(R"({"class": "IntSwitch", "params": {"intValue": 1, )") + c.params + "}}");
        EXPECT_THAT(first_error(loaded), testing::HasSubstr(c.error));
    }
    // A bound bound is read when the action runs, so it is not checked.
    EXPECT_TRUE(load_run(R"({"class": "IntSwitch", "params": {"intValue": 1, "minValues": [{"var": "i"}], "maxValues": [0],
        "events": ["LOW"]}})")
                    .ok());
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

TEST_F(FlowActions, ARandomWaitDrawsFromTheSeededGeneratorAtEachEntry) {
    struct Case {
        const char* params;
        std::vector<std::string> expected;
    } cases[] = {
        // Equal bounds: the wait of a Wait of that time.
        {R"("minTime": 0.2, "maxTime": 0.2)", {"Run", "Run", "Over"}},
        {R"("minTime": 0, "maxTime": 0)", {"Over"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        ASSERT_TRUE(
            load_run(std::string(R"({"class": "RandomWait", "params": {"finishEvent": "OVER", )") + c.params + "}}").ok());
        EXPECT_EQ(frames(static_cast<int>(c.expected.size())), c.expected);
    }
    // The same seed draws the same time; the draw lies between the bounds.
    std::vector<float> drawn;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(load_run(R"({"class": "RandomWait", "params": {"minTime": 1, "maxTime": 3}})").ok());
        world_->step();
        Fields state;
        m().active_state()->actions().at(0)->describe_state(state);
        drawn.push_back(*std::get<float*>(state.find("drawnTime")->target));
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_GE(drawn[0], 1.0f);
    EXPECT_LT(drawn[0], 3.0f);
}

}  // namespace
}  // namespace korvex::test
