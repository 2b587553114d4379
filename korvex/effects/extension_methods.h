#pragma once
// Searches below a transform for one by name.

#include <string_view>

namespace korvex {

class Transform;

class ExtensionMethods {
public:
    ExtensionMethods() = delete;

    /// The first transform named `name` (exact, case-sensitive) in a depth-first, pre-order walk
    /// from `transform` itself through its children in child order, inactive ones included; nullptr
    /// when none has the name.
    static Transform* FindInChildren(Transform& transform, std::string_view name);

private:
    /// The walk itself, with a stack of its own so that a deep hierarchy cannot exhaust the call stack.
    static Transform* _findInChildren(Transform& transform, std::string_view name);
};

}  // namespace korvex
