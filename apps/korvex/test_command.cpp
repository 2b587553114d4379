// korvex test: runs scene files as tests, each in a process of its own (class-wide values are per
// process), several at a time, and reports them on the terminal, as JUnit XML and as JSON.

#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "commands.h"
#include "memory_limit.h"
#include "option_choices.h"
#include "output_file.h"
#include "report_page.h"
#include "report_snapshot.h"
#include "shard_selection.h"
#include "suite_report.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene_file/json_document.h"
#include "korvex/host/scene_file/scene_loader.h"

namespace korvex::cli {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TestOptions {
    std::vector<std::string> paths;
    unsigned jobs = 0;
    std::string shard;
    std::optional<std::uint64_t> shard_count;
    /// An earlier --json report whose times balance the shares.
    std::string durations;
    /// Print the scenes that would run, and run none.
    bool list = false;
    /// Each scene's runs (--repeat), and whether a failure stops the scenes not yet started.
    std::size_t repeat = 1;
    bool fail_fast = false;
    /// Scenes left out (--exclude GLOB), and the names kept (-k PATTERN).
    std::vector<std::string> exclude;
    std::vector<std::string> names;
    std::string junit;
    std::string json;
    std::string fail_on = "error";
    std::vector<std::string> with;
    double timeout = 600;
    /// Passed on to each scene's run.
    std::string platform;
    std::string java_classpath;
    std::optional<std::string> max_memory;
    /// The report page to write, and the pictures its runs take (run --snapshots, --snapshot-size).
    std::string html;
    std::optional<std::string> snapshots;
    std::optional<std::string> snapshot_size;
    /// `korvex report`: the page is the product; scenes that fail do not fail the command.
    bool report = false;
};

/// One scene file found under the paths given; `key` is its path relative to the folder it was
/// found in (or as given, for a file), which decides its shard on every machine alike.
struct Scene {
    std::string path;
    std::string key;
    /// Found by searching a folder, rather than named.
    bool found = false;
    /// The PATH it was found through: its position on the command line.
    std::uint64_t argument = 0;
};

// The order is part of the contract: outcome_name() uses the value as an index into its table of
// names.
enum class Outcome { Passed, Failed, BadInput, Skipped };

// What is known about one scene. Skipped scenes and those that could not be started never reach
// finish(), so they keep the defaults for the time, the output and the report.
struct Result {
    Outcome outcome = Outcome::Failed;
    double seconds = 0;
    std::string output;  // the child's standard error: its log and failure lines
    // Null when the run gave no readable JSON, so readers must test is_object() first.
    nlohmann::ordered_json report;
    std::string note;  // why it was skipped, or how the process ended when not by itself
    std::string data;  // what the run recorded for the report page (run --report-data)
};

// The limit on standard error kept for one scene, 1048576 bytes. The note that finish() adds names
// this size in words, so the two must change together.
constexpr std::size_t kMaxCaptured = std::size_t{1} << 20;
/// The most report data read from one scene's run.
constexpr std::size_t kMaxReportData = std::size_t{64} << 20;

int bad_input(const std::string& message) {
    std::fprintf(stderr, "korvex test: %s\n", escape_controls(message, false).c_str());
    return kExitBadInput;
}

/// What the runner reads of a scene file before running it: whether it says it is a scene, and
/// the fixtures its "test" object names. Read without loading the scene (the run reports a file
/// that does not load, and one that does not parse counts as a scene so that its run says why).
struct SceneHead {
    bool scene = true;
    std::vector<std::string> fixtures;
};

SceneHead read_head(const std::string& path) {
    SceneHead head;
    // Only a regular file is read here: a pipe named as a scene could block before any run starts
    // (where --timeout applies), and what is read from it would be gone for the run.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return head;
    Diagnostics unread;
    const auto text = read_scene_file(path, unread);
    if (!text) return head;
    // The loader's own parser (a duplicate key's last value counts, as when the scene loads).
    scene_file::JsonDocument doc;
    Diagnostics unparsed;
    if (!doc.parse(std::move(*text), path, unparsed)) return head;
    const scene_file::JsonValue& root = doc.root();
    const scene_file::JsonValue* format = root.is_object() ? root.find("format") : nullptr;
    if (!format || !format->is_string() || format->string() != "korvex-scene") {
        head.scene = false;
        return head;
    }
    const scene_file::JsonValue* test = root.find("test");
    if (!test || !test->is_object()) return head;
    const scene_file::JsonValue* req = test->find("requires");
    if (!req || !req->is_array()) return head;
    for (std::size_t i = 0; i < req->size(); ++i)
        if ((*req)[i].is_string()) head.fixtures.push_back((*req)[i].get<std::string>());
    return head;
}

/// The *.json files below `folder` (links to files included, links to folders not followed), as
/// scenes found through the command line's PATH number `argument`. A link whose target is missing
/// is skipped with a warning. A folder that cannot be read refuses the search (the message names
/// it): a suite that silently left its scenes out would pass without running them.
std::string find_scene_files(const std::string& folder, std::uint64_t argument, std::vector<Scene>& found) {
    std::vector<fs::path> pending{fs::path(folder)};
    while (!pending.empty()) {
        const fs::path dir = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            const fs::directory_entry& entry = *it;
            std::error_code entry_ec;
            const fs::file_status own = entry.symlink_status(entry_ec);
            if (fs::is_directory(own)) {
                pending.push_back(entry.path());
                continue;
            }
            if (entry.path().extension() != ".json") continue;
            const fs::file_status target = entry.status(entry_ec);
            if (fs::is_symlink(own) && !fs::exists(target)) {
                std::error_code link_ec;
                std::fprintf(stderr, "korvex test: skipped %s, a link to %s, which does not exist\n",
                             quote_outside(entry.path().string()).c_str(),
                             quote_outside(fs::read_symlink(entry.path(), link_ec).string()).c_str());
                continue;
            }
            if (!fs::is_regular_file(target)) continue;
            found.push_back(
                {entry.path().string(), entry.path().lexically_relative(folder).generic_string(), true, argument});
        }
        if (ec) return "cannot read the folder " + quote_outside(dir.string()) + ": " + ec.message();
    }
    return {};
}

