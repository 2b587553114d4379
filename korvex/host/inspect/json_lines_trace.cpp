#include "korvex/host/inspect/json_lines_trace.h"

#include <nlohmann/json.hpp>

#include "korvex/host/inspect/value_json.h"
#include "korvex/host/render/debug_lines.h"

namespace korvex {

void JsonLinesTrace::record(const TraceRecord& r) {
    nlohmann::ordered_json j;
    j["frame"] = r.frame;
    j["time"] = time_json(r.time);
    j["type"] = to_string(r.type);
    if (r.type == TraceRecord::Type::Line) {
        const DebugLine empty;
        const DebugLine& l = r.line ? *r.line : empty;
        j["origin"] = {float_json(l.origin.x), float_json(l.origin.y), float_json(l.origin.z)};
        j["vector"] = {float_json(l.vector.x), float_json(l.vector.y), float_json(l.vector.z)};
        j["color"] = {float_json(l.color.r), float_json(l.color.g), float_json(l.color.b), float_json(l.color.a)};
        j["duration"] = float_json(l.duration);
    } else {
        j["object"] = r.object;
        j["machine"] = r.machine;
        j["state"] = r.state;
    }
    switch (r.type) {
        case TraceRecord::Type::Line: break;
        case TraceRecord::Type::Enter: break;
        case TraceRecord::Type::Event:
            j["event"] = r.event;
            j["outcome"] = r.outcome;
            break;
        case TraceRecord::Type::Transition:
            j["event"] = r.event;
            j["to"] = r.to;
            break;
    }
    const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream_);
}

}  // namespace korvex
