#pragma once
// Runs the korvex binary as a user would: in a scratch folder of its own, with standard input from
// a text and standard output and error captured.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvex::test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* cli = std::getenv("KORVEX_CLI");
        ASSERT_TRUE(cli && *cli) << "KORVEX_CLI is not set (ctest sets it to the runner's path)";
        cli_ = cli;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("korvex-cli-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    /// Runs `korvex ARGS` in the scratch folder with `input` on standard input.
    CliResult run(const std::string& args, const std::string& input = {}) {
        const fs::path in = write("stdin.txt", input), out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string cmd = "cd '" + dir_.string() + "' && '" + cli_ + "' " + args + " >'" + out.string() + "' 2>'" +
                                err.string() + "' <'" + in.string() + "'";
        const int raw = std::system(cmd.c_str());
        CliResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_file(out);
        r.err = read_file(err);
        return r;
    }

    /// Runs a shell line in the scratch folder, with $K naming the runner.
    CliResult shell(const std::string& line) {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string cmd = "cd '" + dir_.string() + "' && K='" + cli_ + "' && { " + line + " ; } >'" + out.string() +
                                "' 2>'" + err.string() + "' </dev/null";
        const int raw = std::system(cmd.c_str());
        CliResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_file(out);
        r.err = read_file(err);
        return r;
    }

    /// What the first of an example's runs gave.
    struct ExampleRun {
        CliResult result;
        std::string dump;
        std::string trace;
    };
    /// Runs examples/NAME.json for `frames` frames twice, with `options` added, and expects both runs
    /// to succeed with the same log, dump and trace, and the dump to equal its golden file,
    /// tests/cli/golden/GOLDEN_dump.json (GOLDEN is NAME unless given).
    ExampleRun run_example_to_golden(const std::string& name, int frames, const std::string& options = {},
                                     const std::string& golden_name = {}) {
        const std::string golden = golden_name.empty() ? name : golden_name;
        const std::string source = KORVEX_SOURCE_DIR;
        const std::string args = "run '" + source + "/examples/" + name + ".json' --frames " + std::to_string(frames) +
                                 " --dump dump.json --trace trace.jsonl" + (options.empty() ? "" : " " + options);
        ExampleRun first{run(args), {}, {}};
        EXPECT_EQ(first.result.status, 0) << first.result.err;
        first.dump = read_file(dir_ / "dump.json");
        first.trace = read_file(dir_ / "trace.jsonl");
        const CliResult second = run(args);
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(first.dump, read_file(dir_ / "dump.json"));
        EXPECT_EQ(first.trace, read_file(dir_ / "trace.jsonl"));
        EXPECT_EQ(first.result.err, second.err);
        EXPECT_EQ(first.dump, read_file(source + "/tests/cli/golden/" + golden + "_dump.json"))
            << "the example's dump changed; if that is intended, regenerate with:\n  korvex run examples/" << name
            << ".json --frames " << frames << (options.empty() ? "" : " " + options) << " --dump tests/cli/golden/" << golden
            << "_dump.json";
        return first;
    }

    std::string cli_;
    fs::path dir_;
};

}  // namespace korvex::test