/// --exclude: a glob that matches the scene's path, its path below its folder, or its file name.
bool excluded(const Scene& s, const std::vector<std::string>& globs) {
    const std::string name = fs::path(s.path).filename().string();
    for (const std::string& g : globs)
        if (::fnmatch(g.c_str(), s.path.c_str(), 0) == 0 || ::fnmatch(g.c_str(), s.key.c_str(), 0) == 0 ||
            ::fnmatch(g.c_str(), name.c_str(), 0) == 0)
            return true;
    return false;
}

/// -k: the scene's path holds one of the patterns (every scene, without any).
bool named(const Scene& s, const std::vector<std::string>& patterns) {
    if (patterns.empty()) return true;
    for (const std::string& p : patterns)
        if (s.path.find(p) != std::string::npos) return true;
    return false;
}

/// A scene run in a child process: `korvex run FILE --check --fail-on LEVEL --report -`, its
/// report on a pipe from standard output, its log on a pipe from standard error; for a report
/// page, its report data on a third pipe (`--report-data /dev/fd/3`).
struct Child {
    // The scene's place in `scenes` and `results`. It is needed because children move within the
    // vector as others finish.
    std::size_t index = 0;
    pid_t pid = -1;
    // The read ends of the pipes; -1 marks a closed one. run_all() takes a child as finished when
    // all three are -1.
    int out = -1;
    int err = -1;
    std::string report_text;
    std::string err_text;
    bool err_truncated = false;
    Clock::time_point started;
    // Set when the kill is sent, so that it is sent once and finish() can tell it from a crash.
    bool timed_out = false;
    /// The report data's pipe: -1 when closed, or without a report page.
    int data = -1;
    bool wants_data = false;
    std::string data_text;
    bool data_truncated = false;
};

std::string self_path() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("korvex") : p.string();
}

