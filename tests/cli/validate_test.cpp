// `korvex validate`: warnings about what loads but is likely a mistake, beside the errors.

#include <string>

#include "cli_support.h"

namespace {

class Validate : public korvex::test::CliTest {};

TEST_F(Validate, AnUnboundDeletePathWarnsButPassesAndRunsToFailed) {
    write("unbound.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Files", "machines": [{
      "name": "M", "events": ["DONE", "FAIL"],
      "states": [{"name": "Delete", "actions": [{"class": "DeleteFile", "params": {"done": "DONE", "failed": "FAIL"}}],
                  "transitions": [{"event": "DONE", "to": "Done"}, {"event": "FAIL", "to": "Failed"}]},
                 {"name": "Done"}, {"name": "Failed"}]}]}]})");
    const auto validated = run("validate unbound.json");
    EXPECT_EQ(validated.status, 0) << validated.err;
    EXPECT_EQ(validated.out, "unbound.json: ok\n");
    EXPECT_EQ(validated.err,
              "unbound.json: /objects/0/machines/0/states/0/actions/0/params/pathToFile: warning: parameter "
              "\"pathToFile\" of DeleteFile is not set: an unbound path is no file, so the action always sends failed\n");

    const auto ran = run("run unbound.json --frames 2 --dump -");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("\"state\": \"Failed\""), std::string::npos) << ran.out;
}

}  // namespace
