#include "fork_server.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace korvex::cli {

namespace {

constexpr std::size_t kMaxDescriptors = 16;
constexpr std::size_t kMaxMessage = 1 << 16;

int server_socket = -1;  // the runner's end
std::string server_exe;  // the program the server stands in for

std::string self_exe() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

void put_u32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

bool get_u32(std::string_view& in, std::uint32_t& v) {
    if (in.size() < sizeof v) return false;
    std::memcpy(&v, in.data(), sizeof v);
    in.remove_prefix(sizeof v);
    return true;
}

/// Every descriptor from `first` on that has close-on-exec, as executing a program would close them.
std::vector<int> close_on_exec_descriptors(int first) {
    std::vector<int> found;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return found;
    const int own = ::dirfd(dir);
    std::vector<int> open;
    while (const dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (fd >= first && fd != own) open.push_back(fd);
    }
    ::closedir(dir);
    for (int fd : open) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC)) found.push_back(fd);
    }
    return found;
}

/// The server's own close-on-exec descriptors while it waits for requests (its socket, what its
/// set-up opened), found once: with these and a request's, a run knows every close-on-exec
/// descriptor it holds without reading /proc. Empty before the server has looked.
std::vector<int> server_close_on_exec;
bool server_looked = false;

/// The run itself: waits to be the runner's child, takes the runner's life as its own, sets up its
/// descriptors as spawn_child does, and runs the program's entry with the run's arguments.
/// `direct`: made straight from the server, which holds no descriptor beyond its own and the
/// request's; otherwise (a go-between's) the descriptors are looked up.
[[noreturn]] void run(std::vector<std::string>& args, const std::vector<std::pair<int, int>>& descriptors, pid_t runner,
                      ForkServerEntry entry, bool direct) {
    // Made by a go-between, this process becomes the runner's child once the go-between ends.
    for (long i = 0; ::getppid() != runner; ++i) {
        if (i > 10'000'000) ::_exit(127);
        ::sched_yield();
    }
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != runner) ::_exit(127);
    int highest = 2;
    bool gives_stdin = false;
    for (const auto& [target, source] : descriptors) {
        highest = std::max(highest, target);
        gives_stdin = gives_stdin || target == 0;
    }
    // Copied out of the way first, so that a source that is also another's target is not
    // overwritten before it is copied.
    int copies[kMaxDescriptors];
    for (std::size_t i = 0; i < descriptors.size(); ++i)
        if ((copies[i] = ::fcntl(descriptors[i].second, F_DUPFD_CLOEXEC, highest + 1)) < 0) ::_exit(127);
    for (std::size_t i = 0; i < descriptors.size(); ++i)
        if (::dup2(copies[i], descriptors[i].first) < 0) ::_exit(127);
    if (!gives_stdin) {
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || (null != 0 && ::dup2(null, 0) < 0)) ::_exit(127);
        if (null > 0) ::close(null);
    }
    const int first = highest + 1;
    if (direct && server_looked) {
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            ::close(copies[i]);
            if (descriptors[i].second >= first) ::close(descriptors[i].second);
        }
        for (int fd : server_close_on_exec)
            if (fd >= first) ::close(fd);
    } else {
        for (int fd : close_on_exec_descriptors(first)) ::close(fd);
    }
    // The runner raises its descriptor limit before it starts runs, and an executed run inherits
    // the raised one; the server was made before that.
    if (rlimit limit{}; ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::exit(entry(static_cast<int>(args.size()), argv.data()));
}