bool spawn(Child& c, const std::string& exe, const std::string& scene, const TestOptions& o, std::string& error) {
    int out[2] = {-1, -1}, err[2] = {-1, -1}, data[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || (c.wants_data && ::pipe2(data, O_CLOEXEC) != 0)) {
        error = std::strerror(errno);
        for (int fd : {out[0], out[1], err[0], err[1], data[0], data[1]})
            if (fd >= 0) ::close(fd);
        return false;
    }
    std::vector<std::pair<int, int>> descriptors = {{1, out[1]}, {2, err[1]}};
    if (c.wants_data) descriptors.push_back({3, data[1]});
    std::vector<std::string> args = {"korvex", "run", scene, "--check", "--report", "-", "--fail-on", o.fail_on};
    if (!o.platform.empty()) args.insert(args.end(), {"--platform", o.platform});
    if (!o.java_classpath.empty()) args.insert(args.end(), {"--java-classpath", o.java_classpath});
    if (o.max_memory) args.insert(args.end(), {"--max-memory", *o.max_memory});
    if (c.wants_data) {
        args.insert(args.end(), {"--report-data", "/dev/fd/3"});
        if (o.snapshots) args.insert(args.end(), {"--snapshots", *o.snapshots});
        if (o.snapshot_size) args.insert(args.end(), {"--snapshot-size", *o.snapshot_size});
    }
    c.pid = spawn_child(exe, args, descriptors, error);
    ::close(out[1]);
    ::close(err[1]);
    if (data[1] >= 0) ::close(data[1]);
    if (c.pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        if (data[0] >= 0) ::close(data[0]);
        return false;
    }
    c.out = out[0];
    c.err = err[0];
    c.data = data[0];
    c.started = Clock::now();
    return true;
}

/// Reads what is there; closes the descriptor at its end.
void drain(int& fd, std::string& into, bool& truncated, std::size_t cap) {
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        // Reading goes on past the cap and the surplus is dropped, so that the child does not
        // block on a full pipe. With a cap of 1048576 and 1040000 bytes held, a read of 65536 has
        // room for 8576; those are kept and `truncated` is set.
        const std::size_t room = into.size() < cap ? cap - into.size() : 0;
        into.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) > room) truncated = true;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(fd);
        // Marks the pipe as closed for run_all(). An interrupted read leaves the descriptor open
        // for the next pass.
        fd = -1;
    }
}

Result finish(Child& c, double timeout) {
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {}
    Result r;
    r.seconds = std::chrono::duration<double>(Clock::now() - c.started).count();
    r.output = std::move(c.err_text);
    if (c.err_truncated) r.output += "\n[output cut at 1 MiB]\n";
    r.report = nlohmann::ordered_json::parse(c.report_text, nullptr, false);
    if (r.report.is_discarded()) r.report = nullptr;
    // Checked here, as each run ends, while the others still run; a run cut short has none.
    if (!c.data_truncated && is_report_data(c.data_text)) r.data = std::move(c.data_text);
    if (c.timed_out) {
        r.outcome = Outcome::Failed;
        char buf[64];
        std::snprintf(buf, sizeof buf, "timed out after %g s (--timeout)", timeout);
        r.note = buf;
    } else if (WIFSIGNALED(status)) {
        r.outcome = Outcome::Failed;
        r.note = std::string("crashed: ") + strsignal(WTERMSIG(status));
    } else {
        const int code = WEXITSTATUS(status);
        r.outcome = code == kExitClean ? Outcome::Passed : code == kExitBadInput ? Outcome::BadInput : Outcome::Failed;
        if (code != kExitClean && code != kExitUnhandled && code != kExitBadInput)
            r.note = "exited with status " + std::to_string(code);
    }
    return r;
}

/// The result of a scene run several times (--repeat): its first run where all agree; otherwise it
/// is flaky, and fails with its first failing run and a note of how many runs passed. Its time is
/// the mean of its runs'.
Result combine_repeats(std::vector<Result>& runs, bool& flaky) {
    std::size_t passed = 0, failing = 0, chosen = runs.size();
    double seconds = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        passed += runs[i].outcome == Outcome::Passed;
        const bool fails = runs[i].outcome == Outcome::Failed || runs[i].outcome == Outcome::BadInput;
        if (fails && !failing++) chosen = i;
        seconds += runs[i].seconds;
    }
    // Runs skipped by --fail-fast neither pass nor fail.
    flaky = passed && failing;
    if (chosen == runs.size()) chosen = 0;
    Result out = std::move(runs[chosen]);
    out.seconds = seconds / static_cast<double>(runs.size());
    if (flaky) {
        if (out.outcome != Outcome::BadInput) out.outcome = Outcome::Failed;
        const std::string note = "flaky: passed " + std::to_string(passed) + " of " + std::to_string(runs.size()) + " runs";
        out.note = out.note.empty() ? note : note + "; " + out.note;
    }
    return out;
}

