/*
 * Holds action classes, component classes and enumerations in three maps keyed by name, and builds
 * instances from them. Registering a class makes one throwaway instance, has it describe its
 * fields and takes in their enumerations; creating by name looks the class up, calls its factory
 * and gives the instance the registered name. Actions and components share one set of names, so a
 * name used by either is refused for both. The keys are views, so the text of the names must
 * outlive the registry.
 */
#include "korvex/host/runtime/registry.h"

#include <stdexcept>
#include <string>

#include "korvex/host/scene/scene_access.h"

namespace korvex {

void Registry::add_enums_of(const Fields& fields) {
    for (const FieldInfo& f : fields.list())
        if (f.enum_type) add_enum(*f.enum_type);
}

void Registry::add(ActionClass cls) {
    const std::string_view name = cls.name;
    if (actions_.count(name) || components_.count(name))
        throw std::invalid_argument("class \"" + std::string(name) + "\" is registered twice");
    // The enumerations its parameters use become nameable in "enum", so none is left out.
    Fields fields;
    cls.make()->describe(fields);
    // Enumerations go in before the class: when one clashes, add_enum throws and the class stays
    // unregistered, though enumerations taken in before the clash remain.
    add_enums_of(fields);
    // The key is a view taken from cls.name earlier, and moving cls leaves the text it points to
    // untouched.
    actions_.emplace(name, std::move(cls));
}

void Registry::add(ComponentClass cls) {
    const std::string_view name = cls.name;
    if (actions_.count(name) || components_.count(name))
        throw std::invalid_argument("class \"" + std::string(name) + "\" is registered twice");
    Fields fields;
    cls.make()->describe(fields);
    add_enums_of(fields);
    components_.emplace(name, std::move(cls));
}

void Registry::add_enum(const EnumType& type) {
    // The map keeps the address of type, which must therefore outlive the registry. emplace leaves
    // an existing entry alone, so the first enumeration of a name stays, and a second object with
    // equal members is accepted without replacing it.
    auto [it, added] = enums_.emplace(type.name, &type);
    if (!added && it->second != &type && it->second->members != type.members)
        throw std::invalid_argument("enumeration \"" + type.name + "\" is registered twice with different members");
}

const ActionClass* Registry::find_action(std::string_view name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : &it->second;
}

const ComponentClass* Registry::find_component(std::string_view name) const {
    auto it = components_.find(name);
    return it == components_.end() ? nullptr : &it->second;
}

const EnumType* Registry::find_enum(std::string_view name) const {
    auto it = enums_.find(name);
    return it == enums_.end() ? nullptr : it->second;
}

std::unique_ptr<Action> Registry::create_action(std::string_view name) const {
    const ActionClass* cls = find_action(name);
    return cls ? create_action(*cls) : nullptr;
}

std::unique_ptr<Action> Registry::create_action(const ActionClass& cls) const {
    auto a = cls.make();
    // The name is set before on_reset(), so that the hook can read class_name(); the action has no
    // machine or state yet.
    a->class_name_ = cls.name;
    a->on_reset();
    return a;
}

std::unique_ptr<Component> Registry::create_component(std::string_view name) const {
    const ComponentClass* cls = find_component(name);
    return cls ? create_component(*cls) : nullptr;
}

std::unique_ptr<Component> Registry::create_component(const ComponentClass& cls) const {
    auto c = cls.make();
    // The name is given after construction, so a component's constructor can't rely on it.
    SceneAccess::set_class_name(*c, cls.name);
    return c;
}

std::vector<const ActionClass*> Registry::actions() const {
    std::vector<const ActionClass*> out;
    // The pointers lead to the map's own elements, which stay in place when more classes are
    // added.
    for (const auto& [n, c] : actions_) out.push_back(&c);
    return out;
}

std::vector<const ComponentClass*> Registry::components() const {
    std::vector<const ComponentClass*> out;
    for (const auto& [n, c] : components_) out.push_back(&c);
    return out;
}

std::vector<std::string_view> Registry::action_names() const {
    std::vector<std::string_view> out;
    for (const auto& [n, c] : actions_) out.push_back(n);
    return out;
}

std::vector<std::string_view> Registry::component_names() const {
    std::vector<std::string_view> out;
    for (const auto& [n, c] : components_) out.push_back(n);
    return out;
}

std::vector<std::string_view> Registry::enum_names() const {
    std::vector<std::string_view> out;
    for (const auto& [n, e] : enums_) out.push_back(n);
    return out;
}

}  // namespace korvex
