#include "child_process.h"
#include "fork_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace korvex::cli {

namespace {

volatile sig_atomic_t received = 0;
struct sigaction previous_term {
}, previous_int{};
int guards = 0;

extern "C" void record_signal(int signal) { received = signal; }

/// How long children get to end by the forwarded signal before they are killed.
constexpr auto kGrace = std::chrono::seconds(5);

}  // namespace

pid_t spawn_child(const std::string& exe, const std::vector<std::string>& args,
                  const std::vector<std::pair<int, int>>& descriptors, std::string& error) {
    // A run of this program is forked from the fork server where there is one (fork_server.h).
    if (pid_t forked = -1; fork_server_spawn(exe, args, descriptors, forked, error)) return forked;
    // Everything the child needs is made before the fork: between fork and exec only calls that are
    // safe in a copy of a process that may have other threads are made.
    std::vector<std::string> argv_text = args;
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (descriptors.size() > 16) {
        error = "too many descriptors for a child";
        return -1;
    }
    int highest = 2;
    for (const auto& [target, source] : descriptors) highest = std::max(highest, target);
    bool gives_stdin = false;
    for (const auto& d : descriptors) gives_stdin = gives_stdin || d.first == 0;
    // The child writes errno here when exec fails; the pipe closes by itself when exec succeeds.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (pid == 0) {
        int failure = 0;
        // Ends with the runner; a runner that ended before the request took effect is seen as a
        // new parent.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failure = errno;
        if (!failure && ::getppid() != parent) ::_exit(127);
        // Copied out of the way first, so that a source that is also another's target (a runner
        // started with its standard streams closed) is not overwritten before it is copied.
        int copies[16];
        const std::size_t n = descriptors.size();
        for (std::size_t i = 0; i < n && !failure; ++i)
            if ((copies[i] = ::fcntl(descriptors[i].second, F_DUPFD_CLOEXEC, highest + 1)) < 0) failure = errno;
        for (std::size_t i = 0; i < n && !failure; ++i)
            if (::dup2(copies[i], descriptors[i].first) < 0) failure = errno;
        if (!failure && !gives_stdin) {
            const int null = ::open("/dev/null", O_RDONLY);
            if (null < 0 || (null != 0 && ::dup2(null, 0) < 0)) failure = errno;
        }
        if (!failure) {
            ::execve(exe.c_str(), argv.data(), environ);
            failure = errno;
        }
        [[maybe_unused]] const ssize_t w = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    int failure = 0;
    ssize_t n;
    while ((n = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof failure)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        error = std::strerror(failure);
        return -1;
    }
    return pid;
}

ChildSignalGuard::ChildSignalGuard() {
    if (guards++ > 0) return;
    received = 0;
    struct sigaction action {};
    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for the children returns to look at the signal
    ::sigaction(SIGTERM, &action, &previous_term);
    ::sigaction(SIGINT, &action, &previous_int);
    // A signal the runner was started to ignore (SIGINT in a shell's background job) stays ignored.
    if (previous_term.sa_handler == SIG_IGN) ::sigaction(SIGTERM, &previous_term, nullptr);
    if (previous_int.sa_handler == SIG_IGN) ::sigaction(SIGINT, &previous_int, nullptr);
}

ChildSignalGuard::~ChildSignalGuard() {
    if (--guards > 0) return;
    ::sigaction(SIGTERM, &previous_term, nullptr);
    ::sigaction(SIGINT, &previous_int, nullptr);
}

int ChildSignalGuard::pending() { return received; }

void stop_children_and_exit(const std::vector<pid_t>& children, int signal) {
    for (pid_t pid : children) ::kill(pid, signal);
    std::vector<pid_t> left = children;
    const auto deadline = std::chrono::steady_clock::now() + kGrace;
    while (!left.empty()) {
        const bool late = std::chrono::steady_clock::now() >= deadline;
        for (auto it = left.begin(); it != left.end();) {
            if (late) ::kill(*it, SIGKILL);
            int status = 0;
            const pid_t r = ::waitpid(*it, &status, late ? 0 : WNOHANG);
            if (r == *it || (r < 0 && errno == ECHILD)) it = left.erase(it);
            else ++it;
        }
        if (!left.empty() && !late) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace korvex::cli