/// Runs every scene, `jobs` at a time; `done(i)` is called as each finishes.
template <class Done>
void run_all(const std::vector<Scene>& scenes, std::vector<Result>& results, const std::vector<bool>& skip,
             const TestOptions& o, Done done) {
    const std::string exe = self_path();
    // Two or three pipes a scene: many jobs may need more descriptors than the usual soft limit of 1024.
    if (rlimit limit{}; ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<Child> running;
    std::size_t next = 0;
    // SIGTERM or SIGINT to the runner ends the runs too, instead of leaving them behind.
    const ChildSignalGuard signals;
    const auto stop_on_signal = [&running] {
        if (const int signal = ChildSignalGuard::pending()) {
            std::vector<pid_t> pids;
            for (const Child& c : running) pids.push_back(c.pid);
            stop_children_and_exit(pids, signal);
        }
    };
    for (;;) {
        stop_on_signal();
        while (running.size() < o.jobs && next < scenes.size()) {
            const std::size_t i = next++;
            if (skip[i]) {
                done(i);
                continue;
            }
            Child c;
            c.index = i;
            // The page, and the JSON report for a page made later from it (korvex merge --html).
            c.wants_data = !o.html.empty() || !o.json.empty();
            std::string error;
            if (!spawn(c, exe, scenes[i].path, o, error)) {
                results[i].outcome = Outcome::Failed;
                results[i].note = "could not start a process: " + error;
                done(i);
                continue;
            }
            running.push_back(std::move(c));
        }
        if (running.empty()) break;
        std::vector<pollfd> fds;
        for (const Child& c : running) {
            if (c.out >= 0) fds.push_back({c.out, POLLIN, 0});
            if (c.err >= 0) fds.push_back({c.err, POLLIN, 0});
            if (c.data >= 0) fds.push_back({c.data, POLLIN, 0});
        }
        if (!fds.empty()) ::poll(fds.data(), fds.size(), 100);
        stop_on_signal();
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            for (Child& c : running) {
                bool ignored = false;
                if (c.out == p.fd) drain(c.out, c.report_text, ignored, std::size_t{16} << 20);
                else if (c.err == p.fd) drain(c.err, c.err_text, c.err_truncated, kMaxCaptured);
                else if (c.data == p.fd) drain(c.data, c.data_text, c.data_truncated, kMaxReportData);
            }
        }
        const auto now = Clock::now();
        for (auto it = running.begin(); it != running.end();) {
            if (!it->timed_out && o.timeout > 0 && std::chrono::duration<double>(now - it->started).count() > o.timeout) {
                ::kill(it->pid, SIGKILL);
                it->timed_out = true;
            }
            if (it->out < 0 && it->err < 0 && it->data < 0) {
                results[it->index] = finish(*it, o.timeout);
                done(it->index);
                it = running.erase(it);
            } else if (it->timed_out) {
                // A grandchild may hold the pipes open: stop reading them.
                for (int* fd : {&it->out, &it->err, &it->data}) {
                    if (*fd >= 0) ::close(*fd);
                    *fd = -1;
                }
                ++it;
            } else {
                ++it;
            }
        }
    }
}

/// The outcome as the JSON report and the page name it.
const char* outcome_name(Outcome o);

std::vector<std::string> failure_lines(const Result& r);

SceneReport scene_report(const Scene& s, const Result& r) {
    return SceneReport{
        s.path, outcome_name(r.outcome), r.seconds, r.note, failure_lines(r), r.report, r.output, s.argument, s.key, r.data};
}

/// The outcome as the JSON report and the page name it.
const char* outcome_name(Outcome o) {
    // In the order of Outcome; a new outcome needs its name at the same position.
    static const char* names[] = {"passed", "failed", "bad input", "skipped"};
    return names[static_cast<int>(o)];
}

const char* outcome_word(Outcome o) {
    switch (o) {
        case Outcome::Passed: return "PASS";
        case Outcome::Failed: return "FAIL";
        case Outcome::BadInput: return "ERROR";
        case Outcome::Skipped: return "SKIP";
    }
    return "?";
}

