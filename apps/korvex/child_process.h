#pragma once
// Child processes of `korvex test` and `korvex report`, tied to the runner's life: a child ends
// when the runner ends however it ends (PR_SET_PDEATHSIG), and SIGTERM or SIGINT sent to the
// runner while children run is passed on to them; they are reaped before the runner ends by that
// signal itself.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace korvex::cli {

/// Starts `exe` with `args` (args[0] included). Each pair of `descriptors` is (descriptor of the
/// child, descriptor of this process it is a copy of); standard input is /dev/null unless given.
/// The child gets SIGKILL when this thread ends. Returns the child's id, or -1 with `error` set
/// (the reason the program could not be started, such as "No such file or directory").
pid_t spawn_child(const std::string& exe, const std::vector<std::string>& args,
                  const std::vector<std::pair<int, int>>& descriptors, std::string& error);

/// While one is alive, SIGTERM and SIGINT do not end the process at once but are recorded, so that
/// the loop that watches the children can pass them on (stop_children_and_exit).
class ChildSignalGuard {
public:
    ChildSignalGuard();
    ~ChildSignalGuard();
    ChildSignalGuard(const ChildSignalGuard&) = delete;
    ChildSignalGuard& operator=(const ChildSignalGuard&) = delete;

    /// The signal received since the guard was made, or 0.
    static int pending();
};

/// Sends `signal` to each child, reaps them (SIGKILL for those still running after a grace
/// period), and ends this process by `signal`, as it would have ended without the guard.
[[noreturn]] void stop_children_and_exit(const std::vector<pid_t>& children, int signal);

}  // namespace korvex::cli
