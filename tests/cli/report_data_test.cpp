// What the trace says sent each event and logged each line, and what `run --report-data` records
// of a run for the report page.

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "cli_support.h"

namespace korvex::test {
namespace {

using Json = nlohmann::json;

// Runs the korvex command on a scene and checks what it records, in two forms: the trace, one JSON
// object per line, and the single JSON document of --report-data. The relay scene feeds the first
// two tests, so the same chain of events is seen once as ordered lines and once as counts, series
// and final values. The last test uses an example scene for pictures and refused flags. Exit
// status is asserted before output is parsed, since parsing text that is not JSON throws.
class ReportData : public CliTest {};

// A relay: Pinger sends PING to Ponger, whose state logs and finishes; an application bridge
// broadcasts the pause of the input script.
constexpr const char* kRelay = R"({"format": "korvex-scene", "version": 1, "test": {"frames": 10},
  "objects": [
    {"name": "App", "components": [{"class": "ApplicationEventsBridge"}]},
    {"name": "Pinger", "machines": [{"name": "Main", "events": ["PING", "APPLICATION PAUSE"],
      "variables": [{"name": "speed", "type": "float", "value": 1.5}, {"name": "label", "type": "text", "value": "x"}],
      "states": [
        {"name": "Warm", "actions": [{"class": "Wait", "params": {"time": 0.02}}], "transitions": [{"event": "FINISHED", "to": "Ping"}]},
        {"name": "Ping", "actions": [{"class": "SendEvent", "params": {"sendEvent": "PING", "target": "broadcast"}}],
         "transitions": [{"event": "FINISHED", "to": "Rest"}]},
        {"name": "Rest", "actions": [{"class": "Wait", "params": {"time": 0.02}},
                                     {"class": "SetFloatValue", "params": {"floatVariable": {"var": "speed"}, "floatValue": 4}}]},
        {"name": "Never"}],
      "global_transitions": [{"event": "APPLICATION PAUSE", "to": "Rest"}]}]},
    {"name": "Ponger", "machines": [{"name": "Main", "events": ["PING"],
      "variables": [{"name": "hits", "type": "int", "value": 0}],
      "states": [
        {"name": "Idle", "transitions": [{"event": "PING", "to": "Hit"}]},
        {"name": "Hit", "actions": [{"class": "AddToInt", "params": {"intVariable": {"var": "hits"}, "amount": 1}},
                                    {"class": "WriteLog", "params": {"text": "pong"}}],
         "transitions": [{"event": "FINISHED", "to": "Idle"}]}]}]}],
  "input": [{"frame": 6, "pause": true}]})";

// Keeps the order of the trace, which the event test relies on. Each line must be JSON by itself:
// parse throws on a blank or stray line, so the trace has to have standard output to itself. An
// object without "type" compares as null and is skipped.
std::vector<Json> lines_of(const std::string& text, const std::string& type) {
    std::vector<Json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        Json j = Json::parse(line);
        if (j["type"] == type) out.push_back(std::move(j));
    }
    return out;
}

TEST_F(ReportData, TraceNamesWhatSentEachEventAndLoggedEachLine) {
    write("relay.json", kRelay);
    const CliResult r = run("run relay.json --trace -");
    ASSERT_EQ(r.status, 0) << r.err;
    struct Want {
        const char* path;
        const char* event;
        const char* sender;
    };
    // An ordered subsequence, not the full list of events. Events in between may come and go
    // without breaking the test, but these five must appear in this order.
    const std::vector<Want> want = {
        {"Pinger", "PING", "[Pinger.Main] Ping / SendEvent"},
        {"Ponger", "PING", "[Pinger.Main] Ping / SendEvent"},
        {"Ponger", "FINISHED", "[Ponger.Main]"},  // its own, though handled inside Pinger's action
        {"Pinger", "FINISHED", "[Pinger.Main]"},
        {"Pinger", "APPLICATION PAUSE", "[App] ApplicationEventsBridge"},
    };
    const auto events = lines_of(r.out, "event");
    std::size_t next = 0;
    // Greedy match: `next` moves on when path and event both fit, and other events are passed
    // over. The FINISHED that takes Pinger from Warm to Ping, for example, is skipped because the
    // first entry waits for PING. The sender is checked after the match, so a wrong sender is
    // reported as such and does not lose the place. The size test must come first, as it guards
    // the index.
    for (const Json& e : events)
        if (next < want.size() && e["path"] == want[next].path && e["event"] == want[next].event) {
            EXPECT_EQ(e["sender"], want[next].sender) << e.dump();
            ++next;
        }
    EXPECT_EQ(next, want.size()) << r.out;
    const auto logs = lines_of(r.out, "log");
    ASSERT_EQ(logs.size(), 1u) << r.out;
    // A log line's sender is the object's path alone; the machine, state and action are part of
    // its text.
    EXPECT_EQ(logs[0]["sender"], "Ponger");
}

// A machine that moves its object under another: what it sends after the move is named by
// the new path, though the same actions sent before it.
constexpr const char* kMover = R"({"format": "korvex-scene", "version": 1, "test": {"frames": 4},
  "objects": [
    {"name": "Root"},
    {"name": "Kid", "machines": [{"name": "Main", "events": ["BEEP"], "states": [
      {"name": "A", "actions": [{"class": "SendEvent", "params": {"sendEvent": "BEEP", "target": "broadcast"}}],
       "transitions": [{"event": "FINISHED", "to": "M"}]},
      {"name": "M", "actions": [{"class": "SetParent", "params": {"gameObject": "owner", "parent": "Root"}}],
       "transitions": [{"event": "FINISHED", "to": "A"}]}]}]}]})";

