// `korvex validate`: warnings about what loads but is likely a mistake, beside the errors.

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "cli_support.h"

namespace {

// Runs `korvex validate` on scenes written by the tests and checks its status, its "ok" lines on
// standard output and its messages on standard error, often as whole texts, so a changed word or
// an extra line fails. Warnings leave the status at 0 and errors make it 2. The last two tests
// read the class catalog that `korvex actions` prints; one of them feeds its enumerations back
// into a scene to be validated.
class Validate : public korvex::test::CliTest {};

TEST_F(Validate, AnUnboundDeletePathWarnsButPassesAndRunsToFailed) {
    // pathToFile is left out on purpose. The actions are on the third line of this text, which is
    // the line number the warning must give.
    write("unbound.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Files", "machines": [{
      "name": "M", "events": ["DONE", "FAIL"],
      "states": [{"name": "Delete", "actions": [{"class": "DeleteFile", "params": {"done": "DONE", "failed": "FAIL"}}],
                  "transitions": [{"event": "DONE", "to": "Done"}, {"event": "FAIL", "to": "Failed"}]},
                 {"name": "Done"}, {"name": "Failed"}]}]}]})");
    const auto validated = run("validate unbound.json");
    EXPECT_EQ(validated.status, 0) << validated.err;
    EXPECT_EQ(validated.out, "unbound.json: ok\n");
    // Comparing the whole text shows that there is just this warning, and no summary line such as
    // files with errors get.
    EXPECT_EQ(validated.err,
              "unbound.json:3: /objects/0/machines/0/states/0/actions/0/params/pathToFile: warning: parameter "
              "\"pathToFile\" of DeleteFile is not set: an unbound path is no file, so the action always sends failed\n");

    // Runs the same scene to confirm what the warning says: the action sends FAIL, and the machine
    // moves to Failed within two frames.
    const auto ran = run("run unbound.json --frames 2 --dump -");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("\"state\": \"Failed\""), std::string::npos) << ran.out;
}

TEST_F(Validate, SeveralFilesEachGetTheirErrorsAndTheStatusIsTheWorst) {
    write("good.json", R"({"format": "korvex-scene", "version": 1, "objects": []})");
    write("bad.json", R"({"format": "korvex-scene", "version": 1,
  "objects": [{"name": "A", "machines": [{"name": "M",
    "states": [{"name": "S", "actions": [{"class": "Wait", "params": {"time": -0.5}}]}]}]}]})");
    // The good file comes first, so the status of 2 shows that the later errors count, and the
    // missing file last, so it shows that an error does not stop the files after it.
    const auto both = run("validate good.json bad.json missing.json");
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "good.json: ok\n");
    EXPECT_EQ(both.err,
              "bad.json:3: /objects/0/machines/0/states/0/actions/0/params/time: parameter \"time\" of Wait must be 0 "
              "or more, got -0.5\n"
              "bad.json: 1 error\n"
              "missing.json: file not found\n"
              "missing.json: 1 error\n");
    // A file named twice is checked twice here, whereas `korvex test` runs it once.
    const auto good = run("validate good.json good.json");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "good.json: ok\ngood.json: ok\n");
}

TEST_F(Validate, TheErrorCapAndTheSummaryAgree) {
    std::string objects;
    for (int i = 0; i < 1200; ++i) objects += std::string(i ? "," : "") + R"({"name": "O", "layer": 99})";
    write("many.json", R"({"format": "korvex-scene", "version": 1, "objects": [)" + objects + "]}");
    const auto r = run("validate many.json");
    EXPECT_EQ(r.status, 2);
    // Objects 0 to 998 use up the 999 errors, and the notice takes the place of the next one, at
    // index 999. The summary must then say "more than 999" and not give a total. On failure only
    // the end of the long output is shown.
    EXPECT_NE(r.err.find("many.json:1: /objects/999/layer: too many errors; stopped after 999\n"
                         "many.json: more than 999 errors\n"),
              std::string::npos)
        << r.err.substr(r.err.size() - 300);
}

// Every enumeration that a class's field uses is listed with its members and can be named by an
// enum variable.
TEST_F(Validate, EveryEnumerationOfTheCatalogIsListedAndNameable) {
    const auto listed = run("actions --json");
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto catalog = nlohmann::json::parse(listed.out);
    std::set<std::string> used, registered;
    for (const auto& e : catalog) {
        if (e["kind"] == "enumeration") {
            EXPECT_FALSE(e["members"].empty()) << e["name"];
            registered.insert(e["name"].get<std::string>());
            continue;
        }
        for (const auto& f : e["fields"]) {
            std::string shape = f["shape"].get<std::string>();
            if (shape.rfind("enum ", 0) != 0) continue;
            shape = shape.substr(5, shape.find(' ', 5) - 5);
            used.insert(shape);
        }
    }
    EXPECT_FALSE(used.empty());
    for (const auto& name : used) EXPECT_TRUE(registered.count(name)) << name << " is used but not listed";

    std::string variables;
    for (const auto& name : registered)
        variables += std::string(variables.empty() ? "" : ",") + R"({"name": ")" + name + R"(", "type": "enum", "enum": ")" +
                     name + R"("})";
    write("enums.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "machines": [{"name": "M",
      "variables": [)" + variables +
                            R"(], "states": [{"name": "S"}]}]}]})");
    const auto validated = run("validate enums.json");
    EXPECT_EQ(validated.status, 0) << validated.err;
}

