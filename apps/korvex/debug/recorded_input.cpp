#include "recorded_input.h"

#include <cmath>

#include "korvex/host/core/trace.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/world.h"

namespace korvex::cli {

namespace {

using Json = nlohmann::json;

/// `json` as a value of the variable's kind: texts, ints, floats and bools (enums by member name);
/// nothing for a value that does not fit or a kind that the page cannot set.
std::optional<Scalar> scalar_for(const Variable& v, const Json& json) {
    if (v.is_array()) return std::nullopt;
    switch (v.kind()) {
        case Kind::Text:
            if (json.is_null()) return Scalar(Text());
            if (json.is_string()) return Scalar(Text::from_utf8(json.get<std::string>()));
            return std::nullopt;
        case Kind::Int:
            if (json.is_number_integer()) {
                const auto i = json.get<std::int64_t>();
                if (i >= INT32_MIN && i <= INT32_MAX) return Scalar(static_cast<int>(i));
            }
            return std::nullopt;
        case Kind::Float:
            if (json.is_number() && std::isfinite(json.get<double>())) return Scalar(static_cast<float>(json.get<double>()));
            return std::nullopt;
        case Kind::Bool:
            if (json.is_boolean()) return Scalar(json.get<bool>());
            return std::nullopt;
        case Kind::Enum:
            if (json.is_string() && v.enum_type())
                if (const auto member = v.enum_type()->value_of(json.get<std::string>()))
                    return Scalar(EnumValue{v.enum_type(), *member});
            return std::nullopt;
        default: return std::nullopt;
    }
}

void trace_input(World& w, std::string_view key, const std::function<void(TraceRecord&)>& fill) {
    TraceRecord r;
    r.type = TraceRecord::Type::Input;
    r.input = key;
    fill(r);
    w.emit(r);
}

std::string text_of(const Json& message, const char* key) {
    const auto it = message.find(key);
    return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

StateMachine* find_machine(World& world, const std::string& object, const std::string& machine) {
    StateMachine* found = nullptr;
    for (StateMachine* m : world.machines()) {
        const GameObject& g = m->game_object();
        if (g.name() != object && object_path(g) != object) continue;
        if (!machine.empty()) {
            if (m->name() == machine) return m;
            continue;
        }
        if (found && &found->game_object() == &g) return nullptr;  // two machines: which one is not said
        if (!found) found = m;
    }
    return found;
}

Json RecordedInput::script_entry() const {
    Json e = {{"frame", frame}};
    if (key == "set") {
        e["set"] = {{"object", object}, {"machine", machine}, {"variable", variable}, {"value", value}};
        return e;
    }
    if (key == "mouse") e["mouse"] = {position.x, position.y};
    else e[key] = button;
    return e;
}

Json RecordedInput::to_json() const {
    Json e = {{"frame", frame}, {"key", key}};
    if (key == "mouse") e["mouse"] = {position.x, position.y};
    else if (key == "set") {
        e["object"] = object;
        e["machine"] = machine;
        e["variable"] = variable;
        e["value"] = value;
    } else {
        e["button"] = button;
    }
    return e;
}

void RecordedInput::apply(World& w) const {
    if (key == "mouse") {
        trace_input(w, "mouse", [&](TraceRecord& r) {
            r.position[0] = position.x;
            r.position[1] = position.y;
            r.position[2] = position.z;
        });
        w.input().set_mouse_position(position);
    } else if (key == "press" || key == "release") {
        trace_input(w, key, [&](TraceRecord& r) { r.text = button; });
        if (key == "press") w.input().press(button);
        else w.input().release(button);
    } else if (key == "set") {
        // Checked when it was given; the machine may be gone by a later replay of another world,
        // which the same text and inputs make impossible, so a miss only does nothing.
        StateMachine* m = find_machine(w, object, machine);
        Variable* v = m ? m->find_variable(variable) : nullptr;
        const auto s = v ? scalar_for(*v, value) : std::nullopt;
        if (!s) return;
        if (w.trace()) {
            // As the input script's own "set" entries trace it.
            const std::string path = object_path(m->game_object());
            const std::string text = value.dump();
            TraceRecord r;
            r.type = TraceRecord::Type::Input;
            r.input = "set";
            r.object = m->game_object().name();
            r.path = path;
            r.machine = machine;
            r.text = variable;
            r.value = text;
            w.emit(r);
        }
        v->set_value(*s);
    }
}

std::variant<RecordedInput, std::string> read_input(const Json& message, World& world, std::uint64_t frame) {
    RecordedInput in;
    in.frame = frame;
    in.key = text_of(message, "command");
    if (in.key == "press" || in.key == "release") {
        in.button = text_of(message, "button");
        if (in.button.empty()) return std::string("\"") + in.key + "\" needs a \"button\"";
        if (!world.input().is_declared(in.button))
            return "\"" + in.button + "\" is not a button the scene declares (its settings' \"buttons\")";
        return in;
    }
    if (in.key == "mouse") {
        const auto it = message.find("position");
        if (it == message.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
            return std::string("\"mouse\" needs a \"position\" [x, y] in pixels");
        const double x = (*it)[0].get<double>(), y = (*it)[1].get<double>();
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e7 || std::abs(y) > 1e7)
            return std::string("the mouse position must be two finite numbers of pixels");
        in.position = Vector3(static_cast<float>(x), static_cast<float>(y), 0.0f);
        return in;
    }
    if (in.key == "set") {
        in.object = text_of(message, "object");
        in.machine = text_of(message, "machine");
        in.variable = text_of(message, "variable");
        if (in.object.empty() || in.variable.empty()) return std::string("\"set\" needs an \"object\" and a \"variable\"");
        StateMachine* m = find_machine(world, in.object, in.machine);
        if (!m)
            return "no single machine on \"" + in.object + "\"" +
                   (in.machine.empty() ? "" : " named \"" + in.machine + "\"");
        in.machine = m->name();
        const Variable* v = m->find_variable(in.variable);
        if (!v) return "\"" + in.object + "\"." + in.machine + " has no variable \"" + in.variable + "\"";
        const auto it = message.find("value");
        if (it == message.end() || !scalar_for(*v, *it))
            return "\"" + in.variable + "\" is a " + std::string(kind_name(v->kind())) + (v->is_array() ? " array" : "") +
                   " variable; the page sets texts, ints, floats, bools and enums by member name";
        in.value = *it;
        return in;
    }
    return "unknown command \"" + in.key + "\"";
}

}  // namespace korvex::cli