/// The lines that say why a scene failed: the failures of its report, else its last lines of output.
std::vector<std::string> failure_lines(const Result& r) {
    std::vector<std::string> lines;
    if (r.outcome == Outcome::Passed || r.outcome == Outcome::Skipped) return lines;
    if (!r.note.empty()) lines.push_back(r.note);
    if (r.report.is_object() && r.report.contains("failures"))
        for (const auto& f : r.report["failures"]) lines.push_back(f.get<std::string>());
    // Bad input adds the output even when there is a note, as the loader's messages are found
    // there. A failure falls back on it only when neither a note nor the report gave a line.
    if (r.outcome == Outcome::BadInput || (lines.empty() && r.outcome == Outcome::Failed)) {
        std::size_t start = 0;
        while (start < r.output.size()) {
            std::size_t end = r.output.find('\n', start);
            if (end == std::string::npos) end = r.output.size();
            // Blank lines are left out: "a\n\nb" gives "a" and "b". The last line needs no
            // newline, since `end` is then the length of the text.
            if (end > start) lines.push_back(r.output.substr(start, end - start));
            start = end + 1;
        }
    }
    return lines;
}

/// Writes a report; the message on failure.
bool write_text(const std::string& path, const std::string& text, const char* what) {
    if (const std::string e = write_output_file(path, text); !e.empty()) {
        std::fprintf(stderr, "korvex test: cannot write %s to %s: %s\n", what, quote_outside(path).c_str(), e.c_str());
        return false;
    }
    return true;
}

