#pragma once
// The base of the actions that read or write a component's declared field by name: the object,
// the component's class and the field's name, which the loader checks against the catalog (the
// class is registered, it declares the field, the field holds one value of a kind an element slot
// serves and is not key material, and the slot of that kind is set). Writing a field is what
// setting it in the scene file does; a component that copied the value when it started keeps its
// copy.

#include <optional>

#include "korvex/host/actions/arrays/element_slots.h"
#include "korvex/host/runtime/action.h"

namespace korvex {

class Component;

class ComponentFieldAction : public Action {
public:
    OwnerParam gameObject;
    Text componentClass = Text::empty_text();
    Text fieldName = Text::empty_text();
    ElementSlots value;

    void check_params(const Registry& registry, std::vector<ParamProblem>& problems) const override;

    /// The kind of one value that the field holds, or nothing for a shape the actions do not serve.
    static std::optional<Kind> value_kind(const FieldInfo& field);

protected:
    void describe_target(Fields& f, ElementSlots::Role role);
    /// The field on the object's component, or nullptr after logging why there is none.
    const FieldInfo* find_field();
    /// The field's value, or nothing for a shape that value_kind() does not serve.
    static std::optional<Scalar> read_field(const FieldInfo& field);
    /// Writes a value of the field's kind; false when the kinds differ.
    static bool write_field(const FieldInfo& field, const Scalar& v);

private:
    Fields fields_;
};

}  // namespace korvex
