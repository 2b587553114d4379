// korvex diagram: the DOT text of an example, visit counts from a trace, well-formed SVG, the
// examples' Mermaid text in docs/, and the errors.

#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;
using Result = korvex::test::CliResult;

class Diagram : public korvex::test::CliTest {
protected:
    // The path comes back unquoted: callers wrap it in single quotes for the command line, while
    // BadInputIsRefused also needs it bare to match the path quoted in an error message.
    static std::string example(const std::string& name) { return std::string(KORVEX_SOURCE_DIR) + "/examples/" + name; }
};

TEST_F(Diagram, DotTextOfAnExample) {
    const Result r = run("diagram '" + example("hello.json") + "' --format dot");
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole output is compared, so a change to any byte of the DOT text, even spacing, needs
    // the golden file updated with it.
    EXPECT_EQ(r.out, read_file(std::string(KORVEX_SOURCE_DIR) + "/tests/cli/golden/hello_diagram.dot"));
}

TEST_F(Diagram, GlobalTransitionsAndVisitCountsFromATrace) {
    // A waits and finishes into B, and B sends RESET, which the global transition takes back to A,
    // so the machine loops. Nothing leads to the third state, and its name holds quotes, so it
    // covers both the unvisited style and the escaping of labels.
    write("loop.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Pad", "children": [{"name": "Box",
      "machines": [{"name": "Main", "events": ["RESET"], "start": "A",
        "global_transitions": [{"event": "RESET", "to": "A"}],
        "states": [{"name": "A", "actions": [{"class": "Wait", "params": {"time": 0.05}}],
                    "transitions": [{"event": "FINISHED", "to": "B"}]},
                   {"name": "B", "actions": [{"class": "SendEvent", "params": {"sendEvent": "RESET"}}]},
                   {"name": "Never \"quoted\""}]}]}]}]})");
    // This run has to come first, since it writes the trace that the diagram command counts from.
    ASSERT_EQ(run("run loop.json --frames 10 --trace loop.jsonl").status, 0);
    const Result r = run("diagram loop.json --machine Pad/Box/Main --format dot --trace loop.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    // The counts agree with each other: A is entered once at the start and three times through
    // RESET, which makes 4. The raw strings need the x delimiter because a label such as "FINISHED
    // (3×)" contains the )" that would end a plain one.
    for (const char* line : {
             R"x(label="Pad/Box/Main";)x",
             R"x(m0_s0 [label="A\nentered 4×\n\nWait\l", style="rounded,filled", fillcolor="#d8ecff"];)x",
             R"x(m0_s2 [label="Never \"quoted\"\nnot entered", color=gray60, fontcolor=gray45];)x",
             R"x(m0_start -> m0_s0;)x",
             R"x(m0_s0 -> m0_s1 [label="FINISHED (3×)", penwidth=2];)x",
             R"x(m0_any [shape=plaintext, label="any state"];)x",
             R"x(m0_any -> m0_s0 [label="RESET (3×)", style=dashed, penwidth=2];)x",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(Diagram, SvgIsWellFormedAndPngIsAPng) {
    ASSERT_EQ(run("diagram '" + example("spatial.json") + "' --format svg -o spatial.svg").status, 0);
    // grep runs only if xmllint accepts the file, and it exits with 1 when it counts no node
    // groups, so status 0 covers both.
    const Result lint = shell("xmllint --noout spatial.svg && grep -c '<g id=\"node' spatial.svg");
    EXPECT_EQ(lint.status, 0) << lint.err;
    // When xmllint fails the output is empty, and std::stoi would throw on it; "0" lets the check
    // fail normally instead.
    EXPECT_GT(std::stoi(lint.out.empty() ? "0" : lint.out), 0);
    ASSERT_EQ(run("diagram '" + example("hello.json") + "' --format png -o hello.png").status, 0);
    // Only the eight-byte PNG signature is compared, not the image data.
    EXPECT_EQ(read_file(dir_ / "hello.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(Diagram, TheExamplesMermaidTextInTheDocsIsCurrent) {
    const std::string page = read_file(std::string(KORVEX_SOURCE_DIR) + "/docs/diagrams.md");
    for (const char* name : {"hello", "save_game", "spatial", "downloads"}) {
        SCOPED_TRACE(name);
        const Result r = run("diagram '" + example(std::string(name) + ".json") + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(page.find("### examples/" + std::string(name) + ".json\n\n```mermaid\n" + r.out + "```"),
                  std::string::npos)
            << "docs/diagrams.md is not current for examples/" << name << ".json: regenerate it with korvex diagram";
    }
}

TEST_F(Diagram, BadInputIsRefused) {
    write("none.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A"}]})");
    write("junk.jsonl", "{\"frame\":0,\"time\":0,\"type\":\"enter\"}\nnot json\n");
    // One machine of 2001 states in a ring: past what Graphviz is asked to lay out.
    std::string ring;
    for (int i = 0; i <= 2000; ++i)
        ring += (i ? "," : "") + std::string(R"({"name": "S)") + std::to_string(i) +
                R"(", "transitions": [{"event": "FINISHED", "to": "S)" + std::to_string((i + 1) % 2001) + R"("}]})";
    write("ring.json",
          R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "machines": [{"name": "M", "states": [)" +
              ring + "]}]}]}");
    struct Case {
        std::string args;
        int status;
        std::string fragment;
    };
    const std::string hello = "'" + example("hello.json") + "'";
    const Case cases[] = {
        {"diagram " + hello + " --machine Launcher/Nope", 2,
         "no machine \"Launcher/Nope\" in \"" + example("hello.json") +
             "\"; its machines (PATH/NAME): "
             "\"Launcher/Countdown\", \"Tower/Watch\""},
        {"diagram none.json", 2, "\"none.json\" has no state machines to draw"},
        {"diagram " + hello + " --trace junk.jsonl", 2, "\"junk.jsonl\" line 2: not a trace record"},
        {"diagram " + hello + " --trace missing.jsonl", 2, "cannot read the trace \"missing.jsonl\""},
        {"diagram " + hello + " --format gif", 2, "gif"},
        {"diagram " + hello + " -o /dev/full", 1, "the diagram was not written in full"},
        {"diagram missing.json", 2, "missing.json"},
        {"diagram ring.json --format svg", 2,
         "the diagram holds 2001 states and 2001 transitions, more than the 2000 states and 10000 transitions that svg "
         "lays out; choose machines with --machine, or write --format dot or mermaid"},
        {"diagram ring.json --format dot -o ring.dot", 0, ""},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << c.args << "\nstderr: " << r.err;
    }
}

}  // namespace
