// The rolling log: an added line that brings the log to maxLines lines or more takes the oldest one
// away (one per call), so it holds at most maxLines - 1; guiText joins the lines, each with a line
// feed; state machines reach AddEvent by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges_support.h"
#include "korvex/device/player_log.h"
#include "korvex/host/inspect/world_dump.h"

namespace korvex::test {
namespace {

// Copies the lines out as UTF-8, oldest first, so a test can compare the whole log with plain
// string literals.
std::vector<std::string> lines_of(const PlayerLog& log) {
    std::vector<std::string> out;
    for (const Text& line : log.event_log()) out.push_back(line.to_utf8());
    return out;
}

// Both ends are included, so add(log, 10, 10) makes exactly one AddEvent call.
void add(PlayerLog& log, int from, int to) {
    for (int i = from; i <= to; ++i) log.AddEvent(Text::from_utf8("line " + std::to_string(i)));
}

class PlayerLogTest : public DeviceWorld {
protected:
    PlayerLog& log() {
        if (!world_->scene().find("Log")) load(scene_of(R"({"name": "Log", "components": [{"class": "PlayerLog"}]})"));
        return component<PlayerLog>("Log");
    }
};

TEST_F(PlayerLogTest, TheTenthLineTakesTheFirstAwayLeavingNine) {
    PlayerLog& l = log();
    EXPECT_EQ(l.maxLines, 10);
    add(l, 1, 9);
    EXPECT_EQ(l.event_log().size(), 9u);
    add(l, 10, 10);
    EXPECT_EQ(lines_of(l), (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8",
                                                     "line 9", "line 10"}));
    add(l, 11, 11);
    EXPECT_EQ(lines_of(l).front(), "line 3");
    EXPECT_EQ(l.gui_text().to_utf8(), "line 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9\nline 10\nline 11\n");
}

TEST_F(PlayerLogTest, AtMostOneLineKeepsNothing) {
    // All three limits run on one component, so each pass relies on the previous one having left
    // the log empty. With a limit of 1, the added line makes the size 1, which already reaches the
    // limit, and that line is itself removed.
    for (int max_lines : {1, 0, -5}) {
        SCOPED_TRACE(max_lines);
        PlayerLog& l = log();
        l.maxLines = max_lines;
        for (int i = 0; i < 3; ++i) {
            l.AddEvent(u"hello");
            EXPECT_TRUE(l.event_log().empty());
            EXPECT_EQ(l.gui_text(), Text::empty_text());
        }
    }
}

TEST_F(PlayerLogTest, LoweringMaxLinesTakesOneLinePerLaterCall) {
    PlayerLog& l = log();
    add(l, 1, 9);
    l.maxLines = 3;
    add(l, 10, 10);  // ten lines, one goes
    EXPECT_EQ(l.event_log().size(), 9u);
    EXPECT_EQ(lines_of(l).front(), "line 2");
    // Nine lines become ten, still over the limit of 3, but one call removes one line. The size
    // therefore stays at nine and never shrinks towards the new limit.
    add(l, 11, 11);
    EXPECT_EQ(l.event_log().size(), 9u);
    EXPECT_EQ(lines_of(l).back(), "line 11");
}

TEST_F(PlayerLogTest, AStateMachineAddsLinesByName) {
    load(scene_of(R"({"name": "Log", "components": [{"class": "PlayerLog", "fields": {"maxLines": 3}}],
      "machines": [{"name": "M", "states": [
        {"name": "A", "actions": [{"class": "CallMethod", "params": {"methodName": "AddEvent", "argument": "first"}}],
         "transitions": [{"event": "FINISHED", "to": "B"}]},
        {"name": "B", "actions": [{"class": "CallMethod", "params": {"methodName": "AddEvent", "argument": "second"}},
                                  {"class": "CallMethod", "params": {"methodName": "AddEvent", "argument": "third"}}]}]}]})"));
    world_->run(2);
    const PlayerLog& l = component<PlayerLog>("Log");
    // The third line reaches maxLines of 3 and pushes out "first", which state A added before its
    // FINISHED led to B.
    EXPECT_EQ(lines_of(l), (std::vector<std::string>{"second", "third"}));
    EXPECT_EQ(l.gui_text().to_utf8(), "second\nthird\n");
    EXPECT_TRUE(log_->lines.empty());
    // The dump keeps the authored maxLines under "fields" and the lines gathered at run time under
    // "state". Both are compared as serialized text, so key order matters too.
    const auto dumped = world_json(*world_)["objects"][0]["components"][0];
    EXPECT_EQ(dumped["fields"].dump(), R"({"maxLines":3})");
    EXPECT_EQ(dumped["state"].dump(), R"({"Eventlog":["second","third"],"guiText":"second\nthird\n"})");
}

}  // namespace
}  // namespace korvex::test