int test(const TestOptions& o_in) {
    TestOptions o = o_in;
    if (o.jobs == 0) o.jobs = std::max(1u, std::thread::hardware_concurrency());
    std::optional<Shard> shard;
    if (o.shard == "auto") {
        std::string error;
        shard = shard_from_environment([](const char* name) { return std::getenv(name); }, o.shard_count, error);
        if (!shard) return bad_input(error);
    } else if (!o.shard.empty() && !(shard = parse_shard(o.shard))) {
        return bad_input("--shard must be K/N with 1 <= K <= N <= " + std::to_string(kMaxShards) + ", or auto, got " +
                         quote_outside(o.shard));
    }
    if (o.shard_count && o.shard != "auto") return bad_input("--shard-count goes with --shard auto");
    if (!o.durations.empty() && o.shard.empty()) return bad_input("--durations goes with --shard");
    std::optional<std::map<std::string, double>> durations;
    if (!o.durations.empty()) {
        std::string error;
        if (!(durations = read_durations(o.durations, error))) return bad_input(error);
    }
    // Standard output holds one thing: a report written there moves the lines to standard error.
    if ((o.junit == "-") + (o.json == "-") + (o.html == "-") > 1)
        return bad_input("only one of --junit, --json and --html can write to standard output (-)");
    if (!(o.timeout >= 0)) return bad_input("--timeout must be 0 (none) or more seconds");

    std::vector<Scene> scenes;
    for (std::size_t argument = 0; argument < o.paths.size(); ++argument) {
        const std::string& given = o.paths[argument];
        std::error_code ec;
        const auto status = fs::status(given, ec);
        if (fs::is_directory(status)) {
            std::vector<Scene> found;
            if (const std::string e = find_scene_files(given, argument, found); !e.empty()) return bad_input(e);
            std::sort(found.begin(), found.end(), [](const Scene& a, const Scene& b) { return a.key < b.key; });
            scenes.insert(scenes.end(), found.begin(), found.end());
        } else if (fs::exists(status)) {
            scenes.push_back({given, fs::path(given).lexically_normal().generic_string(), false, argument});
        } else {
            return bad_input("no such file or folder: " + quote_outside(given));
        }
    }
    // The same file named twice (directly and through its folder) runs once.
    {
        std::vector<Scene> unique;
        std::unordered_set<std::string> seen;
        for (Scene& s : scenes) {
            std::error_code ec;
            if (seen.insert(fs::weakly_canonical(s.path, ec).string()).second) unique.push_back(std::move(s));
        }
        scenes = std::move(unique);
    }
    if (!o.exclude.empty() || !o.names.empty()) {
        std::vector<Scene> chosen;
        for (Scene& s : scenes)
            if (!excluded(s, o.exclude) && named(s, o.names)) chosen.push_back(std::move(s));
        scenes = std::move(chosen);
    }
    if (shard) {
        std::vector<std::string> paths, keys;
        for (const Scene& s : scenes) {
            paths.push_back(s.path);
            keys.push_back(s.key);
        }
        const auto shares = plan_shares(paths, keys, shard->count, durations ? &*durations : nullptr);
        std::vector<Scene> mine;
        for (std::size_t i = 0; i < scenes.size(); ++i)
            if (shares[i] == shard->index - 1) mine.push_back(scenes[i]);
        scenes = std::move(mine);
    }

    // JSON files in a folder that are not scenes (reports, package files) are not run; a file
    // named on the command line is, so that its run says what is wrong with it.
    std::vector<SceneHead> heads;
    {
        std::vector<Scene> kept;
        std::vector<std::string> others;
        for (Scene& s : scenes) {
            SceneHead head = read_head(s.path);
            if (!head.scene && s.found) {
                others.push_back(s.path);
                continue;
            }
            heads.push_back(std::move(head));
            kept.push_back(std::move(s));
        }
        scenes = std::move(kept);
        if (!others.empty() && log_options().verbose) {
            std::string line = "korvex test: not scenes (no \"format\": \"korvex-scene\"), not run:";
            for (const std::string& p : others) line += " " + p;
            std::fprintf(stderr, "%s\n", escape_controls(line, false).c_str());
        }
    }
    // A report written over a scene that runs (or over another report) would lose it; one over a
    // file of the folder that is not a scene replaces it.
    {
        std::vector<NamedFile> inputs{{"the --durations file", o.durations}};
        for (const Scene& sc : scenes) inputs.push_back({"the scene", sc.path});
        if (const auto clash =
                output_clash(inputs, {{"--junit", o.junit}, {"--json", o.json}, {o.report ? "--output" : "--html", o.html}}))
            return bad_input(*clash);
    }

    std::vector<Result> results(scenes.size());
    std::vector<bool> skip(scenes.size(), false);
    for (std::size_t i = 0; i < scenes.size(); ++i)
        for (const std::string& f : heads[i].fixtures)
            if (std::find(o.with.begin(), o.with.end(), f) == o.with.end()) {
                skip[i] = true;
                results[i].outcome = Outcome::Skipped;
                results[i].note = "needs the fixture " + quote_outside(f) + "; give --with " + f;
                break;
            }

    std::FILE* lines = o.html == "-" || o.json == "-" || o.junit == "-" ? stderr : stdout;
    if (shard && !shard->source.empty())
        std::fprintf(stderr, "korvex test: shard %llu/%llu from %s\n", static_cast<unsigned long long>(shard->index),
                     static_cast<unsigned long long>(shard->count), escape_controls(shard->source, false).c_str());
    if (o.list) {
        for (std::size_t i = 0; i < scenes.size(); ++i)
            if (!skip[i]) std::printf("%s\n", escape_controls(scenes[i].path, false).c_str());
        return kExitClean;
    }

    if (!o.html.empty() && o.html != "-") {
        // Checked before the scenes run, so that a long suite does not end in a page it cannot write.
        const fs::path page(o.html);
        const fs::path folder = page.has_parent_path() ? page.parent_path() : fs::path(".");
        std::error_code ec;
        if (fs::is_directory(page, ec))
            return bad_input("the page's path " + quote_outside(o.html) + " is a folder; name the HTML file to write");
        if (!fs::is_directory(folder, ec))
            return bad_input("no folder " + quote_outside(folder.string()) + " to write the page " + quote_outside(o.html) +
                             " in");
    }
    if (!o.html.empty() || !o.json.empty()) {
        // Checked once here rather than by every run.
        std::vector<std::uint64_t> frames;
        bool end = false;
        int w = 0, h = 0;
        if (o.snapshots)
            if (auto e = parse_snapshot_frames(*o.snapshots, frames, end)) return bad_input(*e);
        if (o.snapshot_size)
            if (auto e = parse_snapshot_size(*o.snapshot_size, w, h)) return bad_input(*e);
    }

    const auto started = Clock::now();
    std::vector<bool> finished(scenes.size(), false);
    std::size_t printed = 0;
    // Lines go out in the order of the scenes, each as soon as every scene before it is done.
    std::vector<std::string> page_scenes(o.html.empty() ? 0 : scenes.size());
    // --repeat N runs each scene N times in a row: run e is scene e / N.
    const std::size_t repeat = o.repeat;
    std::vector<Scene> runs;
    std::vector<Result> run_results;
    std::vector<bool> run_skip;
    for (std::size_t i = 0; i < scenes.size(); ++i)
        for (std::size_t r = 0; r < repeat; ++r) {
            runs.push_back(scenes[i]);
            run_results.push_back(results[i]);
            run_skip.push_back(skip[i]);
        }
    std::vector<std::vector<Result>> repeats(repeat > 1 ? scenes.size() : 0);
    std::vector<bool> run_done(runs.size(), false);
    std::size_t flaky = 0;
    bool stopped = false;
    run_all(runs, run_results, run_skip, o, [&](std::size_t e) {
        run_done[e] = true;
        const std::size_t i = e / repeat;
        if (repeat == 1) {
            results[i] = std::move(run_results[e]);
        } else {
            repeats[i].push_back(std::move(run_results[e]));
            if (repeats[i].size() < repeat) return;
            bool was_flaky = false;
            results[i] = combine_repeats(repeats[i], was_flaky);
            flaky += was_flaky;
            repeats[i].clear();
        }
        if (o.fail_fast && !stopped && (results[i].outcome == Outcome::Failed || results[i].outcome == Outcome::BadInput)) {
            // No run starts after this; the ones under way end as they would.
            stopped = true;
            for (std::size_t later = 0; later < runs.size(); ++later)
                if (!run_done[later] && !run_skip[later]) {
                    run_skip[later] = true;
                    run_results[later] = Result{};
                    run_results[later].outcome = Outcome::Skipped;
                    run_results[later].note = "not run: an earlier scene failed (--fail-fast)";
                }
        }
        finished[i] = true;
        if (!o.html.empty()) {
            // Made as each run ends, while the others still run.
            page_scenes[i] = page_scene(scene_report(scenes[i], results[i]));
            // The JSON report copies the data in as well.
            if (o.json.empty()) results[i].data.clear();
        }
        while (printed < scenes.size() && finished[printed]) {
            const Result& r = results[printed];
            std::string line = std::string(outcome_word(r.outcome)) + " " + scenes[printed].path;
            if (r.outcome == Outcome::Skipped) line += " (" + r.note + ")";
            else line += " (" + seconds_text(r.seconds) + " s)";
            std::fprintf(lines, "%s\n", escape_controls(line, false).c_str());
            if (r.outcome == Outcome::Failed || r.outcome == Outcome::BadInput)
                for (const std::string& l : failure_lines(r))
                    std::fprintf(lines, "    %s\n", escape_controls(l, false).c_str());
            std::fflush(lines);
            ++printed;
        }
    });
    const double total = std::chrono::duration<double>(Clock::now() - started).count();

    std::vector<SceneReport> reports;
    reports.reserve(scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        reports.push_back(scene_report(scenes[i], results[i]));
        results[i].data.clear();
    }
    const SuiteTotals totals = count_outcomes(reports, total);
    const std::size_t failed = totals.failed, bad = totals.bad_input;
    std::fprintf(lines, "%s%s\n", summary_line(totals).c_str(),
                 flaky ? (", " + std::to_string(flaky) + " flaky").c_str() : "");

    bool written = true;
    if (!o.junit.empty() && !write_text(o.junit, junit_xml(reports, totals), "the JUnit report")) written = false;
    std::optional<ShareRecord> share;
    if (shard) share = ShareRecord{shard->index, shard->count};
    if (!o.json.empty() && !write_text(o.json, json_report(reports, totals, share), "the JSON report")) written = false;
    if (!o.html.empty()) {
        const nlohmann::ordered_json counts = page_counts(totals, scenes.size());
        if (const std::string e = write_report_file(o.html, o.report ? "korvex report" : "korvex test", counts, page_scenes);
            !e.empty()) {
            std::fprintf(stderr, "korvex %s: %s\n", o.report ? "report" : "test", escape_controls(e, false).c_str());
            written = false;
        } else if (o.report && o.html != "-") {
            std::printf("wrote %s\n", escape_controls(o.html, false).c_str());
        }
    }
    if (o.report) return written ? kExitClean : kExitUnhandled;
    if (bad) return kExitBadInput;
    return failed || !written ? kExitUnhandled : kExitClean;
}

