#include "shard_selection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <numeric>

#include <nlohmann/json.hpp>

#include "korvex/host/core/outside_text.h"

namespace korvex::cli {

namespace {

/// A job system's variables. K = (index - first) / step + 1, N = count.
struct JobSystem {
    const char* name;
    const char* index;
    const char* count;   // nullptr: N comes from --shard-count or KORVEX_SHARD_COUNT
    const char* first;   // the variable holding the first index, or nullptr
    const char* step;    // the variable holding the step between indexes, or nullptr
    std::uint64_t base;  // the first index when `first` is not set
};

constexpr JobSystem kSystems[] = {
    {"a Slurm job array", "SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_COUNT", "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_STEP",
     0},
    {"a Kubernetes indexed Job", "JOB_COMPLETION_INDEX", nullptr, nullptr, nullptr, 0},
    {"GitLab parallel jobs", "CI_NODE_INDEX", "CI_NODE_TOTAL", nullptr, nullptr, 1},
    {"CircleCI parallelism", "CIRCLE_NODE_INDEX", "CIRCLE_NODE_TOTAL", nullptr, nullptr, 0},
    {"Buildkite parallel jobs", "BUILDKITE_PARALLEL_JOB", "BUILDKITE_PARALLEL_JOB_COUNT", nullptr, nullptr, 0},
};

constexpr const char* kCountVariable = "KORVEX_SHARD_COUNT";

/// A whole decimal number, nothing around it.
std::optional<std::uint64_t> whole_number(const char* text) {
    if (!text || !*text) return std::nullopt;
    std::uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        if (v > (UINT64_MAX - 9) / 10) return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    return v;
}

std::string setting(const char* name, const char* value) { return std::string(name) + "=" + quote_outside(value); }

/// The share one system gives; nullopt with `error` empty when its index variable is not set.
std::optional<Shard> from_system(const JobSystem& s, const EnvironmentLookup& env, std::optional<std::uint64_t> count,
                                 std::string& error) {
    const char* index_text = env(s.index);
    if (!index_text) return std::nullopt;
    const auto index = whole_number(index_text);
    if (!index) {
        error = s.index + std::string(" is ") + quote_outside(index_text) + ", not a whole number";
        return std::nullopt;
    }
    std::string source = std::string(s.name) + " (" + setting(s.index, index_text);
    std::uint64_t n = 0;
    if (s.count) {
        const char* count_text = env(s.count);
        if (!count_text) {
            error = std::string(s.index) + " is set but " + s.count + " is not";
            return std::nullopt;
        }
        const auto c = whole_number(count_text);
        if (!c) {
            error = s.count + std::string(" is ") + quote_outside(count_text) + ", not a whole number";
            return std::nullopt;
        }
        n = *c;
        source += ", " + setting(s.count, count_text);
    } else if (count) {
        n = *count;
        source += ", --shard-count " + std::to_string(*count);
    } else if (const char* k = env(kCountVariable)) {
        const auto c = whole_number(k);
        if (!c) {
            error = std::string(kCountVariable) + " is " + quote_outside(k) + ", not a whole number";
            return std::nullopt;
        }
        n = *c;
        source += ", " + setting(kCountVariable, k);
    } else {
        error = std::string(s.index) + " gives the index but not the count: give --shard-count N or set " + kCountVariable;
        return std::nullopt;
    }
    std::uint64_t first = s.base, step = 1;
    if (s.first)
        if (const char* f = env(s.first)) {
            const auto v = whole_number(f);
            if (!v) {
                error = s.first + std::string(" is ") + quote_outside(f) + ", not a whole number";
                return std::nullopt;
            }
            first = *v;
            source += ", " + setting(s.first, f);
        }
    if (s.step)
        if (const char* t = env(s.step)) {
            const auto v = whole_number(t);
            if (!v || *v == 0) {
                error = s.step + std::string(" is ") + quote_outside(t) + ", not a whole number above 0";
                return std::nullopt;
            }
            step = *v;
            if (step != 1) source += ", " + setting(s.step, t);
        }
    source += ")";
    if (*index < first || (*index - first) % step != 0) {
        error = source + " gives no share: the index must be the first one or a step after it";
        return std::nullopt;
    }
    const std::uint64_t k = (*index - first) / step + 1;
    if (n < 1 || n > kMaxShards || k > n) {
        error = source + " gives share " + std::to_string(k) + " of " + std::to_string(n) +
                ", not 1 <= K <= N <= " + std::to_string(kMaxShards);
        return std::nullopt;
    }
    return Shard{k, n, source};
}

}  // namespace

std::optional<Shard> parse_shard(const std::string& s) {
    const auto slash = s.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const auto k = whole_number(s.substr(0, slash).c_str()), n = whole_number(s.substr(slash + 1).c_str());
    if (!k || !n || *n < 1 || *n > kMaxShards || *k < 1 || *k > *n) return std::nullopt;
    return Shard{*k, *n, {}};
}

std::optional<Shard> shard_from_environment(const EnvironmentLookup& env, std::optional<std::uint64_t> count,
                                            std::string& error) {
    std::optional<Shard> chosen;
    for (const JobSystem& s : kSystems) {
        auto shard = from_system(s, env, count, error);
        if (!error.empty()) return std::nullopt;
        if (!shard) continue;
        if (!chosen) {
            chosen = std::move(shard);
        } else if (chosen->index != shard->index || chosen->count != shard->count) {
            error = "two job systems give different shares: " + std::to_string(chosen->index) + "/" +
                    std::to_string(chosen->count) + " from " + chosen->source + ", " + std::to_string(shard->index) + "/" +
                    std::to_string(shard->count) + " from " + shard->source;
            return std::nullopt;
        }
    }
    if (chosen && count && chosen->count != *count) {
        error = "--shard-count " + std::to_string(*count) + " differs from the " + std::to_string(chosen->count) +
                " shares of " + chosen->source;
        return std::nullopt;
    }
    if (!chosen) {
        error = "--shard auto found no job system; it reads";
        for (const JobSystem& s : kSystems) {
            error += std::string(" ") + s.index;
            if (s.count) error += std::string(" and ") + s.count;
            else error += std::string(" with --shard-count or ") + kCountVariable;
            error += std::string(" (") + s.name + ")";
            if (&s != &kSystems[std::size(kSystems) - 1]) error += ",";
        }
    }
    return chosen;
}

std::uint64_t stable_hash(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::optional<std::map<std::string, double>> read_durations(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the durations file " + quote_outside(path) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Only the scenes' names, outcomes and times are kept: a report with its runs' data may be large.
    const nlohmann::json::parser_callback_t keep = [](int depth, nlohmann::json::parse_event_t event,
                                                      nlohmann::json& parsed) {
        if (event != nlohmann::json::parse_event_t::key || depth != 3 || !parsed.is_string()) return true;
        const auto& key = parsed.get_ref<const std::string&>();
        return key == "scene" || key == "seconds" || key == "outcome";
    };
    const auto doc = nlohmann::json::parse(in, keep, false);
    const auto not_report = [&] {
        error = "the durations file " + quote_outside(path) + " is not a report of korvex test --json";
        return std::nullopt;
    };
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) return not_report();
    std::map<std::string, double> out;
    for (const auto& s : doc["scenes"]) {
        if (!s.is_object() || !s.contains("scene") || !s["scene"].is_string() || !s.contains("seconds") ||
            !s["seconds"].is_number())
            return not_report();
        // A skipped scene did not run: its time says nothing.
        if (s.contains("outcome") && s["outcome"] == "skipped") continue;
        const double seconds = s["seconds"].get<double>();
        if (!(seconds >= 0)) return not_report();
        out[s["scene"].get<std::string>()] = seconds;
    }
    return out;
}

std::vector<std::uint64_t> plan_shares(const std::vector<std::string>& paths, const std::vector<std::string>& keys,
                                       std::uint64_t count, const std::map<std::string, double>* durations) {
    std::vector<std::uint64_t> share(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) share[i] = stable_hash(keys[i]) % count;
    if (!durations || durations->empty()) return share;

    std::vector<std::size_t> known;
    std::vector<double> seconds(paths.size(), 0);
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (auto it = durations->find(paths[i]); it != durations->end()) {
            known.push_back(i);
            seconds[i] = it->second;
        }
    if (known.empty()) return share;
    std::vector<double> sorted;
    for (std::size_t i : known) sorted.push_back(seconds[i]);
    std::sort(sorted.begin(), sorted.end());
    const std::size_t m = sorted.size() / 2;
    const double median = sorted.size() % 2 ? sorted[m] : (sorted[m - 1] + sorted[m]) / 2;

    std::vector<double> load(count, 0);
    std::vector<bool> is_known(paths.size(), false);
    for (std::size_t i : known) is_known[i] = true;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!is_known[i]) load[share[i]] += median;
    std::stable_sort(known.begin(), known.end(), [&](std::size_t a, std::size_t b) {
        if (seconds[a] != seconds[b]) return seconds[a] > seconds[b];
        return keys[a] < keys[b];
    });
    for (std::size_t i : known) {
        const auto least = static_cast<std::uint64_t>(std::min_element(load.begin(), load.end()) - load.begin());
        share[i] = least;
        load[least] += seconds[i];
    }
    return share;
}

}  // namespace korvex::cli
