#pragma once
// The kinds of values that state-machine variables hold and parameters carry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "korvex/host/core/text.h"
#include "korvex/host/math/color.h"
#include "korvex/host/math/vector3.h"
#include "korvex/host/values/asset.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

/// Value kinds, in the order of the Scalar alternatives.
enum class Kind : std::uint8_t { Text, Int, Float, Bool, Vector, Color, GameObject, Object, Material, Enum };
inline constexpr std::size_t kKindCount = 10;

/// Scene-file names: "text", "int", "float", "bool", "vector", "color", "game_object", "object",
/// "material", "enum".
std::string_view kind_name(Kind kind);
std::optional<Kind> kind_from_name(std::string_view name);

/// A named enumeration: its members and their integer values, in declaration order.
struct EnumType {
    std::string name;
    std::vector<std::pair<std::string, int>> members;

    /// The member's name, or nullptr for a value that is not a member.
    const std::string* name_of(int value) const;
    std::optional<int> value_of(std::string_view member) const;
};

/// A value of an enumeration; `type` is null for an enum variable not yet given a type.
struct EnumValue {
    const EnumType* type = nullptr;
    int value = 0;
    friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

using Scalar = std::variant<Text, int, float, bool, Vector3, Color, ObjectRef, AssetRef, MaterialRef, EnumValue>;

inline Kind kind_of(const Scalar& s) { return static_cast<Kind>(s.index()); }
/// The reset value of a kind: none text, 0, 0.0, false, zero vector, black, none references.
Scalar default_scalar(Kind kind);

/// C++ type of each kind.
template <Kind K>
using ScalarType = std::variant_alternative_t<static_cast<std::size_t>(K), Scalar>;

template <class T>
inline constexpr Kind kind_for = [] {
    if constexpr (std::is_same_v<T, Text>) return Kind::Text;
    else if constexpr (std::is_same_v<T, int>) return Kind::Int;
    else if constexpr (std::is_same_v<T, float>) return Kind::Float;
    else if constexpr (std::is_same_v<T, bool>) return Kind::Bool;
    else if constexpr (std::is_same_v<T, Vector3>) return Kind::Vector;
    else if constexpr (std::is_same_v<T, Color>) return Kind::Color;
    else if constexpr (std::is_same_v<T, ObjectRef>) return Kind::GameObject;
    else if constexpr (std::is_same_v<T, AssetRef>) return Kind::Object;
    else if constexpr (std::is_same_v<T, MaterialRef>) return Kind::Material;
    else {
        static_assert(std::is_same_v<T, EnumValue>, "not a value kind");
        return Kind::Enum;
    }
}();

/// An array value: elements of one kind. Resize and replace edit it in place; commit marks the
/// edits as complete so that observers (the dump, watchers) can tell a finished change.
class Array {
public:
    explicit Array(Kind element = Kind::Int, const EnumType* enum_type = nullptr)
        : element_(element), enum_type_(enum_type) {}

    Kind element() const { return element_; }
    const EnumType* enum_type() const { return enum_type_; }
    std::size_t size() const { return items_.size(); }
    const Scalar& at(std::size_t i) const { return items_.at(i); }
    const std::vector<Scalar>& items() const { return items_; }

    /// New elements take the element kind's reset value.
    void resize(std::size_t n);
    /// Replaces element `i`; throws std::out_of_range or std::invalid_argument (wrong kind).
    void set(std::size_t i, Scalar value);
    void push_back(Scalar value);
    /// Inserts before element `i` (`i` == size appends); throws std::out_of_range or
    /// std::invalid_argument (wrong kind).
    void insert(std::size_t i, Scalar value);
    /// Removes element `i`; throws std::out_of_range.
    void erase(std::size_t i);
    void clear() { items_.clear(); }
    /// Publishes the edits made since the last commit.
    void commit() { ++revision_; }
    std::uint64_t revision() const { return revision_; }

    template <class T>
    const T& get(std::size_t i) const {
        return std::get<T>(items_.at(i));
    }

    friend bool operator==(const Array& a, const Array& b) { return a.element_ == b.element_ && a.items_ == b.items_; }

private:
    Kind element_;
    const EnumType* enum_type_;
    std::vector<Scalar> items_;
    std::uint64_t revision_ = 0;
};

}  // namespace korvex
