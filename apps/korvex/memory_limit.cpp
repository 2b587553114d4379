#include "memory_limit.h"

#include <CLI/CLI.hpp>
#include <cstdint>

#include "korvex/host/core/outside_text.h"
#include "korvex/host/services/memory_budget.h"
#include "korvex/host/world.h"

namespace korvex::cli {

namespace {
std::optional<std::string> problem(const std::string& text, std::uint64_t& bytes) {
    if (!parse_bytes(text, bytes)) return "must be a size such as 2G, 512M or a count of bytes, got " + quote_outside(text);
    if (bytes < MemoryBudget::kMinLimit)
        return "must be at least " + describe_bytes(MemoryBudget::kMinLimit) + ", got " + describe_bytes(bytes);
    return std::nullopt;
}
}  // namespace

void add_max_memory_option(CLI::App& cmd, std::optional<std::string>& text) {
    cmd.add_option("--max-memory", text,
                   "The world's memory budget, e.g. 2G or 512M: a scene's parsed document, arrays, clones, meshes, "
                   "particles and physics contacts past it are refused with an error (default 4G, at least 64M)")
        ->check(CLI::Validator(
            [](std::string& s) {
                std::uint64_t bytes = 0;
                return problem(s, bytes).value_or(std::string());
            },
            "SIZE"));
}

std::optional<std::string> apply_max_memory(const std::optional<std::string>& text, World& world) {
    if (!text) return std::nullopt;
    std::uint64_t bytes = 0;
    if (auto e = problem(*text, bytes)) return "--max-memory " + *e;
    WorldSettings settings = world.settings();
    settings.max_memory = bytes;
    world.set_settings(settings);
    return std::nullopt;
}

}  // namespace korvex::cli
