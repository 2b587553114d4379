#pragma once
// The fork server of `korvex test` and `korvex report`: a copy of the runner made at the very start
// of main(), before anything was parsed, loaded or set, that starts each scene's run by forking
// itself instead of the runner executing itself anew. A run then skips loading the program and its
// libraries, and still starts from the state of a fresh process (class-wide state is per run).
//
// Each run is made a child of the runner itself (the server makes it with CLONE_PARENT; where that
// is refused, it forks a go-between that forks the run and ends at once, and the runner, the child
// subreaper, takes the orphaned run as its child), so that the runner waits for it, times it out
// and signals it as it does a child it executed.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace korvex::cli {

/// What a run started by the fork server calls: the runner's own entry with the run's arguments.
using ForkServerEntry = int (*)(int argc, char** argv);

/// Set-up the server does once, before its first run, for every run to start from (each run has
/// its own copy of what it made).
using ForkServerWarm = void (*)();

/// Starts the fork server when the command line names `test` or `report`; does nothing otherwise
/// or when it cannot be started (runs are then executed as before). Call first thing in main().
/// The server calls `warm` (when given) before it takes its first request.
void start_fork_server(int argc, char** argv, ForkServerEntry entry, ForkServerWarm warm = nullptr);

/// Starts a run of this program with `args` through the fork server, with spawn_child's contract:
/// each pair of `descriptors` is (descriptor of the run, descriptor of this process), standard input
/// is /dev/null unless given, the run ends when the runner ends. False when there is no server for
/// `exe` (the caller executes it itself); true with the run's id, or -1 and `error`.
bool fork_server_spawn(const std::string& exe, const std::vector<std::string>& args,
                       const std::vector<std::pair<int, int>>& descriptors, pid_t& pid, std::string& error);

}  // namespace korvex::cli
