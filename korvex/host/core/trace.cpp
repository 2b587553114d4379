#include "korvex/host/core/trace.h"

namespace korvex {

std::string_view to_string(TraceRecord::Type type) {
    switch (type) {
        case TraceRecord::Type::Enter: return "enter";
        case TraceRecord::Type::Event: return "event";
        case TraceRecord::Type::Transition: return "transition";
        case TraceRecord::Type::Line: return "line";
    }
    return "?";
}

}  // namespace korvex