TEST_F(Validate, OneClassAsMarkdownIsItsSectionOfTheCatalogPage) {
    const auto one = run("actions Wait --markdown");
    ASSERT_EQ(one.status, 0) << one.err;
    // rfind with position 0 looks at the start of the text only, so this means "begins with".
    EXPECT_EQ(one.out.rfind("### Wait (action)\n", 0), 0u) << one.out;
    EXPECT_NE(one.out.find("| `time` | float, 0 or more | yes | `1` |"), std::string::npos) << one.out;
    const auto page = run("actions --markdown");
    // The section must appear in the full page character for character, so both commands have to
    // produce the same text for a class.
    EXPECT_NE(page.out.find(one.out), std::string::npos);
}

}  // namespace

namespace {

/// A file that warns, and a file with errors whose name holds the characters each format escapes.
class ValidateFormats : public korvex::test::CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        write("warns.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Files", "machines": [{
      "name": "M", "events": ["DONE", "FAIL"],
      "states": [{"name": "Delete", "actions": [{"class": "DeleteFile", "params": {"done": "DONE", "failed": "FAIL"}}],
                  "transitions": [{"event": "DONE", "to": "Done"}, {"event": "FAIL", "to": "Failed"}]},
                 {"name": "Done"}, {"name": "Failed"}]}]}]})");
        write("bad, 100%:x.json",
              "{\"format\": \"korvex-scene\", \"version\": 1,\n \"objects\": [{\"name\": \"A\", \"colour\": 1}]}");
        write("broken.json", "{\"format\": \"korvex-scene\",\n \"version\": 1, ]");
    }
    const std::string files_ = "warns.json 'bad, 100%:x.json' broken.json";
};

TEST_F(ValidateFormats, GithubAnnotationsOnePerLine) {
    const auto r = run("validate --format github " + files_);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "::warning file=warns.json,line=3,title=korvex validate::/objects/0/machines/0/states/0/actions/0/params/"
              "pathToFile: parameter \"pathToFile\" of DeleteFile is not set: an unbound path is no file, so the action "
              "always sends failed\n"
              "::error file=bad%2C 100%25%3Ax.json,line=2,title=korvex validate::/objects/0/colour: unknown key "
              "\"colour\" in an object\n"
              "::error file=broken.json,line=2,col=16,title=korvex validate::syntax error while parsing object key - "
              "unexpected ']'; expected string literal\n");
}

TEST_F(ValidateFormats, JsonAndSarifOnStandardOutput) {
    const auto json = run("validate --format json " + files_);
    EXPECT_EQ(json.status, 2) << json.err;
    const auto doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["errors"], 2);
    EXPECT_EQ(doc["warnings"], 1);
    EXPECT_EQ(doc["files"][0]["ok"], true);
    EXPECT_EQ(doc["files"][1]["file"], "bad, 100%:x.json");
    EXPECT_EQ(doc["files"][1]["errors"][0]["path"], "/objects/0/colour");
    EXPECT_EQ(doc["files"][1]["errors"][0]["line"], 2);

    const auto sarif = run("validate --format sarif " + files_);
    EXPECT_EQ(sarif.status, 2) << sarif.err;
    write("report.sarif", sarif.out);
    const auto log = nlohmann::json::parse(sarif.out);
    ASSERT_EQ(log["runs"][0]["results"].size(), 3u);
    const auto& bad = log["runs"][0]["results"][1];
    EXPECT_EQ(bad["level"], "error");
    EXPECT_EQ(bad["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "bad%2C%20100%25%3Ax.json");
    EXPECT_EQ(bad["locations"][0]["physicalLocation"]["region"]["startLine"], 2);
    EXPECT_EQ(bad["locations"][0]["logicalLocations"][0]["fullyQualifiedName"], "/objects/0/colour");
    EXPECT_EQ(log["runs"][0]["results"][2]["locations"][0]["physicalLocation"]["region"]["startColumn"], 16);
    // The standard's rules for these objects (tests/cli/schemas/sarif-2.1.0-results.schema.json), with
    // Debian's python3-jsonschema, its format checks included (URIs).
    const std::string schema = std::string(KORVEX_SOURCE_DIR) + "/tests/cli/schemas/sarif-2.1.0-results.schema.json";
    if (shell("python3 -c 'import jsonschema'").status != 0) GTEST_SKIP() << "python3-jsonschema is not installed";
    const auto checked = shell(
        "python3 -c 'import json, sys, jsonschema; v = jsonschema.Draft7Validator(json.load(open(sys.argv[1])), "
        "format_checker=jsonschema.FormatChecker()); errors = list(v.iter_errors(json.load(open(sys.argv[2])))); "
        "[print(e.message) for e in errors]; sys.exit(1 if errors else 0)' '" +
        schema + "' report.sarif");
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    // The schema refuses what the standard does: a result without a message, a line 0.
    write("wrong.sarif", R"({"version": "2.1.0", "runs": [{"tool": {"driver": {"name": "x"}},
        "results": [{"ruleId": "r"}, {"message": {"text": "m"}, "locations": [{"physicalLocation":
        {"artifactLocation": {"uri": "a"}, "region": {"startLine": 0}}}]}]}]})");
    EXPECT_NE(shell("python3 -c 'import json, sys, jsonschema; jsonschema.validate(json.load(open(sys.argv[2])), "
                    "json.load(open(sys.argv[1])))' '" +
                    schema + "' wrong.sarif")
                  .status,
              0);
    EXPECT_EQ(run("validate --format sarf warns.json").err.rfind("korvex validate: --format: \"sarf\" is not one of", 0),
              0u);
}

}  // namespace
