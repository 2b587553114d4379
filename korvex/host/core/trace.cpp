/*
 * Maps the record types to the lower-case words that name them in text.
 */
#include "korvex/host/core/trace.h"

namespace korvex {

std::string_view to_string(TraceRecord::Type type) {
    switch (type) {
        case TraceRecord::Type::Enter: return "enter";
        case TraceRecord::Type::Event: return "event";
        case TraceRecord::Type::Transition: return "transition";
        case TraceRecord::Type::Line: return "line";
        case TraceRecord::Type::Input: return "input";
        case TraceRecord::Type::Log: return "log";
        case TraceRecord::Type::Active: return "active";
        case TraceRecord::Type::Destroy: return "destroy";
    }
    // Reached only by a value outside the enumeration, since the switch has a case for each
    // enumerator.
    return "?";
}

}  // namespace korvex