/// The options `test` and `report` share: how the scenes run, and the pictures of the page.
/// `page_flag` ("With --html: " for test) starts the help of the picture options.
std::pair<CLI::Option*, CLI::Option*> add_run_options(CLI::App* cmd, TestOptions& o, const std::string& page_flag) {
    const auto help = [&page_flag](std::string text) {
        if (page_flag.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return page_flag + text;
    };
    scene_path(cmd->add_option("PATH", o.paths, "Scene files, or folders searched for *.json")->required());
    cmd->add_option("-j,--jobs", o.jobs, "Scenes run at once (default: the number of cores)")->check(CLI::Range(1u, 1024u));
    choices(cmd->add_option("--fail-on", o.fail_on, "Fail a scene that logs a line at this level or above (default error)"),
            {"warning", "error"});
    cmd->add_option("--with", o.with, "Offer a fixture (such as network): run the scenes that require it");
    cmd->add_option("--timeout", o.timeout, "Stop and fail a scene after this many seconds (default 600; 0: none)");
    choices(cmd->add_option("--platform", o.platform,
                            "Run every scene on this platform: android or desktop (as run --platform)"),
            {"android", "desktop"});
    cmd->add_option("--java-classpath", o.java_classpath,
                    "Class path of the Java VM that each scene's Java bridge starts (as run --java-classpath)");
    add_max_memory_option(*cmd, o.max_memory);
    auto* shots = cmd->add_option("--snapshots", o.snapshots,
                                  help("pictures after these frames, as 60,120,end, or none (default: each scene's "
                                       "\"test\" snapshots)"));
    auto* size =
        cmd->add_option("--snapshot-size", o.snapshot_size, help("the pictures' size, WIDTHxHEIGHT (default 320x180)"));
    return {shots, size};
}

}  // namespace

