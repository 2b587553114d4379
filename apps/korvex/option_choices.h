#pragma once
// Options whose value is one of a closed set of words: a value outside the set is refused with the
// nearest word ("did you mean") and the set, and the set is kept for the completion scripts and the
// manual page, which offer the same words.

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace korvex::cli {

/// Restricts `option` to `words` and records them; returns the option.
CLI::Option* choices(CLI::Option* option, std::vector<std::string> words);

/// The words `option` was restricted to, or nullptr.
const std::vector<std::string>* choices_of(const CLI::Option* option);

/// True when the option is given a value (not a flag).
bool takes_value(const CLI::Option* option);

/// The scene file options and arguments (for completion by file name).
CLI::Option* scene_path(CLI::Option* option);
bool is_scene_path(const CLI::Option* option);

}  // namespace korvex::cli
