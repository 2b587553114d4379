#pragma once
// A named, typed value owned by a state machine: a single value or an array of one kind.

#include <string>

#include "korvex/host/values/value.h"

namespace korvex {

class Variable {
public:
    Variable(std::string name, Kind kind, const EnumType* enum_type = nullptr)
        : name_(std::move(name)), kind_(kind), enum_type_(enum_type), value_(default_scalar(kind)) {
        if (kind == Kind::Enum) value_ = EnumValue{enum_type, 0};
    }
    /// An array variable.
    static Variable make_array(std::string name, Kind element, const EnumType* enum_type = nullptr) {
        Variable v(std::move(name), element, enum_type);
        v.is_array_ = true;
        v.array_ = Array(element, enum_type);
        return v;
    }

    const std::string& name() const { return name_; }
    /// The kind of the value, or of each element for an array.
    Kind kind() const { return kind_; }
    bool is_array() const { return is_array_; }
    const EnumType* enum_type() const { return enum_type_; }

    const Scalar& value() const { return value_; }
    /// Throws std::invalid_argument when `v` is of another kind.
    void set_value(Scalar v);

    template <class T>
    const T& get() const {
        return *std::get_if<T>(&value_);
    }
    template <class T>
    T& get() {
        return *std::get_if<T>(&value_);
    }

    Array& array() { return array_; }
    const Array& array() const { return array_; }

private:
    std::string name_;
    Kind kind_;
    bool is_array_ = false;
    const EnumType* enum_type_;
    Scalar value_;
    Array array_;
};

}  // namespace korvex
