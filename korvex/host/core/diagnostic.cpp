#include "korvex/host/core/diagnostic.h"

namespace korvex {

std::string Diagnostic::to_string() const {
    std::string s = file;
    if (line > 0) {
        s += ':';
        s += std::to_string(line);
        s += ':';
        s += std::to_string(column);
        s += ": ";
    } else if (!path.empty()) {
        s += ": ";
        s += path;
        s += ": ";
    } else {
        s += ": ";
    }
    s += message;
    return s;
}

}  // namespace korvex
