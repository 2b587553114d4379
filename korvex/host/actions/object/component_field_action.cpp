#include "korvex/host/actions/object/component_field_action.h"

#include <string>
#include <variant>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/game_object.h"

namespace korvex {

namespace {

template <class T>
bool read_as(const FieldTarget& target, Scalar& out) {
    if (auto* p = std::get_if<Param<T>*>(&target)) out = (*p)->value();
    else if (auto* q = std::get_if<T*>(&target)) out = **q;
    else return false;
    return true;
}

template <class T>
bool write_as(const FieldTarget& target, const Scalar& v) {
    const T* x = std::get_if<T>(&v);
    if (!x) return false;
    if (auto* p = std::get_if<Param<T>*>(&target)) (*p)->set(*x);
    else if (auto* q = std::get_if<T*>(&target)) **q = *x;
    else return false;
    return true;
}

}  // namespace

std::optional<Scalar> ComponentFieldAction::read_field(const FieldInfo& field) {
    Scalar s;
    if (read_as<Text>(field.target, s) || read_as<int>(field.target, s) || read_as<float>(field.target, s) ||
        read_as<bool>(field.target, s) || read_as<Vector3>(field.target, s) || read_as<Color>(field.target, s) ||
        read_as<ObjectRef>(field.target, s))
        return s;
    return std::nullopt;
}

bool ComponentFieldAction::write_field(const FieldInfo& field, const Scalar& v) {
    return write_as<Text>(field.target, v) || write_as<int>(field.target, v) || write_as<float>(field.target, v) ||
           write_as<bool>(field.target, v) || write_as<Vector3>(field.target, v) || write_as<Color>(field.target, v) ||
           write_as<ObjectRef>(field.target, v);
}

std::optional<Kind> ComponentFieldAction::value_kind(const FieldInfo& field) {
    const std::optional<Scalar> v = read_field(field);
    return v ? std::optional<Kind>(kind_of(*v)) : std::nullopt;
}

void ComponentFieldAction::describe_target(Fields& f, ElementSlots::Role role) {
    f.add("gameObject", gameObject, {.help = "the object whose component is used; owner: this machine's object"});
    f.add("componentClass", componentClass, {.required = true, .help = "the component's class, as the catalog names it"});
    f.add("fieldName", fieldName, {.required = true, .help = "the field, as the catalog names it"});
    value.describe(f, role);
}

void ComponentFieldAction::check_params(const Registry& registry, std::vector<ParamProblem>& problems) const {
    const std::string cls = componentClass.to_utf8();
    const ComponentClass* found = registry.find_component(cls);
    if (!found) {
        problems.push_back({"componentClass", "unknown component class " + quote_outside(cls) +
                                                  did_you_mean(cls, registry.component_names())});
        return;
    }
    const std::unique_ptr<Component> sample = registry.create_component(*found);
    Fields fields;
    sample->describe(fields);
    const std::string name = fieldName.to_utf8();
    const FieldInfo* field = fields.find(name);
    if (!field) {
        std::vector<std::string_view> names;
        for (const FieldInfo& x : fields.list()) names.push_back(x.name);
        problems.push_back(
            {"fieldName", quote_outside(cls) + " declares no field " + quote_outside(name) + did_you_mean(name, names)});
        return;
    }
    if (field->secret) {
        problems.push_back({"fieldName", "field " + quote_outside(name) + " of " + quote_outside(cls) +
                                             " is key material, which actions may not read or write"});
        return;
    }
    const std::optional<Kind> kind = value_kind(*field);
    if (!kind) {
        problems.push_back({"fieldName", "field " + quote_outside(name) + " of " + quote_outside(cls) + " is " +
                                             describe_shape(*field) +
                                             "; only fields of one text, int, float, bool, "
                                             "vector, color or game_object value are served"});
        return;
    }
    try {
        (void)value.read(*kind);
    } catch (const std::invalid_argument&) {
        problems.push_back({"", "field " + quote_outside(name) + " of " + quote_outside(cls) + " holds " +
                                    std::string(kind_name(*kind)) + " values: set " + ElementSlots::slot_name(*kind)});
    }
}

const FieldInfo* ComponentFieldAction::find_field() {
    GameObject* g = resolve(gameObject);
    if (!g) {
        log_error("game object is not set or was destroyed");
        return nullptr;
    }
    const std::string cls = componentClass.to_utf8();
    Component* c = g->find_component(cls);
    if (!c) {
        log_error(quote_outside(g->name()) + " has no " + quote_outside(cls) + " component");
        return nullptr;
    }
    fields_.clear();
    c->describe(fields_);
    return fields_.find(fieldName.to_utf8());
}

}  // namespace korvex
