#pragma once
// Which share of a suite this machine runs: K/N as given, or taken from the job system it runs
// under (`--shard auto`), and which scenes fall in each share: by path hash, or balanced by the
// durations of an earlier run.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvex::cli {

struct Shard {
    std::uint64_t index = 1;  // K, from 1
    std::uint64_t count = 1;  // N
    /// The job system it came from ("a Slurm job array (SLURM_ARRAY_TASK_ID=3, ...)"), or empty.
    std::string source;
};

/// The largest N that --shard accepts.
inline constexpr std::uint64_t kMaxShards = 100000;

/// "K/N" with 1 <= K <= N <= kMaxShards, or nullopt.
std::optional<Shard> parse_shard(const std::string& text);

/// Reads an environment variable: nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

/// The share from the job systems' variables. `count` is --shard-count (N for a system that gives
/// only an index). Sets `error` (naming the variables) when none is set, one is set only in part or
/// with a bad value, or two give different shares.
std::optional<Shard> shard_from_environment(const EnvironmentLookup& env, std::optional<std::uint64_t> count,
                                            std::string& error);

/// FNV-1a over the key: the same share on every machine and with every standard library.
std::uint64_t stable_hash(std::string_view s);

/// Seconds per scene path, read from an earlier `korvex test --json` report (or a merged one).
/// Sets `error` when the file cannot be read or is not such a report.
std::optional<std::map<std::string, double>> read_durations(const std::string& path, std::string& error);

/// The share (0 .. count-1) of each scene. Without durations, each scene's key hashes to its share.
/// With them, scenes whose path has a duration are spread longest first, each to the share with
/// the least time so far (ties to the lower share); a scene without one goes to its hash's share
/// and counts there with the median of the known durations. The same inputs give the same shares.
std::vector<std::uint64_t> plan_shares(const std::vector<std::string>& paths, const std::vector<std::string>& keys,
                                       std::uint64_t count, const std::map<std::string, double>* durations);

}  // namespace korvex::cli