/// Starts a run as a child of the runner; its id, or minus the error number. The run is made with
/// CLONE_PARENT, the runner's child from the start. This skips the C library's fork(), which this
/// process does not need: it has one thread, holds no lock while it waits for requests, and has
/// no fork handlers to run (nothing it loaded registers one that a run relies on). Where the system
/// refuses CLONE_PARENT, a go-between is forked that forks the run and ends, and the orphaned run
/// becomes the runner's child (the runner is the child subreaper).
std::int32_t start_run(std::vector<std::string>& args, const std::vector<std::pair<int, int>>& descriptors, pid_t runner,
                       ForkServerEntry entry) {
    const long child = ::syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (child == 0) run(args, descriptors, runner, entry, true);
    if (child > 0) return static_cast<std::int32_t>(child);
    if (errno != EINVAL && errno != EPERM) return -errno;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -errno;
    std::int32_t answer = -ECHILD;
    const pid_t between = ::fork();
    if (between == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) run(args, descriptors, runner, entry, false);
        const std::int32_t r = grandchild > 0 ? grandchild : -errno;
        [[maybe_unused]] const ssize_t w = ::write(report[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(report[1]);
    if (between < 0) {
        answer = -errno;
    } else {
        while (::read(report[0], &answer, sizeof answer) < 0 && errno == EINTR) {}
        // Once the go-between is reaped, the run is the runner's child.
        while (::waitpid(between, nullptr, 0) < 0 && errno == EINTR) {}
    }
    ::close(report[0]);
    return answer;
}

/// The server's loop: one request (arguments, then the descriptors' targets; the descriptors
/// themselves ride along) at a time, answered with the run's id or minus the error number.
[[noreturn]] void serve(int sock, pid_t runner, ForkServerEntry entry) {
    std::string buffer(kMaxMessage, '\0');
    for (;;) {
        iovec io{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)];
        msghdr msg{};
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(sock, &msg, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(0);  // the runner is done
        std::vector<int> received;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                const auto* fds = reinterpret_cast<const int*>(CMSG_DATA(c));
                received.insert(received.end(), fds, fds + count);
            }
        std::string_view in(buffer.data(), static_cast<std::size_t>(n));
        std::vector<std::string> args;
        std::vector<std::pair<int, int>> descriptors;
        std::uint32_t count = 0;
        bool ok = get_u32(in, count);
        for (std::uint32_t i = 0; ok && i < count; ++i) {
            std::uint32_t length = 0;
            ok = get_u32(in, length) && length <= in.size();
            if (ok) {
                args.emplace_back(in.substr(0, length));
                in.remove_prefix(length);
            }
        }
        ok = ok && get_u32(in, count) && count == received.size() && !(msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
        for (std::uint32_t i = 0; ok && i < count; ++i) {
            std::uint32_t target = 0;
            ok = get_u32(in, target);
            descriptors.emplace_back(static_cast<int>(target), received[i]);
        }
        std::int32_t answer = -EINVAL;
        if (ok && !args.empty()) answer = start_run(args, descriptors, runner, entry);
        for (int fd : received) ::close(fd);
        while (::send(sock, &answer, sizeof answer, MSG_NOSIGNAL) < 0 && errno == EINTR) {}
    }
}

}  // namespace

void start_fork_server(int argc, char** argv, ForkServerEntry entry, ForkServerWarm warm) {
    bool wanted = false;
    for (int i = 1; i < argc; ++i)
        wanted = wanted || std::string_view(argv[i]) == "test" || std::string_view(argv[i]) == "report";
    if (!wanted) return;
    const std::string exe = self_exe();
    int sv[2];
    if (exe.empty() || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return;
    // Runs orphaned by their go-between become children of the runner.
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        ::close(sv[0]);
        ::close(sv[1]);
        return;
    }
    const pid_t runner = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(sv[0]);
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != runner) ::_exit(0);
        if (warm) warm();
        server_close_on_exec = close_on_exec_descriptors(0);
        server_looked = true;
        serve(sv[1], runner, entry);
    }
    ::close(sv[1]);
    if (pid < 0) {
        ::close(sv[0]);
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        return;
    }
    server_socket = sv[0];
    server_exe = exe;
}

bool fork_server_spawn(const std::string& exe, const std::vector<std::string>& args,
                       const std::vector<std::pair<int, int>>& descriptors, pid_t& pid, std::string& error) {
    if (server_socket < 0 || exe != server_exe || descriptors.size() > kMaxDescriptors) return false;
    std::string message;
    put_u32(message, static_cast<std::uint32_t>(args.size()));
    for (const std::string& a : args) {
        put_u32(message, static_cast<std::uint32_t>(a.size()));
        message += a;
    }
    put_u32(message, static_cast<std::uint32_t>(descriptors.size()));
    for (const auto& d : descriptors) put_u32(message, static_cast<std::uint32_t>(d.first));
    if (message.size() > kMaxMessage) return false;
    iovec io{message.data(), message.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    if (!descriptors.empty()) {
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        auto* fds = reinterpret_cast<int*>(CMSG_DATA(c));
        for (std::size_t i = 0; i < descriptors.size(); ++i) fds[i] = descriptors[i].second;
    }
    ssize_t sent;
    while ((sent = ::sendmsg(server_socket, &msg, MSG_NOSIGNAL)) < 0 && errno == EINTR) {}
    if (sent != static_cast<ssize_t>(message.size())) {
        // The server is gone: runs are executed from now on.
        ::close(server_socket);
        server_socket = -1;
        return false;
    }
    std::int32_t answer = 0;
    ssize_t got;
    while ((got = ::recv(server_socket, &answer, sizeof answer, 0)) < 0 && errno == EINTR) {}
    if (got != static_cast<ssize_t>(sizeof answer)) {
        ::close(server_socket);
        server_socket = -1;
        pid = -1;
        error = "the fork server ended";
        return true;
    }
    if (answer > 0) {
        pid = static_cast<pid_t>(answer);
        return true;
    }
    pid = -1;
    error = std::strerror(-answer);
    return true;
}

}  // namespace korvex::cli
