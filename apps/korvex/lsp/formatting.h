#pragma once
// Formatting of a JSON document by its whitespace only: every key, string and number stays as
// written (escapes, spellings, duplicate keys and their order included), so that formatting can
// change nothing the loader reads. A container goes on one line when that line is short,
// otherwise one member per line; the layout depends on the tokens alone, so formatting twice
// gives what formatting once gave.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvex::lsp {

struct FormatOptions {
    std::size_t tab_size = 2;
    bool insert_spaces = true;
    /// A container whose one-line form is at most this long stays on one line.
    std::size_t line_width = 80;
};

/// The formatted text, or nothing when `text` is not valid JSON, or when its layout would be more
/// than four times its size and a mebibyte (deep nesting indents each line by its depth, which
/// would make a document of n brackets take n squared bytes).
std::optional<std::string> format_json(std::string_view text, const FormatOptions& options = {});

}  // namespace korvex::lsp
