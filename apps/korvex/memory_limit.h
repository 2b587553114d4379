#pragma once
// --max-memory, the world's memory budget as the commands that run scenes take it: "4G", "512M",
// "64MiB" or a count of bytes.

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace korvex {
class World;
}

namespace korvex::cli {

/// Adds --max-memory to `cmd`, read into `text`.
void add_max_memory_option(CLI::App& cmd, std::optional<std::string>& text);
/// Gives the world the budget `text` names; the message for a text that names none, or one below
/// the smallest budget.
std::optional<std::string> apply_max_memory(const std::optional<std::string>& text, World& world);

}  // namespace korvex::cli
