#pragma once
// One trait per field kind: FieldKind<T> for each C++ shape a declared field can have (the
// alternatives of FieldTarget). It gives the kind's category, which the loader, the catalog and the
// copying dispatch on, the shape's name in messages and the catalog, and when a required field of
// the kind counts as not set. A new kind of an existing category is one trait here and one
// FieldTarget alternative.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "korvex/host/values/fields.h"

namespace korvex {

enum class FieldCategory {
    Param,            ///< Param<T>: bound to a variable, a constant, or none
    ArrayParam,       ///< an array variable, a constant array, or none
    Event,            ///< an event name, or none
    Owner,            ///< the action's own object, or a specified one
    ParamList,        ///< a list of Param<T>
    EventList,        ///< a list of events
    Constant,         ///< a plain value, never bound
    ConstantList,     ///< a list of plain values
    EnumConstant,     ///< a plain enumeration of any C++ enum type (EnumField)
    Vector2Constant,  ///< a plain two-component vector, [x, y]; either may be "Infinity" or "-Infinity"
};

/// Plain values (Text, int, float, bool, Vector3, Color, ObjectRef, AssetRef, MaterialRef).
template <class T>
struct FieldKind {
    static constexpr FieldCategory category = FieldCategory::Constant;
    static std::string shape(const FieldInfo&) { return std::string(kind_name(kind_for<T>)) + " constant"; }
    /// `given`: the scene file gave the field.
    static bool unset(const T& value, bool given) {
        if constexpr (std::is_same_v<T, Text>) return value.is_none();
        else if constexpr (std::is_same_v<T, ObjectRef>) return !given && !value.present();
        else if constexpr (std::is_same_v<T, MaterialRef> || std::is_same_v<T, AssetRef>) return value == nullptr;
        else return false;
    }
};

/// Two-component vectors are no value kind of variables: they exist only as plain fields (interface
/// sizes and anchors). Their components may be infinite, which JSON writes as a string.
template <>
struct FieldKind<Vector2> {
    static constexpr FieldCategory category = FieldCategory::Vector2Constant;
    static std::string shape(const FieldInfo&) { return "vector2 constant"; }
    static bool unset(const Vector2&, bool) { return false; }
};

template <class T>
struct FieldKind<Param<T>> {
    using Value = T;
    static constexpr FieldCategory category = FieldCategory::Param;
    static std::string shape(const FieldInfo& f) {
        if constexpr (std::is_same_v<T, EnumValue>) return f.enum_type ? "enum " + f.enum_type->name : std::string("enum");
        else return std::string(kind_name(kind_for<T>));
    }
    static bool unset(const Param<T>& p, bool) { return p.is_none(); }
};

template <>
struct FieldKind<ArrayParam> {
    static constexpr FieldCategory category = FieldCategory::ArrayParam;
    static std::string shape(const FieldInfo& f) {
        return f.any_element ? std::string("array") : std::string(kind_name(f.array_element)) + "[]";
    }
    static bool unset(const ArrayParam& p, bool) { return p.is_none(); }
};

template <>
struct FieldKind<EventParam> {
    static constexpr FieldCategory category = FieldCategory::Event;
    static std::string shape(const FieldInfo&) { return "event"; }
    static bool unset(const EventParam& e, bool) { return e.is_none(); }
};

template <>
struct FieldKind<OwnerParam> {
    static constexpr FieldCategory category = FieldCategory::Owner;
    static std::string shape(const FieldInfo&) { return "owner_or_game_object"; }
    static bool unset(const OwnerParam& p, bool) { return p.mode == OwnerParam::Mode::Specified && p.object.is_none(); }
};

template <class T>
struct FieldKind<std::vector<Param<T>>> {
    using Element = Param<T>;
    static constexpr FieldCategory category = FieldCategory::ParamList;
    static std::string shape(const FieldInfo& f) { return "list of " + FieldKind<Param<T>>::shape(f); }
    static bool unset(const std::vector<Param<T>>&, bool) { return false; }
};

template <>
struct FieldKind<std::vector<EventParam>> {
    using Element = EventParam;
    static constexpr FieldCategory category = FieldCategory::EventList;
    static std::string shape(const FieldInfo&) { return "list of event"; }
    static bool unset(const std::vector<EventParam>&, bool) { return false; }
};

template <class T>
struct FieldKind<std::vector<T>> {
    using Element = T;
    static constexpr FieldCategory category = FieldCategory::ConstantList;
    static std::string shape(const FieldInfo&) { return "list of " + std::string(kind_name(kind_for<T>)) + " constants"; }
    static bool unset(const std::vector<T>&, bool) { return false; }
};

template <>
struct FieldKind<EnumField> {
    static constexpr FieldCategory category = FieldCategory::EnumConstant;
    static std::string shape(const FieldInfo& f) {
        return "enum " + (f.enum_type ? f.enum_type->name : std::string()) + " constant";
    }
    static bool unset(const EnumField&, bool) { return false; }
};

/// The C++ type a FieldTarget alternative points at (EnumField is held by value).
template <class P>
using field_type_t = std::conditional_t<std::is_same_v<P, EnumField>, EnumField, std::remove_pointer_t<P>>;

/// Calls `visit(target, kind)` with the field's target as a reference (an EnumField as itself) and
/// its FieldKind<> as a tag value; every call must return the same type.
template <class Visit>
decltype(auto) visit_field(const FieldInfo& info, Visit&& visit) {
    return std::visit(
        [&](auto target) -> decltype(auto) {
            using P = decltype(target);
            if constexpr (std::is_same_v<P, EnumField>) return visit(target, FieldKind<EnumField>{});
            else return visit(*target, FieldKind<std::remove_pointer_t<P>>{});
        },
        info.target);
}

}  // namespace korvex
