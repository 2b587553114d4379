#pragma once
// The value parameters of the array actions, one per element kind that an array of any kind may
// hold: the action reads or writes the one of its array's element kind, so that one action serves
// arrays of every kind. Arrays of object assets, materials and enums are not served.

#include <string>

#include "korvex/host/values/fields.h"

namespace korvex {

struct ElementSlots {
    TextParam textValue;
    IntParam intValue;
    FloatParam floatValue;
    BoolParam boolValue;
    VectorParam vectorValue;
    ColorParam colorValue;
    GameObjectParam gameObjectValue;

    /// The slot's declared name for a kind: "intValue", "gameObjectValue".
    static std::string slot_name(Kind kind);

    /// Whether the action reads the slots (a value to add, find…) or writes one (an element got).
    enum class Role { input, output };
    void describe(Fields& f, Role role);
    /// The slot of `element`'s kind. Throws std::invalid_argument naming the slot when it is not set,
    /// and for a kind with no slot.
    Scalar read(Kind element) const;
    /// Writes the slot of the value's kind. An unset slot throws std::invalid_argument naming it
    /// when `required`, else it is left alone.
    void write(const Scalar& value, bool required = true);
};

}  // namespace korvex
