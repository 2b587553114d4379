#pragma once
// The one declaration of an action's parameters or a component's authored fields: name, kind,
// whether it is required, and where it lives. Loading, reset values, validation, cloning and the
// catalog all read this list.

#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "korvex/host/math/vector2.h"
#include "korvex/host/values/param.h"

namespace korvex {

/// A plain (non-parameter) enumeration field of any C++ enum type.
struct EnumField {
    const EnumType* type = nullptr;
    void* target = nullptr;
    int (*get)(const void*) = nullptr;
    void (*set)(void*, int) = nullptr;

    int value() const { return get(target); }
    void assign(int v) const { set(target, v); }
};

/// Where a declared field lives, by its C++ shape.
using FieldTarget = std::variant<
    // bindable parameters
    TextParam*, IntParam*, FloatParam*, BoolParam*, VectorParam*, ColorParam*, GameObjectParam*, ObjectParam*,
    MaterialParam*, EnumParam*, ArrayParam*, EventParam*, OwnerParam*,
    // lists of parameters
    std::vector<TextParam>*, std::vector<IntParam>*, std::vector<FloatParam>*, std::vector<GameObjectParam>*,
    std::vector<EventParam>*,
    // plain fields
    Text*, int*, float*, bool*, Vector2*, Vector3*, Color*, ObjectRef*, AssetRef*, MaterialRef*, EnumField,
    std::vector<Text>*, std::vector<int>*, std::vector<float>*, std::vector<ObjectRef>*, std::vector<Vector3>*,
    std::vector<MaterialRef>*>;

struct FieldInfo {
    std::string_view name;
    FieldTarget target;
    bool required = false;
    /// For EnumParam and enum arrays: the enumeration the value must belong to.
    const EnumType* enum_type = nullptr;
    /// For ArrayParam: the element kind a bound array must have.
    Kind array_element = Kind::Int;
    /// One line for the catalog.
    std::string_view help;
    /// For ArrayParam: arrays of any element kind are accepted.
    bool any_element = false;
    /// Not empty: validation warns, with this text, when the field is left unset (none).
    std::string_view unset_warning;
    /// Key material: inspection (the dump) shows that it is set, never its value.
    bool secret = false;
    /// For int and float fields (constants, parameters and lists of them): the declared range,
    /// inclusive; the loader rejects a constant outside it. Nothing: unbounded on that side.
    std::optional<double> min;
    std::optional<double> max;
    /// A text naming a virtual button: a constant must be one the scene declares.
    bool button = false;
    /// Not empty: the field is required unless the field of this name is set; loading refuses only
    /// when both are left unset.
    std::string_view required_unless;
    /// The authoring group that starts at this field ("Setup", "Output"), under which an editor
    /// lists it and the fields after it; empty: the group of the field before.
    std::string_view group;
};

/// Options of one declaration.
struct FieldOptions {
    bool required = false;
    std::string_view help = {};
    const EnumType* enum_type = nullptr;
    /// For ArrayParam: accept arrays of any element kind.
    bool any_element = false;
    /// For a field that may stay unset but is rarely meant to: what leaving it unset does, for
    /// the warning that validation gives then.
    std::string_view unset_warning = {};
    /// Key material, which inspection must not show.
    bool secret = false;
    /// For int and float fields: the smallest and largest value a constant may have.
    std::optional<double> min = {};
    std::optional<double> max = {};
    /// A text naming a virtual button, which the scene must declare in its settings.
    bool button = false;
    /// The authoring group that starts at this field (FieldInfo::group).
    std::string_view group = {};
    /// Required unless the field of this name is set (FieldInfo::required_unless).
    std::string_view required_unless = {};
};

/// Collects declarations. Names are the declared names (as scene files spell them).
class Fields {
public:
    template <class T>
    Fields& add(std::string_view name, T& target, FieldOptions options = {}) {
        FieldInfo info{name,
                       &target,
                       options.required,
                       options.enum_type,
                       Kind::Int,
                       options.help,
                       options.any_element,
                       options.unset_warning,
                       options.secret,
                       options.min,
                       options.max,
                       options.button,
                       options.required_unless,
                       options.group};
        if constexpr (std::is_same_v<T, ArrayParam>) info.array_element = target.element();
        fields_.push_back(info);
        return *this;
    }

    /// A plain enumeration field; `type` lists its members.
    template <class E>
    requires std::is_enum_v<E> Fields& add(std::string_view name, E& target, const EnumType& type,
                                           FieldOptions options = {}) {
        EnumField f{&type, &target, [](const void* p) { return static_cast<int>(*static_cast<const E*>(p)); },
                    [](void* p, int v) { *static_cast<E*>(p) = static_cast<E>(v); }};
        fields_.push_back(FieldInfo{name,
                                    f,
                                    options.required,
                                    &type,
                                    Kind::Int,
                                    options.help,
                                    false,
                                    options.unset_warning,
                                    options.secret,
                                    {},
                                    {},
                                    options.button,
                                    options.required_unless,
                                    options.group});
        return *this;
    }

    const std::vector<FieldInfo>& list() const { return fields_; }
    /// Forgets every declaration, keeping the room they took, so that one Fields can collect
    /// the declarations of many objects in turn.
    void clear() { fields_.clear(); }
    const FieldInfo* find(std::string_view name) const {
        for (const auto& f : fields_)
            if (f.name == name) return &f;
        return nullptr;
    }

private:
    std::vector<FieldInfo> fields_;
};

/// A short description of a field's shape for messages and the catalog, e.g. "int", "text variable",
/// "event", "int array", "list of text".
std::string describe_shape(const FieldInfo& field);

/// The declared range for messages and the catalog: "0 or more", "at most 10", "0 to 100"; empty
/// when the field has none.
std::string describe_range(const FieldInfo& field);
/// Whether `value` lies in the field's declared range.
inline bool in_range(const FieldInfo& field, double value) {
    return (!field.min || value >= *field.min) && (!field.max || value <= *field.max);
}

}  // namespace korvex
