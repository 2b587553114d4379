#include "korvex/host/actions/arrays/element_slots.h"

#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace korvex {

namespace {

/// "a bool array", "an int array".
std::string an_array(Kind kind) {
    const std::string name(kind_name(kind));
    return (name.front() == 'i' || name.front() == 'e' || name.front() == 'o' ? "an " : "a ") + name + " array";
}

template <class T>
Scalar read_slot(const Param<T>& p, Kind kind) {
    if (p.is_none())
        throw std::invalid_argument(an_array(kind) + " takes its value from " + ElementSlots::slot_name(kind) +
                                    ", which is not set");
    return p.value();
}

}  // namespace

std::string ElementSlots::slot_name(Kind kind) {
    return kind == Kind::GameObject ? std::string("gameObjectValue") : std::string(kind_name(kind)) + "Value";
}

void ElementSlots::describe(Fields& f, Role role) {
    const bool in = role == Role::input;
    f.add("textValue", textValue, {.help = in ? "the value, for a text array" : "receives the element of a text array"});
    f.add("intValue", intValue, {.help = in ? "the value, for an int array" : "receives the element of an int array"});
    f.add("floatValue", floatValue, {.help = in ? "the value, for a float array" : "receives the element of a float array"});
    f.add("boolValue", boolValue, {.help = in ? "the value, for a bool array" : "receives the element of a bool array"});
    f.add("vectorValue", vectorValue,
          {.help = in ? "the value, for a vector array" : "receives the element of a vector array"});
    f.add("colorValue", colorValue, {.help = in ? "the value, for a color array" : "receives the element of a color array"});
    f.add("gameObjectValue", gameObjectValue,
          {.help = in ? "the value, for a game_object array" : "receives the element of a game_object array"});
}

Scalar ElementSlots::read(Kind element) const {
    switch (element) {
        case Kind::Text: return read_slot(textValue, element);
        case Kind::Int: return read_slot(intValue, element);
        case Kind::Float: return read_slot(floatValue, element);
        case Kind::Bool: return read_slot(boolValue, element);
        case Kind::Vector: return read_slot(vectorValue, element);
        case Kind::Color: return read_slot(colorValue, element);
        case Kind::GameObject: return read_slot(gameObjectValue, element);
        default: break;
    }
    throw std::invalid_argument("arrays of " + std::string(kind_name(element)) + " are not served by the array actions");
}

void ElementSlots::write(const Scalar& value, bool required) {
    const Kind kind = kind_of(value);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            auto store = [&](auto& slot) {
                if (!slot.is_none()) slot.set(v);
                else if (required)
                    throw std::invalid_argument(an_array(kind) + " gives its element to " + slot_name(kind) +
                                                ", which is not set");
            };
            if constexpr (std::is_same_v<T, Text>) store(textValue);
            else if constexpr (std::is_same_v<T, int>) store(intValue);
            else if constexpr (std::is_same_v<T, float>) store(floatValue);
            else if constexpr (std::is_same_v<T, bool>) store(boolValue);
            else if constexpr (std::is_same_v<T, Vector3>) store(vectorValue);
            else if constexpr (std::is_same_v<T, Color>) store(colorValue);
            else if constexpr (std::is_same_v<T, ObjectRef>) store(gameObjectValue);
            else if (required) read(kind);  // throws: no slot for this kind
        },
        value);
}

}  // namespace korvex
