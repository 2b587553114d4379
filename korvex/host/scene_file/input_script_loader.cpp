// The input script: mouse, button, pause, focus, quit and variable entries at given frames, as frame cues.

#include "korvex/host/scene_file/load_context.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/values/object_ref.h"
#include "korvex/host/world.h"

namespace korvex::scene_file {

namespace {
/// Traces an input-script entry as it applies; `fill` sets the record's value.
template <class F>
void trace_input(World& w, std::string_view key, F&& fill) {
    // `fill` doesn't run when tracing is off, so it must do nothing but fill in the record.
    // Callers trace before they apply the input, which puts the record ahead of those for whatever
    // the input sets off.
    if (!w.trace()) return;
    TraceRecord r;
    r.type = TraceRecord::Type::Input;
    r.input = key;
    fill(r);
    w.emit(r);
}
}  // namespace

// Key names are a fixed set known to Input, unlike button names, which have to be declared.
bool LoadContext::check_key(const std::string& name, const JsonPath& path) {
    if (Input::is_key(name)) return true;
    error(path, "unknown key " + quote_outside(name) + did_you_mean(name, Input::key_names()) +
                    " (the key names are listed in docs/scene-format.md, Input script)");
    return false;
}

// Checks the whole entry before deciding, so several mistakes show up in one load. A mapping is
// added only if all of it is good. Both lists may be absent, which gives a button without keys or
// mouse buttons.
std::optional<std::string> LoadContext::load_button_mapping(const json& v, const JsonPath& path) {
    check_keys(v, path, {"name", "keys", "mouse_buttons"}, "a button");
    auto name = required_name(v, path, "name", "a button name");
    ButtonMapping mapping;
    bool ok = true;
    if (const json* keys = array_member(v, path, "keys", "key names")) {
        const JsonPath kp = key_path(path, "keys");
        for (std::size_t i = 0; i < keys->size(); ++i) {
            auto key = read_name((*keys)[i], index_path(kp, i), "a key name");
            // The test for a missing name comes first, as check_key needs a string. A bad key
            // spoils the result but the loop goes on.
            if (!key || !check_key(*key, index_path(kp, i))) ok = false;
            else mapping.keys.push_back(*key);
        }
    }
    if (const json* buttons = array_member(v, path, "mouse_buttons", "mouse buttons")) {
        const JsonPath mp = key_path(path, "mouse_buttons");
        for (std::size_t i = 0; i < buttons->size(); ++i) {
            const std::optional<int> b = read_int((*buttons)[i], index_path(mp, i));
            if (b && *b >= 0 && *b < Input::kMouseButtons) {
                mapping.mouse_buttons.push_back(*b);
                continue;
            }
            ok = false;
            // Without a number, read_int has already failed and there is no value to quote. Only
            // an int outside the range, such as -1, gets this message.
            if (b)
                error(index_path(mp, i), "expected a mouse button from 0 to " + std::to_string(Input::kMouseButtons - 1) +
                                             " (0 left, 1 right, 2 middle), got " + std::to_string(*b));
        }
    }
    if (!name || !ok) return std::nullopt;
    // The name is copied, not moved, because it is also the return value.
    mappings_.emplace_back(*name, std::move(mapping));
    return name;
}

std::function<void(World&)> LoadContext::load_variable_set(const json& v, const JsonPath& path) {
    if (!expect_object(v, path, "a variable to set ({\"object\", \"machine\", \"variable\", \"value\"})")) return {};
    check_keys(v, path, {"object", "machine", "variable", "value"}, "a variable to set");
    const auto object = required_name(v, path, "object", "an object name or path");
    const auto variable = required_name(v, path, "variable", "a variable name");
    std::optional<std::string> machine_name;
    if (const json* m = member(v, "machine")) {
        machine_name = read_name(*m, key_path(path, "machine"), "a machine name");
        if (!machine_name) return {};
    }
    const json* value = member(v, "value");
    if (!value) error(path, "missing \"value\": the value the variable takes");
    if (!object || !variable || !value) return {};
    GameObject* g = find_object(*object);
    if (!g) {
        error(key_path(path, "object"), "no object " + quote_outside(*object) + " in this file");
        return {};
    }
    std::vector<StateMachine*> machines;
    for (const auto& c : g->components())
        if (auto* m = dynamic_cast<StateMachine*>(c.get())) machines.push_back(m);
    StateMachine* machine = nullptr;
    if (machine_name) {
        std::vector<std::string_view> names;
        for (StateMachine* m : machines) {
            if (m->name() == *machine_name) machine = m;
            names.push_back(m->name());
        }
        if (!machine) {
            error(key_path(path, "machine"), "no machine " + quote_outside(*machine_name) + " on " + quote_outside(*object) +
                                                 did_you_mean(*machine_name, names));
            return {};
        }
    } else if (machines.size() == 1) {
        machine = machines.front();
    } else {
        error(path, machines.empty() ? "object " + quote_outside(*object) + " has no state machine"
                                     : "object " + quote_outside(*object) + " has " + std::to_string(machines.size()) +
                                           " machines; name one in \"machine\"");
        return {};
    }
    const Variable* var = machine->find_variable(*variable);
    if (!var) {
        std::vector<std::string_view> names;
        for (const Variable& x : machine->variables()) names.push_back(x.name());
        error(key_path(path, "variable"), "machine " + quote_outside(machine->name()) + " has no variable " +
                                              quote_outside(*variable) + did_you_mean(*variable, names));
        return {};
    }
    const Kind kind = var->kind();
    if (var->is_array() || kind == Kind::GameObject || kind == Kind::Object || kind == Kind::Material) {
        error(key_path(path, "variable"), "variable " + quote_outside(*variable) +
                                              " is an array or a reference; the input script sets texts, numbers, bools, "
                                              "vectors, colours and enums");
        return {};
    }
    std::optional<Scalar> scalar;
    if (!read_scalar(*value, key_path(path, "value"), kind, var->enum_type(),
                     [&scalar](Scalar s) { scalar = std::move(s); }) ||
        !scalar)
        return {};
    // Looked up again when it applies: the machine is named, not held, so that a machine gone by
    // then is passed over instead of reached through a stale pointer.
    const ObjectRef target(g);
    return [target, machine = machine->name(), variable = *variable, scalar = *scalar, text = value->dump()](World& w) {
        GameObject* owner = target.get();
        if (!owner) return;
        for (const auto& c : owner->components()) {
            auto* m = dynamic_cast<StateMachine*>(c.get());
            if (!m || m->name() != machine) continue;
            Variable* found = m->find_variable(variable);
            if (!found) return;
            if (w.trace()) {
                const std::string owner_path = object_path(*owner);
                TraceRecord r;
                r.type = TraceRecord::Type::Input;
                r.input = "set";
                r.object = owner->name();
                r.path = owner_path;
                r.machine = machine;
                r.text = variable;
                r.value = text;
                w.emit(r);
            }
            found->set_value(scalar);
            return;
        }
    };
}

void LoadContext::load_input(const json& v, const JsonPath& path) {
    const std::uint64_t base = world_.frame();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const json& e = v[i];
        const JsonPath p = index_path(path, i);
        if (!expect_object(e, p, "an input entry")) continue;
        check_keys(e, p,
                   {"frame", "mouse", "press", "release", "key_down", "key_up", "mouse_down", "mouse_up", "pause", "focus",
                    "quit", "set"},
                   "an input entry");
        std::optional<std::uint64_t> frame;
        if (const json* f = member(e, "frame")) {
            if (f->is_number_unsigned() && f->get<std::uint64_t>() <= kMaxFrame) frame = f->get<std::uint64_t>();
            else if (f->is_number_integer() && f->get<std::int64_t>() >= 0 &&
                     static_cast<std::uint64_t>(f->get<std::int64_t>()) <= kMaxFrame)
                frame = static_cast<std::uint64_t>(f->get<std::int64_t>());
            else
                error(key_path(p, "frame"), "expected a frame number (an int from 0 to " + std::to_string(kMaxFrame) +
                                                "), got " + (f->is_number() ? f->dump() : got(*f)));
        } else {
            error(p, "missing \"frame\": expected the frame number the entry applies in");
        }
        std::vector<std::function<void(World&)>> steps;
        bool bad = false;
        if (const json* x = member(e, "mouse")) {
            const JsonPath mp = key_path(p, "mouse");
            if (!x->is_array() || x->size() < 2 || x->size() > 3) {
                error(mp, "expected a screen position [x, y] in pixels, got " + got(*x));
                bad = true;
            } else {
                float c[3] = {0, 0, 0};
                for (std::size_t k = 0; k < x->size(); ++k) {
                    if (auto f = read_float((*x)[k], index_path(mp, k))) c[k] = *f;
                    else bad = true;
                }
                const Vector3 pos(c[0], c[1], c[2]);
                steps.push_back([pos](World& w) {
                    trace_input(w, "mouse", [&](TraceRecord& r) {
                        r.position[0] = pos.x;
                        r.position[1] = pos.y;
                        r.position[2] = pos.z;
                    });
                    w.input().set_mouse_position(pos);
                });
            }
        }
        auto button = [&](std::string_view key, bool down) {
            const json* x = member(e, key);
            if (!x) return;
            auto name = read_name(*x, key_path(p, key), "a button name");
            if (!name || !check_button(*name, key_path(p, key))) {
                bad = true;
                return;
            }
            steps.push_back([n = *name, down](World& w) {
                trace_input(w, down ? "press" : "release", [&](TraceRecord& r) { r.text = n; });
                if (down) w.input().press(n);
                else w.input().release(n);
            });
        };
        button("press", true);
        button("release", false);
        auto key = [&](std::string_view k, bool down) {
            const json* x = member(e, k);
            if (!x) return;
            auto name = read_name(*x, key_path(p, k), "a key name");
            if (!name || !check_key(*name, key_path(p, k))) {
                bad = true;
                return;
            }
            steps.push_back([n = *name, k, down](World& w) {
                trace_input(w, k, [&](TraceRecord& r) { r.text = n; });
                if (down) w.input().press_key(n);
                else w.input().release_key(n);
            });
        };
        key("key_down", true);
        key("key_up", false);
        auto mouse_button = [&](std::string_view k, bool down) {
            const json* x = member(e, k);
            if (!x) return;
            const std::optional<int> b = read_int(*x, key_path(p, k));
            if (!b) {
                bad = true;
                return;
            }
            if (*b < 0 || *b >= Input::kMouseButtons) {
                error(key_path(p, k), "expected a mouse button from 0 to " + std::to_string(Input::kMouseButtons - 1) +
                                          " (0 left, 1 right, 2 middle), got " + std::to_string(*b));
                bad = true;
                return;
            }
            steps.push_back([button = *b, k, down](World& w) {
                trace_input(w, k, [&](TraceRecord& r) { r.button = button; });
                if (down) w.input().press_mouse_button(button);
                else w.input().release_mouse_button(button);
            });
        };
        mouse_button("mouse_down", true);
        mouse_button("mouse_up", false);
        if (const json* x = member(e, "pause")) {
            if (auto b = read_bool(*x, key_path(p, "pause")))
                steps.push_back([paused = *b](World& w) {
                    trace_input(w, "pause", [&](TraceRecord& r) { r.flag = paused; });
                    w.notify_pause(paused);
                });
            else bad = true;
        }
        if (const json* x = member(e, "focus")) {
            if (auto b = read_bool(*x, key_path(p, "focus")))
                steps.push_back([focused = *b](World& w) {
                    trace_input(w, "focus", [&](TraceRecord& r) { r.flag = focused; });
                    w.notify_focus(focused);
                });
            else bad = true;
        }
        if (const json* x = member(e, "quit")) {
            if (x->is_boolean() && x->get<bool>()) {
                steps.push_back([](World& w) {
                    trace_input(w, "quit", [](TraceRecord& r) { r.flag = true; });
                    w.notify_quit();
                });
            } else {
                error(key_path(p, "quit"), "expected true, got " + (x->is_boolean() ? std::string("false") : got(*x)));
                bad = true;
            }
        }
        if (const json* x = member(e, "set")) {
            if (auto step = load_variable_set(*x, key_path(p, "set"))) steps.push_back(std::move(step));
            else bad = true;
        }
        if (steps.empty() && !bad)
            error(p,
                  "an input entry needs one of \"mouse\", \"press\", \"release\", \"key_down\", \"key_up\", "
                  "\"mouse_down\", \"mouse_up\", \"pause\", \"focus\", \"quit\" or \"set\"");
        if (!frame || bad || steps.empty()) continue;
        cues_.push_back(FrameCue{base + *frame, [steps = std::move(steps)](World& w) {
                                     for (const auto& s : steps) s(w);
                                 }});
    }
}

}  // namespace korvex::scene_file
