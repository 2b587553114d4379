#pragma once
// Action parameters: bound to a state-machine variable, holding a constant, or unbound (none).

#include <string>
#include <vector>

#include "korvex/host/values/variable.h"

namespace korvex {

/// A parameter of one value kind. Reading an unbound parameter gives its constant, which is the
/// kind's reset value unless the action's reset hook set another.
template <class T>
class Param {
public:
    Param() = default;
    Param(T constant) : constant_(std::move(constant)), none_(false) {}  // NOLINT: constants convert

    static Param none_param() { return Param(); }

    /// Bound to a variable, or holding a constant.
    bool is_none() const { return none_ && var_ == nullptr; }
    bool is_bound() const { return var_ != nullptr; }
    Variable* variable() const { return var_; }

    const T& value() const { return var_ ? var_->get<T>() : constant_; }
    /// Writes the bound variable, or the constant when unbound.
    void set(T v) {
        if (var_) var_->get<T>() = std::move(v);
        else {
            constant_ = std::move(v);
            none_ = false;
        }
    }

    /// Binds to `var`, which must hold a single value of kind T (the loader checks this).
    void bind(Variable* var) {
        var_ = var;
        none_ = false;
    }
    void set_constant(T v) {
        var_ = nullptr;
        constant_ = std::move(v);
        none_ = false;
    }
    void set_none() {
        var_ = nullptr;
        constant_ = T();
        none_ = true;
    }

private:
    Variable* var_ = nullptr;
    T constant_{};
    bool none_ = true;
};

using TextParam = Param<Text>;
using IntParam = Param<int>;
using FloatParam = Param<float>;
using BoolParam = Param<bool>;
using VectorParam = Param<Vector3>;
using ColorParam = Param<Color>;
using GameObjectParam = Param<ObjectRef>;
using ObjectParam = Param<AssetRef>;
using MaterialParam = Param<MaterialRef>;
using EnumParam = Param<EnumValue>;

/// A parameter that names an array variable (or holds a constant array).
class ArrayParam {
public:
    explicit ArrayParam(Kind element = Kind::Int) : constant_(element) {}
    bool is_none() const { return none_ && var_ == nullptr; }
    Kind element() const { return var_ ? var_->kind() : constant_.element(); }
    Array& array() { return var_ ? var_->array() : constant_; }
    const Array& array() const { return var_ ? var_->array() : constant_; }
    Variable* variable() const { return var_; }
    void bind(Variable* var) {
        var_ = var;
        none_ = false;
    }
    void set_constant(Array a) {
        var_ = nullptr;
        constant_ = std::move(a);
        none_ = false;
    }
    void set_none() {
        var_ = nullptr;
        constant_ = Array(constant_.element());
        none_ = true;
    }

private:
    Variable* var_ = nullptr;
    Array constant_;
    bool none_ = true;
};

/// An event that an action sends to its own state machine; none when no name is given.
class EventParam {
public:
    EventParam() = default;
    EventParam(std::string name) : name_(std::move(name)) {}  // NOLINT
    bool is_none() const { return name_.empty(); }
    const std::string& name() const { return name_; }
    void set(std::string name) { name_ = std::move(name); }
    void set_none() { name_.clear(); }

private:
    std::string name_;
};

/// Names the action's own scene object, or a specified one.
class OwnerParam {
public:
    enum class Mode { Owner, Specified };
    Mode mode = Mode::Owner;
    /// Used when mode is Specified.
    GameObjectParam object;

    void set_owner() {
        mode = Mode::Owner;
        object.set_none();
    }
    /// Specified, with no object yet: the default of a parameter that names its object.
    static OwnerParam specified() { return OwnerParam{Mode::Specified, {}}; }
};

}  // namespace korvex
