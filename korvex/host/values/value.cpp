#include "korvex/host/values/value.h"

#include <array>
#include <stdexcept>

namespace korvex {

namespace {
constexpr std::array<std::string_view, kKindCount> kKindNames = {"text",  "int",         "float",  "bool",     "vector",
                                                                 "color", "game_object", "object", "material", "enum"};
}

std::string_view kind_name(Kind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<Kind> kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name) return static_cast<Kind>(i);
    return std::nullopt;
}

const std::string* EnumType::name_of(int value) const {
    // When two members share a value, the first declared wins; the pointer refers into members.
    for (const auto& [n, v] : members)
        if (v == value) return &n;
    return nullptr;
}

std::optional<int> EnumType::value_of(std::string_view member) const {
    for (const auto& [n, v] : members)
        if (n == member) return v;
    return std::nullopt;
}

Scalar default_scalar(Kind kind) {
    switch (kind) {
        case Kind::Text: return Text();
        case Kind::Int: return 0;
        case Kind::Float: return 0.0f;
        case Kind::Bool: return false;
        case Kind::Vector: return Vector3();
        case Kind::Color: return Color(0, 0, 0, 0);
        case Kind::GameObject: return ObjectRef();
        case Kind::Object: return AssetRef();
        case Kind::Material: return MaterialRef();
        case Kind::Enum: return EnumValue();
    }
    return 0;
}

void Array::resize(std::size_t n) {
    if (n < items_.size()) {
        items_.resize(n, Scalar(0));
        return;
    }
    Scalar fill = default_scalar(element_);
    // default_scalar leaves the enum type null, so new elements take the array's own type, with
    // value 0 even when no member has it.
    if (element_ == Kind::Enum) fill = EnumValue{enum_type_, 0};
    items_.resize(n, fill);
}

void Array::set(std::size_t i, Scalar value) {
    if (i >= items_.size())
        throw std::out_of_range("array index " + std::to_string(i) + " out of range (size " + std::to_string(items_.size()) +
                                ")");
    if (kind_of(value) != element_)
        throw std::invalid_argument("array of " + std::string(kind_name(element_)) + " cannot hold a " +
                                    std::string(kind_name(kind_of(value))));
    items_[i] = std::move(value);
}

void Array::push_back(Scalar value) {
    if (kind_of(value) != element_)
        throw std::invalid_argument("array of " + std::string(kind_name(element_)) + " cannot hold a " +
                                    std::string(kind_name(kind_of(value))));
    items_.push_back(std::move(value));
}

void Array::insert(std::size_t i, Scalar value) {
    if (i > items_.size())
        throw std::out_of_range("array index " + std::to_string(i) + " out of range for an insert (size " +
                                std::to_string(items_.size()) + ")");
    if (kind_of(value) != element_)
        throw std::invalid_argument("array of " + std::string(kind_name(element_)) + " cannot hold a " +
                                    std::string(kind_name(kind_of(value))));
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(value));
}

void Array::erase(std::size_t i) {
    if (i >= items_.size())
        throw std::out_of_range("array index " + std::to_string(i) + " out of range (size " + std::to_string(items_.size()) +
                                ")");
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace korvex
