#include "korvex/host/inspect/json_lines_trace.h"

#include <nlohmann/json.hpp>

#include "korvex/host/inspect/value_json.h"
#include "korvex/host/render/debug_lines.h"

namespace korvex {

void JsonLinesTrace::record(const TraceRecord& r) {
    using Type = TraceRecord::Type;
    nlohmann::ordered_json j;
    j["frame"] = r.frame;
    j["time"] = time_json(r.time);
    j["type"] = to_string(r.type);
    switch (r.type) {
        case Type::Line: {
            const DebugLine empty;
            const DebugLine& l = r.line ? *r.line : empty;
            j["origin"] = {float_json(l.origin.x), float_json(l.origin.y), float_json(l.origin.z)};
            j["vector"] = {float_json(l.vector.x), float_json(l.vector.y), float_json(l.vector.z)};
            j["color"] = {float_json(l.color.r), float_json(l.color.g), float_json(l.color.b), float_json(l.color.a)};
            j["duration"] = float_json(l.duration);
            break;
        }
        case Type::Input:
            // Keyed as in the scene file's input script: {"press": "Fire1"}, {"pause": true}, ...
            if (r.input == "mouse")
                j["mouse"] = {float_json(r.position[0]), float_json(r.position[1]), float_json(r.position[2])};
            else if (r.input == "press" || r.input == "release" || r.input == "key_down" || r.input == "key_up")
                j[std::string(r.input)] = r.text;
            else if (r.input == "mouse_down" || r.input == "mouse_up") j[std::string(r.input)] = r.button;
            else if (r.input == "set")
                j["set"] = {{"object", r.object},
                            {"path", r.path},
                            {"machine", r.machine},
                            {"variable", r.text},
                            {"value", nlohmann::ordered_json::parse(r.value, nullptr, false)}};
            else j[std::string(r.input)] = r.flag;
            break;
        case Type::Log:
            j["level"] = r.level;
            j["text"] = r.text;
            j["sender"] = r.sender;
            break;
        case Type::Active:
            j["object"] = r.object;
            j["path"] = r.path;
            j["active"] = r.flag;
            break;
        case Type::Destroy:
            j["object"] = r.object;
            j["path"] = r.path;
            break;
        case Type::Enter:
        case Type::Event:
        case Type::Transition:
            j["object"] = r.object;
            j["path"] = r.path;
            j["machine"] = r.machine;
            j["state"] = r.state;
            if (r.type == Type::Event) {
                j["event"] = r.event;
                j["outcome"] = r.outcome;
                j["sender"] = r.sender;
                if (r.has_other)
                    j["other"] = r.other.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.other);
            } else if (r.type == Type::Transition) {
                j["event"] = r.event;
                j["to"] = r.to;
            }
            break;
    }
    const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream_);
}

}  // namespace korvex
