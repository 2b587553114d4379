#pragma once
// What a scene file asks of a run made to test it: its expectations (the "expect" array) and its
// run settings (the "test" object), as the loader read and checked them. docs/scene-format.md
// describes the notation; ExpectationCheck (expectation_check.h) checks them against a run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "korvex/host/core/log.h"

namespace korvex {

class GameObject;
class World;

struct Expectation {
    enum class Type {
        Variable,  ///< a machine variable equals a value, or is near one
        State,     ///< a machine is in a state
        Field,     ///< a component's declared field equals a value, or is near one
        Active,    ///< an object's own active flag
        Position,  ///< an object's world position, within a tolerance
        Log,       ///< a log line matching a pattern appears, or never appears
        Event,     ///< an event was sent to a machine a number of times
    };
    Type type = Type::Variable;
    /// Where the entry stands in the file: its JSON pointer ("/expect/2") and line (from 1).
    std::string path;
    int line = 0;
    /// Checked at the end of this frame (counted like the input script's frames, from 0); none:
    /// at the end of the run.
    std::optional<std::uint64_t> frame;
    /// The object by name or by path ("Root/Kid"); empty for a log entry, and for an event entry
    /// that counts over every machine.
    std::string object;
    /// The machine's name; empty: the object's only machine.
    std::string machine;
    /// Variable, state or event name; for Field, the component class.
    std::string name;
    /// Field: the declared field's name.
    std::string field;
    /// Variable, Field, Position, Active: the expected value, in the scene file's notation.
    nlohmann::json value;
    /// Set for "near" (and for Position): the largest difference allowed per number.
    std::optional<double> tolerance;
    /// Log: a PCRE2 pattern searched in each line; `level`, when set, the only level looked at.
    std::string pattern;
    std::optional<LogLevel> level;
    bool never = false;
    /// Event: how many times it was sent.
    std::uint64_t count = 0;

    /// What is expected, in one phrase: "Player.Main variable \"score\" equals 3".
    std::string describe() const;
};

struct SceneTest {
    std::vector<Expectation> expectations;
    /// How long the scene runs when the command line does not say; at most one of the two.
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    /// Fixtures the scene needs ("network"); `korvex test` skips it unless each is offered.
    std::vector<std::string> requires_fixtures;
    /// Frames after which a report takes a picture of the scene (korvex report, korvex test --html).
    std::vector<std::uint64_t> snapshots;
    static constexpr std::size_t kMaxSnapshots = 64;
};

/// The object named `name`: "Hand", the first object of that name in scene order; "Player/Hand",
/// a root, then the names of the children below it; "Kid[1]" in a path, the second of the
/// siblings (or roots) named "Kid", as the dump writes paths. Objects marked for destruction are
/// passed over. Nullptr when there is none.
GameObject* find_scene_object(World& world, std::string_view name);
/// Same, among `objects` (in scene order, each object's parent among them or none).
GameObject* find_scene_object(std::span<GameObject* const> objects, std::string_view name);

}  // namespace korvex