void add_test_command(CLI::App& app, const Registry&, int& status) {
    auto o = std::make_shared<TestOptions>();
    auto* cmd = app.add_subcommand("test", "Run scene files as tests, each in its own process, several at a time.");
    const auto [shots, size] = add_run_options(cmd, *o, "With --html: ");
    cmd->add_option("--shard", o->shard,
                    "Run only share K of N (K/N): a stable share, by each scene's path; auto: K and N from the job "
                    "system (Slurm array, Kubernetes indexed Job, GitLab, CircleCI, Buildkite)")
        ->option_text("K/N|auto");
    cmd->add_option("--shard-count", o->shard_count, "With --shard auto: N where the job system gives only K")
        ->option_text("N")
        ->check(CLI::Range(std::uint64_t{1}, kMaxShards));
    cmd->add_option("--durations", o->durations,
                    "With --shard: balance the shares by the scenes' times in this earlier --json report")
        ->option_text("FILE");
    cmd->add_option("--exclude", o->exclude,
                    "Leave out the scenes whose path, path below the folder or file name "
                    "matches this glob (repeatable)")
        ->option_text("GLOB");
    cmd->add_option("-k", o->names, "Run only the scenes whose path contains PATTERN (repeatable: any of them)")
        ->option_text("PATTERN");
    cmd->add_option("--repeat", o->repeat, "Run each scene N times, and report as flaky the ones whose runs differ")
        ->check(CLI::Range(std::size_t{1}, std::size_t{10000}))
        ->option_text("N");
    cmd->add_flag("--fail-fast", o->fail_fast, "Start no scene after one fails (the rest are skipped)");
    cmd->add_flag("--list", o->list, "Print the scenes that would run, and run none");
    cmd->add_option("--junit", o->junit, "Write a JUnit XML report to FILE (-: standard output)")->option_text("FILE");
    cmd->add_option("--json", o->json, "Write a JSON report to FILE (-: standard output)")->option_text("FILE");
    cmd->add_option("--html", o->html, "Write the report page (one self-contained HTML file) to FILE (docs/report.md)");
    cmd->callback([o, &status, shots = shots, size = size] {
        if (o->html.empty() && o->json.empty() && (shots->count() || size->count())) {
            std::fprintf(stderr, "korvex test: --snapshots and --snapshot-size need --html or --json\n");
            status = kExitBadInput;
            return;
        }
        status = test(*o);
    });
}

void add_report_command(CLI::App& app, const Registry&, int& status) {
    auto o = std::make_shared<TestOptions>();
    o->report = true;
    auto* cmd = app.add_subcommand("report",
                                   "Run scene files as test does and write one HTML page that shows how each "
                                   "went: outcome and expectations, state diagrams, timeline, log, variables, "
                                   "pictures.");
    add_run_options(cmd, *o, "");
    cmd->add_option("-o,--output", o->html, "The HTML file to write, or - for standard output")->required();
    cmd->callback([o, &status] { status = test(*o); });
}

}  // namespace korvex::cli
