#pragma once
// What the page does to a running scene, kept so that every replay does it again at the same
// frame: a declared button pressed or released, the mouse moved, a machine variable set; each is
// an entry of the scene's input script.

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "korvex/host/math/vector3.h"

namespace korvex {
class StateMachine;
class World;
}  // namespace korvex

namespace korvex::cli {

struct RecordedInput {
    /// Applied at the start of this frame (frames counted as the input script counts them).
    std::uint64_t frame = 0;
    /// "press", "release", "mouse" or "set".
    std::string key;
    /// The button of "press" and "release".
    std::string button;
    Vector3 position;
    /// "set": the machine (its object's name or path, and its name) and the variable.
    std::string object, machine, variable;
    nlohmann::json value;

    /// The entry as the scene file's input script writes it.
    nlohmann::json script_entry() const;
    /// Does it to the world, with the trace record the input script's entries write.
    void apply(World& world) const;
    /// The page's description: {"frame", "key", ...}.
    nlohmann::json to_json() const;
};

/// The input that a control message asks for ({"command": "press", "button": "Fire1"}), to be
/// applied at `frame`, checked against the world: a declared button, a finite position, a
/// variable that exists with a value of its kind. The message for anything else.
std::variant<RecordedInput, std::string> read_input(const nlohmann::json& message, World& world, std::uint64_t frame);

/// The machine that `object` (a name or a path) and `machine` (its name, or empty when the
/// object has one) name; nullptr when none does.
StateMachine* find_machine(World& world, const std::string& object, const std::string& machine);

}  // namespace korvex::cli
