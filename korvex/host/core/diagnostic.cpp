#include "korvex/host/core/diagnostic.h"

#include "korvex/host/core/outside_text.h"

namespace korvex {

std::string Diagnostic::to_string() const {
    std::string s = file;
    if (line > 0) {
        s += ':';
        s += std::to_string(line);
        if (column > 0) {
            s += ':';
            s += std::to_string(column);
        }
        s += ": ";
        if (!path.empty()) {
            s += path;
            s += ": ";
        }
    } else if (!path.empty()) {
        s += ": ";
        s += path;
        s += ": ";
    } else {
        s += ": ";
    }
    s += message;
    // The file name and the path come from outside too: nothing in them may steer a terminal or
    // start a line of its own.
    return escape_controls(s, false);
}

}  // namespace korvex
