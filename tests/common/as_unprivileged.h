#pragma once
// Runs a check as an unprivileged user, so that permission failures are real although the tests
// may run as root (whose access checks let every write through).

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace korvex::test {

/// Runs `body` as uid/gid 65534 in a forked child when the tests run as root (directly otherwise)
/// and returns the text it reports; the child's report travels back through a pipe.
inline std::string as_unprivileged(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        std::string report;
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) report = "could not drop privileges";
        else report = body();
        const ssize_t n = ::write(pipe_fds[1], report.data(), report.size());
        ::_exit(n == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return report;
}

}  // namespace korvex::test
