#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "lsp/server.h"

namespace korvex::cli {

namespace {

/// Writes all of `data` to `fd`; false when the client has gone.
bool write_all(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void add_lsp_command(CLI::App& app, const Registry& registry, int& status) {
    auto* cmd = app.add_subcommand(
        "lsp", "Serve the language server protocol on standard input and output, for editors of scene files.");
    // Editors often start servers with --stdio; standard input and output are the only channel.
    auto stdio = std::make_shared<bool>(false);
    cmd->add_flag("--stdio", *stdio, "Talk on standard input and output (the default and only channel)");
    cmd->callback([&registry, &status, stdio] {
        // The protocol has standard output to itself: anything else written there (a library's
        // message, say) goes to standard error instead.
        const int protocol = ::dup(STDOUT_FILENO);
        if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            std::perror("korvex lsp");
            status = kExitUnhandled;
            return;
        }
        // A client that goes away ends the server at the end of its input, not by a signal.
        std::signal(SIGPIPE, SIG_IGN);
        status = lsp::serve(
            lsp::fd_source(STDIN_FILENO), [protocol](const std::string& frame) { write_all(protocol, frame); }, registry);
    });
}

}  // namespace korvex::cli