TEST_F(ReportData, SendersFollowAMoveOfTheirObject) {
    write("mover.json", kMover);
    const CliResult r = run("run mover.json --trace -");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> senders;
    for (const Json& e : lines_of(r.out, "event"))
        senders.push_back(e["sender"].get<std::string>() + " " + e["event"].get<std::string>());
    const std::vector<std::string> want = {"[Kid.Main] A / SendEvent BEEP", "[Kid.Main] FINISHED",
                                           "[Root/Kid.Main] FINISHED", "[Root/Kid.Main] A / SendEvent BEEP",
                                           "[Root/Kid.Main] FINISHED"};
    ASSERT_GE(senders.size(), want.size()) << r.out;
    EXPECT_EQ(std::vector<std::string>(senders.begin(), senders.begin() + static_cast<std::ptrdiff_t>(want.size())), want)
        << r.out;
}

TEST_F(ReportData, RecordsMachinesTheirCountsValuesAndLog) {
    write("relay.json", kRelay);
    const CliResult r = run("run relay.json --report-data data.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const Json d = Json::parse(read_file(dir_ / "data.json"));
    EXPECT_EQ(d["frames"], 10);
    ASSERT_EQ(d["machines"].size(), 2u);
    const Json& pinger = d["machines"][0];
    EXPECT_EQ(pinger["path"], "Pinger");
    // States are named by their index in the scene, so 0 is Warm here and a "final" of 2 is Rest.
    EXPECT_EQ(pinger["start"], 0);
    // Warm and Ping once, Rest twice (after FINISHED, and again on the pause), Never not at all.
    std::vector<int> visits;
    for (const Json& s : pinger["states"]) visits.push_back(s["visits"]);
    EXPECT_EQ(visits, (std::vector<int>{1, 1, 2, 0}));
    // Transitions are numbered through the machine in state order: 0 is Warm to Ping, 1 is Ping to
    // Rest. Global ones are counted apart, so Rest's two visits are one from here and one from
    // globals[0].
    EXPECT_EQ(pinger["transitions"][1]["taken"], 1);
    EXPECT_EQ(pinger["globals"][0]["taken"], 1);
    EXPECT_EQ(pinger["final"], 2);
    EXPECT_EQ(pinger["gone"], false);
    // The float's start value, then its change; a text has a final value and no series.
    EXPECT_EQ(pinger["variables"][0]["series"][0], Json::array({0, 1.5}));
    // A pair is frame and value. Steps last about 0.0167 s, so the 0.02 s wait is over in frame 2,
    // at about 0.0333 s.
    EXPECT_EQ(pinger["variables"][0]["series"][1], Json::array({2, 4.0}));
    EXPECT_EQ(pinger["variables"][0]["value"], 4.0);
    EXPECT_EQ(pinger["variables"][1]["value"], "x");
    EXPECT_FALSE(pinger["variables"][1].contains("series"));
    const Json& ponger = d["machines"][1];
    EXPECT_EQ(ponger["final"], 0);
    EXPECT_EQ(ponger["variables"][0]["value"], 1);
    // Compares the whole series, so an extra point for an unchanged value would fail.
    EXPECT_EQ(ponger["variables"][0]["series"], Json::parse("[[0, 0], [2, 1]]"));
    EXPECT_EQ(ponger["events"][1], Json::array({2, "PING", "taken", "[Pinger.Main] Ping / SendEvent"}));
    // Must stop the test when empty, because indexing a const empty array is undefined.
    ASSERT_FALSE(d["log"].empty());
    EXPECT_EQ(d["log"][0], Json::array({2, "info", "[Ponger.Main] Hit / WriteLog: pong", "Ponger"}));
    EXPECT_TRUE(d["snapshots"].empty()) << "no camera, no pictures";
}

TEST_F(ReportData, PicturesAtTheChosenFrames) {
    const std::string spatial = std::string(KORVEX_SOURCE_DIR) + "/examples/spatial.json";
    const CliResult r =
        run("run '" + spatial + "' --frames 30 --report-data data.json --snapshots 10,end,10 --snapshot-size 64x36");
    ASSERT_EQ(r.status, 0) << r.err;
    const Json d = Json::parse(read_file(dir_ / "data.json"));
    ASSERT_EQ(d["snapshots"].size(), 2u);
    EXPECT_EQ(d["snapshots"][0]["frame"], 10);
    EXPECT_EQ(d["snapshots"][1]["frame"], 30);
    EXPECT_EQ(d["snapshots"][0]["width"], 64);
    EXPECT_EQ(d["snapshots"][0]["png"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u) << "a PNG in Base64";

    struct Bad {
        const char* args;
        const char* message;
    };
    for (const Bad& b : std::vector<Bad>{{"--report-data d.json --snapshots 1,x", "--snapshots must be frame numbers"},
                                         {"--report-data d.json --snapshots ,", "--snapshots must be frame numbers"},
                                         {"--report-data d.json --snapshot-size 0x10", "--snapshot-size must be"},
                                         {"--snapshots end", "--report-data"},
                                         {"--report-data - --dump -", "only one of"}}) {
        const CliResult bad = run("run '" + spatial + "' --frames 1 " + b.args);
        EXPECT_EQ(bad.status, 2) << b.args;
        EXPECT_NE(bad.err.find(b.message), std::string::npos) << b.args << "\n" << bad.err;
    }
}

}  // namespace
}  // namespace korvex::test
