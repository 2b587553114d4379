#pragma once
// Calls a method that components publish by name (scene/methods.h) on every component of an object
// that has it, with no argument or one text, and finishes. A call that reaches no component, or
// whose argument does not fit the method, is an error line in the action log.

#include "korvex/host/runtime/action.h"

namespace korvex {

class CallMethod final : public Action {
public:
    static constexpr std::string_view kClassName = "CallMethod";

    OwnerParam gameObject;
    TextParam methodName;
    /// None: the method is called without an argument.
    TextParam argument;

    void describe(Fields& f) override;
    void on_enter() override;
};

}  // namespace korvex
