// The animation actions on an AnimationPlayer, loaded from scene JSON and run over frames.

#include <string>
#include <vector>

#include "host/actions/action_scene.h"
#include "korvex/host/animation/animation_player.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"

namespace korvex::test {
namespace {

class AnimationActions : public ActionScene {
protected:
    /// "P" holds the machine: state "Run" with `actions` goes to "Done" on FINISHED and to "End",
    /// "Failed", "Yes" and "No" on their events. "A" has a player: walk (0.3 s, once), spin (0.2 s,
    /// loop) and idle (1 s, loop); "B" has none. 0.1 s a frame.
    LoadResult load_run(const std::string& actions) {
        return load_objects(
            machine_object(R"({"name": "b", "type": "bool"})",
                           R"({"name": "Run", "actions": [)" + actions +
                               R"(], "transitions": [{"event": "FINISHED", "to": "Done"}, {"event": "END", "to": "End"},
                                  {"event": "FAILED", "to": "Failed"}, {"event": "YES", "to": "Yes"}, {"event": "NO", "to": "No"}]},
                                  {"name": "Done"}, {"name": "End"}, {"name": "Failed"}, {"name": "Yes"}, {"name": "No"})",
                           R"(["END", "FAILED", "YES", "NO"])") +
            R"(, {"name": "A", "components": [{"class": "AnimationPlayer", "fields": {"clips": ["walk", "spin", "idle"],
                 "lengths": [0.3, 0.2, 1], "wrapModes": ["once", "loop", "loop"]}}]}, {"name": "B"})");
    }
    AnimationPlayer& player() { return *world_->scene().find("A")->get_component<AnimationPlayer>(); }
    std::vector<std::string> states(int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            world_->step();
            seen.push_back(state());
        }
        return seen;
    }
};

TEST_F(AnimationActions, PlayStopAndTheEventAtTheClipsEnd) {
    struct Case {
        const char* name;
        std::string actions;
        std::vector<std::string> expected;
    } cases[] = {
        {"a once clip ends in the frame whose animation pass reaches its length",
         R"({"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "walk", "finishEvent": "END"}})",
         {"Run", "Run", "End"}},
        {"a loop's end is the end of its first cycle",
         R"({"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "spin", "finishEvent": "END"}})",
         {"Run", "End"}},
        {"the default clip is the first",
         R"({"class": "PlayAnimation", "params": {"gameObject": "A", "finishEvent": "END"}})",
         {"Run", "Run", "End"}},
        {"without finishEvent the action finishes at once",
         R"({"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "walk"}})",
         {"Done"}},
        {"a clip stopped before its end sends no end event",
         R"({"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "walk", "finishEvent": "END"}},
            {"class": "StopAnimation", "params": {"gameObject": "A"}})",
         {"Done"}},
        {"an unknown clip fails",
         R"({"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "jump", "failedEvent": "FAILED"}})",
         {"Failed"}},
        {"an object without a player fails",
         R"({"class": "PlayAnimation", "params": {"gameObject": "B", "failedEvent": "FAILED"}})",
         {"Failed"}},
        {"playing",
         R"({"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "idle"}},
            {"class": "IsAnimationPlaying", "params": {"gameObject": "A", "clip": "idle", "trueEvent": "YES", "falseEvent": "NO"}})",
         {"Yes"}},
        {"another clip is not playing",
         R"({"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "idle"}},
            {"class": "IsAnimationPlaying", "params": {"gameObject": "A", "clip": "walk", "trueEvent": "YES", "falseEvent": "NO"}})",
         {"No"}},
        {"nothing plays before a clip is played",
         R"({"class": "IsAnimationPlaying", "params": {"gameObject": "A", "trueEvent": "YES", "falseEvent": "NO"}})",
         {"No"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult loaded = load_run(c.actions);
        ASSERT_TRUE(loaded.ok()) << first_error(loaded);
        EXPECT_EQ(states(static_cast<int>(c.expected.size())), c.expected);
    }
    EXPECT_THAT(log_text(), testing::HasSubstr("\"B\" has no AnimationPlayer"));
}

TEST_F(AnimationActions, ACrossfadeRunsTheWeightsOnFrameTime) {
    ASSERT_TRUE(load_run(R"({"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "idle"}},
                            {"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "spin", "fadeLength": 0.25}})")
                    .ok());
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        world_->step();
        seen.push_back(player().current_clip() + " " + std::to_string(player().weight()).substr(0, 3) + " " +
                       player().fading_clip());
    }
    EXPECT_THAT(seen, testing::ElementsAre("spin 0.4 idle", "spin 0.8 idle", "spin 1.0 ", "spin 1.0 "));
    player().crossfade("walk", 1.0f);
    player().stop();
    EXPECT_EQ(player().fading_clip(), "");  // a stop ends the crossfade too
    EXPECT_EQ(player().weight(), 1.0f);
}

TEST_F(AnimationActions, ThePlayerGoingAwayWhileWaitingForTheEndIsSafe) {
    ASSERT_TRUE(
        load_run(R"({"class": "PlayAnimation", "params": {"gameObject": "A", "clip": "walk", "finishEvent": "END"}})").ok());
    world_->step();
    world_->scene().destroy(*world_->scene().find("A"));  // gone at the end of the next frame
    EXPECT_EQ(states(2), (std::vector<std::string>{"Run", "Done"}));
    EXPECT_TRUE(log_->lines.empty()) << log_text();
}

}  // namespace
}  // namespace korvex::test
