// The JSON Lines trace: machines' records by object path, log lines, activations and destroys.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "korvex/host/inspect/json_lines_trace.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

using Json = nlohmann::json;

/// The records written to a temporary file, one JSON value per line.
std::vector<Json> records(std::FILE* f) {
    std::vector<Json> out;
    // The stream was just written to, so it must be repositioned before reading, and the records
    // start at the beginning.
    std::rewind(f);
    std::string line;
    // An int, so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        // Only a newline completes a record: text after the last one is dropped, and an empty line
        // would make the parse throw.
        out.push_back(Json::parse(line));
        line.clear();
    }
    return out;
}

TEST(JsonLinesTrace, NamesObjectsByPathAndRecordsLogActivationsAndDestroys) {
    Registry registry;
    register_host(registry);
    World world(registry);
    // The machine sits on the second of two siblings called "Kid": its records carry "Root/Kid[1]".
    const LoadResult loaded = load_scene_text(R"({"format": "korvex-scene", "version": 1, "objects": [
      {"name": "Root", "children": [{"name": "Kid"}, {"name": "Kid", "machines": [{"name": "Main",
        "states": [{"name": "Say", "actions": [{"class": "WriteLog", "params": {"text": "hi", "level": "warning"}}]}]}]}]}]})",
                                              "trace.json", world);
    ASSERT_TRUE(loaded.ok()) << loaded.errors.front().to_string();
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    JsonLinesTrace sink(f);
    world.set_trace(&sink);
    world.step();
    GameObject& first_kid = *world.scene().objects()[1];
    first_kid.set_active(false);
    first_kid.set_active(false);  // no change, no record
    world.scene().destroy(first_kid);
    world.step();
    world.set_trace(nullptr);
    world.log().info("after the trace");
    std::fflush(f);

    std::vector<std::string> got;
    for (const Json& r : records(f)) {
        std::string line = std::to_string(r["frame"].get<int>()) + " " + r["type"].get<std::string>();
        if (r.contains("path")) line += " " + r["path"].get<std::string>();
        if (r.contains("state")) line += " " + r["state"].get<std::string>();
        if (r.contains("active")) line += r["active"].get<bool>() ? " on" : " off";
        if (r.contains("level")) line += " " + r["level"].get<std::string>() + " " + r["text"].get<std::string>();
        got.push_back(line);
    }
    const std::vector<std::string> want = {
        "0 enter Root/Kid[1] Say", "0 log warning [Root/Kid[1].Main] Say / WriteLog: hi",
        "0 event Root/Kid[1] Say", "1 active Root/Kid off",
        "1 destroy Root/Kid",
    };
    EXPECT_EQ(got, want);
    std::fclose(f);
}

}  // namespace
}  // namespace korvex::test
