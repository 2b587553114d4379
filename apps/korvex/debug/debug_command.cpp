// `korvex debug FILE`: the scene under the debugger, watched and steered from a page in the
// browser (docs/debugging.md).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "access_token.h"
#include "commands.h"
#include "debug_server.h"
#include "debug_session.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene_file/scene_loader.h"

extern char** environ;

namespace korvex::cli {

namespace {

struct DebugOptions {
    std::string file;
    int port = 0;
    std::string bind = "127.0.0.1";
    bool open = false;
};

int bad_input(const std::string& message) {
    std::fprintf(stderr, "korvex debug: %s\n", escape_controls(message, false).c_str());
    return kExitBadInput;
}

/// A page that sends the browser on to the debugger's address, in a folder only this user can read.
/// The browser is started on this file rather than on the address itself, so that the token never
/// stands on a command line, where every user of the machine can read it (`ps`). Removed when the
/// debugger ends.
class RedirectPage {
public:
    explicit RedirectPage(const std::string& url) {
        const char* base = std::getenv("XDG_RUNTIME_DIR");
        std::string folder = std::string(base && *base ? base : "/tmp") + "/korvex-debug-XXXXXX";
        if (!::mkdtemp(folder.data())) return;
        folder_ = folder;
        const std::string path = folder_ + "/open.html";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return;
        std::string href;  // the address as an attribute's value
        for (char c : url) {
            switch (c) {
                case '&': href += "&amp;"; break;
                case '"': href += "&quot;"; break;
                case '<': href += "&lt;"; break;
                case '>': href += "&gt;"; break;
                default: href += c;
            }
        }
        const std::string page =
            "<!DOCTYPE html><meta charset=\"utf-8\"><title>korvex debug</title>"
            "<meta http-equiv=\"refresh\" content=\"0;url=" +
            href +
            "\">"
            "<a href=\"" +
            href + "\">korvex debug</a>\n";
        const bool whole = ::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size());
        if (::close(fd) == 0 && whole) path_ = path;
    }
    ~RedirectPage() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    RedirectPage(const RedirectPage&) = delete;
    RedirectPage& operator=(const RedirectPage&) = delete;

    /// The page's path, empty when it could not be written.
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

/// Starts the system's browser on `target` (a file or an address), without a shell between.
void open_browser(const std::string& target) {
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        std::fprintf(stderr, "korvex debug: could not start a browser (xdg-open); open the address above\n");
        return;
    }
    // Reaped on a thread of its own, so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

int debug(const DebugOptions& o, const Registry& registry) {
    Diagnostics errors;
    auto text = read_scene_file(o.file == "-" ? "/dev/stdin" : o.file, errors);
    if (!text) {
        for (const Diagnostic& d : errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }
    std::string token;
    try {
        token = make_access_token();
    } catch (const std::exception& e) {
        return bad_input(e.what());
    }

    // SIGINT and SIGTERM end the server from a thread that waits for them; the other threads,
    // started after this, never take them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    DebugSession session(registry, o.file == "-" ? "<stdin>" : o.file, std::move(*text));
    const auto load_errors = session.load();
    if (!load_errors.empty()) {
        for (const std::string& e : load_errors) std::fprintf(stderr, "%s\n", e.c_str());
        return kExitBadInput;
    }
    session.start();
    DebugServer server(session, token);
    if (auto e = server.bind(o.bind, o.port)) {
        session.stop();
        return bad_input(*e);
    }
    if (o.bind.rfind("127.", 0) != 0 && o.bind != "::1")
        std::fprintf(stderr,
                     "korvex debug: warning: listening on %s, not on this machine's loopback address: whoever can "
                     "reach it and learns the address below can steer this run and write tests beside the scene\n",
                     o.bind.c_str());
    // The one place the token is shown.
    std::printf("korvex debug: %s\n", server.url().c_str());
    std::fflush(stdout);
    std::unique_ptr<RedirectPage> redirect;
    if (o.open) {
        redirect = std::make_unique<RedirectPage>(server.url());
        if (redirect->path().empty())
            std::fprintf(stderr, "korvex debug: could not write the page that opens the browser; open the address above\n");
        else open_browser(redirect->path());
    }

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        session.stop();
        server.stop();
    });
    const bool served = server.serve();
    session.stop();
    // The stopper waits for a signal; one sent to ourselves ends it when serving ended otherwise.
    ::kill(::getpid(), SIGTERM);
    stopper.join();
    if (!served) {
        std::fprintf(stderr, "korvex debug: the server stopped listening\n");
        return kExitUnhandled;
    }
    return kExitClean;
}

}  // namespace

void add_debug_command(CLI::App& app, const Registry& registry, int& status) {
    auto o = std::make_shared<DebugOptions>();
    auto* cmd =
        app.add_subcommand("debug", "Watch and steer a scene as it runs, from a page in the browser (docs/debugging.md).");
    cmd->add_option("FILE", o->file, "Scene file (JSON), or - for standard input")->required();
    cmd->add_option("--port", o->port, "The port to listen on, 0 to 65535 (default 0: any free port)")
        ->check(CLI::Range(0, 65535));
    cmd->add_option("--bind", o->bind,
                    "The address to listen on (default 127.0.0.1); another address lets other machines in, with the token");
    cmd->add_flag("--open", o->open, "Open the page in the system's browser");
    cmd->callback([o, &registry, &status] { status = debug(*o, registry); });
}

}  // namespace korvex::cli
