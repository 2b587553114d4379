#pragma once
// Methods that a component publishes by name, for callers that know only the name: state machines
// (CallMethod), animation clip events. A method takes no argument or one text:
//
//     void describe_methods(Methods& methods) override {
//         methods.add("SetBones", [this] { set_bones(); });
//         methods.add("AddEvent", [this](const Text& line) { add_event(line); });
//     }
//
//     MethodCall call = call_method(object, "AddEvent", &line);   // every component that has it
//     if (!call.ok()) log.error(call.problem);

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/core/text.h"

namespace korvex {

class Component;
class GameObject;

/// Collects a component's published methods. Names are the published names, as callers spell them.
/// Made for one name, it keeps only the method of that name, without allocating: what a call by
/// name uses.
class Methods {
public:
    struct Method {
        std::string_view name;
        /// Exactly one of the two is set: the method takes no argument, or one text.
        std::function<void()> no_argument;
        std::function<void(const Text&)> text_argument;
        bool takes_text() const { return static_cast<bool>(text_argument); }
    };

    /// Keeps every method.
    Methods() = default;
    /// Keeps only the method named `only`; list() stays empty.
    explicit Methods(std::string_view only) : only_(only), filtered_(true) {}

    Methods& add(std::string_view name, std::function<void()> method);
    Methods& add(std::string_view name, std::function<void(const Text&)> method);

    const std::vector<Method>& list() const { return methods_; }
    const Method* find(std::string_view name) const;

private:
    std::vector<Method> methods_;
    std::string_view only_;
    bool filtered_ = false;
    /// Filtered: the method named `only_`, when one was added.
    Method match_;
    bool matched_ = false;
};

/// What a call by name did.
struct MethodCall {
    /// Components whose method ran.
    std::size_t called = 0;
    /// Components that publish the name with the other argument shape; their method did not run.
    std::size_t wrong_argument = 0;
    /// Empty when the call reached at least one component and none refused it; otherwise one
    /// line that says what went wrong, for the caller's log.
    std::string problem;
    bool ok() const { return problem.empty(); }
};

/// Calls the method `name` on every component of `object` that publishes it, enabled or not, in
/// component order. `argument` null: the call gives no argument, and components whose method
/// takes a text are refused; not null: components whose method takes none are refused. A method
/// that throws ends the call there and the exception reaches the caller.
MethodCall call_method(GameObject& object, std::string_view name, const Text* argument = nullptr);

/// A one-method form of call_method for a single component; false when it does not publish the
/// name with that argument shape.
bool call_method(Component& component, std::string_view name, const Text* argument = nullptr);

}  // namespace korvex
