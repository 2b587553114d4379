// `korvex debug FILE`: the scene under the debugger, watched and steered from a page in the
// browser (docs/debugging.md).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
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

/// Starts the system's browser on `url`, without a shell between.
void open_browser(const std::string& url) {
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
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
    if (o.open) open_browser(server.url());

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
    auto* cmd = app.add_subcommand("debug", "Watch and steer a scene as it runs, from a page in the browser (docs/debugging.md).");
    cmd->add_option("FILE", o->file, "Scene file (JSON), or - for standard input")->required();
    cmd->add_option("--port", o->port, "The port to listen on, 0 to 65535 (default 0: any free port)")
        ->check(CLI::Range(0, 65535));
    cmd->add_option("--bind", o->bind,
                    "The address to listen on (default 127.0.0.1); another address lets other machines in, with the token");
    cmd->add_flag("--open", o->open, "Open the page in the system's browser");
    cmd->callback([o, &registry, &status] { status = debug(*o, registry); });
}

}  // namespace korvex::cli
