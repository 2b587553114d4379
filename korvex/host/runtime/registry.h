#pragma once
// The classes that scene files can name: actions and components, by class name, with their
// category. Registration is explicit: each subsystem offers register_<subsystem>(Registry&).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/runtime/action.h"
#include "korvex/host/scene/component.h"

namespace korvex {

struct ActionClass {
    std::string_view name;
    std::string category;
    std::string help;
    std::function<std::unique_ptr<Action>()> make;
};

struct ComponentClass {
    std::string_view name;
    std::string category;
    std::string help;
    std::function<std::unique_ptr<Component>()> make;
};

class Registry {
public:
    /// T needs `static constexpr std::string_view kClassName`.
    template <class T>
    void add_action(std::string category, std::string help = {}) {
        add(ActionClass{T::kClassName, std::move(category), std::move(help), [] {
                            auto a = std::make_unique<T>();
                            return std::unique_ptr<Action>(std::move(a));
                        }});
    }
    template <class T>
    void add_component(std::string category, std::string help = {}) {
        add(ComponentClass{T::kClassName, std::move(category), std::move(help),
                           [] { return std::unique_ptr<Component>(std::make_unique<T>()); }});
    }
    /// Throws std::invalid_argument for a name registered twice.
    void add(ActionClass cls);
    void add(ComponentClass cls);
    /// Enumerations that enum variables may name in scene files. Adding a class adds the
    /// enumerations of its declared fields; this adds others. Throws std::invalid_argument for a
    /// second enumeration of the same name with other members.
    void add_enum(const EnumType& type);

    const ActionClass* find_action(std::string_view name) const;
    const ComponentClass* find_component(std::string_view name) const;
    const EnumType* find_enum(std::string_view name) const;

    /// A new action of the class, already reset; nullptr for unknown names.
    std::unique_ptr<Action> create_action(std::string_view name) const;
    /// Same, for a class already found (with find_action), without looking it up again.
    std::unique_ptr<Action> create_action(const ActionClass& cls) const;
    /// A new component of the class with its constructor's defaults; nullptr for unknown names.
    std::unique_ptr<Component> create_component(std::string_view name) const;
    /// Same, for a class already found (with find_component).
    std::unique_ptr<Component> create_component(const ComponentClass& cls) const;

    /// Sorted by name.
    std::vector<const ActionClass*> actions() const;
    std::vector<const ComponentClass*> components() const;
    std::vector<std::string_view> action_names() const;
    std::vector<std::string_view> component_names() const;
    std::vector<std::string_view> enum_names() const;

private:
    void add_enums_of(const Fields& fields);

    std::map<std::string_view, ActionClass, std::less<>> actions_;
    std::map<std::string_view, ComponentClass, std::less<>> components_;
    std::map<std::string_view, const EnumType*, std::less<>> enums_;
};

}  // namespace korvex
