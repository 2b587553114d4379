#pragma once
// An error found in outside input (a scene file): where it is and what was expected.

#include <string>
#include <vector>

namespace korvex {

struct Diagnostic {
    std::string file;
    /// JSON pointer of the offending value, e.g. "/objects/0/machines/0/states/1/actions/0/class".
    std::string path;
    /// Line and column (from 1) for syntax errors; a line alone (column 0) where the value at the
    /// path starts, for errors in a well-formed file; 0 when not known.
    int line = 0;
    int column = 0;
    std::string message;

    /// "file:line:column: message" for syntax errors, "file:line: /json/path: message" for errors
    /// found in a well-formed file, "file: /json/path: message" when the line is not known, with
    /// control characters made visible (escape_controls).
    std::string to_string() const;
};

using Diagnostics = std::vector<Diagnostic>;

}  // namespace korvex
