// Component fields and action parameters: constants, {"var": ...} bindings, events, owner
// references and lists, checked against what each class declares.

#include "korvex/host/scene_file/load_context.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/values/field_kinds.h"
#include "korvex/host/world.h"

namespace korvex::scene_file {

// Looks the name up in the owner's own machine only. A null result means the binding failed, and
// callers return false on it without a message of their own. Whether the variable's type suits the
// field is left to them.
Variable* LoadContext::bound_variable(const json& v, const JsonPath& path, const FieldInfo& f, const Owner& owner) {
    check_keys(v, path, {"var"}, "a variable binding");
    const json& name_value = v["var"];
    // Only an action has a machine to search. A component field is refused before the name is even
    // read, so the message is about the binding itself and not about a variable that can't be
    // found.
    if (!owner.machine) {
        error(key_path(path, "var"), owner.field(f.name) + " is a component field: it takes a constant, not a variable");
        return nullptr;
    }
    auto name = read_name(name_value, key_path(path, "var"), "a variable name");
    if (!name) return nullptr;
    Variable* var = owner.machine->find_variable(*name);
    // The key pairs machine and name, so a variable that failed in one machine doesn't silence the
    // error for a missing variable of the same name in another.
    if (!var && failed_variables_.count({owner.machine, *name})) return nullptr;  // already reported
    if (!var) {
        std::vector<std::string_view> names;
        for (const auto& x : owner.machine->variables()) names.push_back(x.name());
        // Variables that failed to load are absent from the machine but still count as intended
        // names, so a misspelling of one gets its suggestion too.
        for (const auto& [machine, failed] : failed_variables_)
            if (machine == owner.machine) names.push_back(failed);
        error(key_path(path, "var"), "unknown variable " + quote_outside(*name) + did_you_mean(*name, names));
    }
    return var;
}

void LoadContext::wrong_variable(const JsonPath& path, const Variable& var, const FieldInfo& f, const Owner& owner,
                                 Kind kind, bool array, const EnumType* enum_type) {
    error(key_path(path, "var"), "variable " + quote_outside(var.name()) + " is " + describe_variable(var) + ", but " +
                                     owner.field(f.name) + " needs " + with_article(type_name(kind, array, enum_type)) +
                                     " variable");
}

// Judges the JSON value, not the stored one: callers run it after the constant has been set, so on
// false the target already holds the number and only the result says that it is out of range.
bool LoadContext::check_range(const json& v, const JsonPath& path, const FieldInfo& f, const Owner& owner) {
    // One bound alone is enough to go on to the check. A value that isn't a number passes here, as
    // no bound applies to it.
    if ((!f.min && !f.max) || !v.is_number()) return true;
    const double d = v.get<double>();
    if (in_range(f, d)) return true;
    error(path, owner.field(f.name) + " must be " + describe_range(f) + ", got " + v.dump());
    return false;
}

template <class T>
bool LoadContext::load_param(const json& v, const JsonPath& path, Param<T>& p, const FieldInfo& f, const Owner& owner) {
    constexpr Kind kind = kind_for<T>;
    const EnumType* enum_type = kind == Kind::Enum ? f.enum_type : nullptr;
    if (v.is_null()) {
        p.set_none();
        return true;
    }
    if (v.is_object()) {
        if (!v.contains("var")) {
            error(path, "expected " + expected_value(kind, enum_type) + " or {\"var\": \"name\"}, got an object");
            return false;
        }
        Variable* var = bound_variable(v, path, f, owner);
        if (!var) return false;
        if (var->is_array() || var->kind() != kind || (enum_type && var->enum_type() != enum_type)) {
            wrong_variable(path, *var, f, owner, kind, false, enum_type);
            return false;
        }
        p.bind(var);
        return true;
    }
    // A variable's bare name where a number or bool is wanted: the binding was meant.
    if (v.is_string() && kind != Kind::Text && kind != Kind::Enum && owner.machine &&
        owner.machine->find_variable(v.string())) {
        error(path, "expected " + expected_value(kind, enum_type) +
                        ", got a string; did you mean {\"var\": " + quote_outside(v.string()) + "}?");
        return false;
    }
    if (!read_scalar(
            v, path, kind, enum_type, [&p](Scalar s) { p.set_constant(std::get<T>(std::move(s))); }, false))
        return false;
    if constexpr (kind == Kind::Int || kind == Kind::Float) return check_range(v, path, f, owner);
    return true;
}

bool LoadContext::load_array_param(const json& v, const JsonPath& path, ArrayParam& p, const FieldInfo& f,
                                   const Owner& owner) {
    const Kind kind = f.array_element;
    const EnumType* enum_type = kind == Kind::Enum ? f.enum_type : nullptr;
    if (v.is_null()) {
        p.set_none();
        return true;
    }
    if (is_binding(v)) {
        Variable* var = bound_variable(v, path, f, owner);
        if (!var) return false;
        const bool kind_ok = f.any_element || (var->kind() == kind && (!enum_type || var->enum_type() == enum_type));
        if (!var->is_array() || !kind_ok) {
            wrong_variable(path, *var, f, owner, kind, true, enum_type);
            return false;
        }
        p.bind(var);
        return true;
    }
    if (!v.is_array()) {
        const bool names_variable = v.is_string() && owner.machine && owner.machine->find_variable(v.string());
        error(path, "expected " + with_article(type_name(kind, true, enum_type)) +
                        " (an array), {\"var\": \"name\"} or null, got " + got(v) +
                        (names_variable ? "; did you mean {\"var\": " + quote_outside(v.string()) + "}?" : ""));
        return false;
    }
    p.set_constant(Array(kind, enum_type));
    Array& a = p.array();
    a.resize(v.size());
    bool ok = true;
    for (std::size_t i = 0; i < v.size(); ++i)
        ok &= read_scalar(v[i], index_path(path, i), kind, enum_type, [&a, i](Scalar s) { a.set(i, std::move(s)); });
    return ok;
}

bool LoadContext::button_declared(std::string_view name) const {
    return world_.input().is_declared(name) || std::find(buttons_.begin(), buttons_.end(), name) != buttons_.end();
}

bool LoadContext::check_button(const std::string& name, const JsonPath& path) {
    if (button_declared(name)) return true;
    const auto& declared = world_.input().declared_buttons();
    std::vector<std::string_view> names(declared.begin(), declared.end());
    names.insert(names.end(), buttons_.begin(), buttons_.end());
    error(path, "undeclared button " + quote_outside(name) + did_you_mean(name, names) +
                    " (declare it in the settings' \"buttons\")");
    return false;
}

bool LoadContext::check_event(const std::string& name, const JsonPath& path, const StateMachine& m) {
    if (is_runtime_event(name) || m.has_event(name)) return true;
    std::vector<std::string_view> names(m.events().begin(), m.events().end());
    names.push_back(kFinishedEvent);
    names.insert(names.end(), kContactEvents.begin(), kContactEvents.end());
    error(path, "undeclared event " + quote_outside(name) + did_you_mean(name, names) +
                    " (declare it in the machine's \"events\")");
    return false;
}

bool LoadContext::load_event(const json& v, const JsonPath& path, EventParam& e, const Owner& owner) {
    if (v.is_null()) {
        e.set_none();
        return true;
    }
    auto name = read_name(v, path, "an event name");
    if (!name) return false;
    // Components may send to any machine, so only an action's events are checked.
    if (owner.machine && !check_event(*name, path, *owner.machine)) return false;
    e.set(*name);
    // The names are recorded only while warnings are wanted. An event sent by a component goes
    // into the first collection as well, though it has no machine.
    if (warnings_) {
        sent_anywhere_.insert(*name);
        if (record_of(owner.machine)) machine_sent_.push_back(*name);
    }
    return true;
}

bool LoadContext::load_owner_param(const json& v, const JsonPath& path, OwnerParam& p, const FieldInfo& f,
                                   const Owner& owner) {
    if (v.is_string() && v.string() == "owner") {
        p.set_owner();
        return true;
    }
    p.mode = OwnerParam::Mode::Specified;
    if (v.is_object() && !v.contains("var")) {
        check_keys(v, path, {"object"}, "an object choice");
        const json* object = member(v, "object");
        if (!object) {
            error(path,
                  "expected \"owner\", an object name, {\"object\": ...}, {\"var\": \"name\"} or null, got an "
                  "object without \"object\"");
            return false;
        }
        return load_owner_object(*object, key_path(path, "object"), p, f, owner);
    }
    return load_owner_object(v, path, p, f, owner);
}

bool LoadContext::load_owner_object(const json& v, const JsonPath& path, OwnerParam& p, const FieldInfo& f,
                                    const Owner& owner) {
    if (v.is_string() || v.is_null() || v.is_object()) {
        if (v.is_string()) {
            p.object.set_constant(ObjectRef());
            pending_.push_back(PendingObject{v.get<std::string>(), path.str(), true,
                                             [&p](Scalar s) { p.object.set_constant(std::get<ObjectRef>(std::move(s))); }});
            return true;
        }
        return load_param(v, path, p.object, f, owner);
    }
    error(path, "expected \"owner\", an object name, {\"object\": ...}, {\"var\": \"name\"} or null, got " + got(v));
    return false;
}

template <class T>
bool LoadContext::load_plain(const json& v, const JsonPath& path, T& target, const FieldInfo& f, const Owner& owner) {
    if (is_binding(v)) {
        error(path, owner.field(f.name) + " takes a constant, not a variable");
        return false;
    }
    if (!read_scalar(v, path, kind_for<T>, f.enum_type, [&target](Scalar s) { target = std::get<T>(std::move(s)); }))
        return false;
    if constexpr (kind_for<T> == Kind::Int || kind_for<T> == Kind::Float) return check_range(v, path, f, owner);
    return true;
}

template <class E, class Load>
bool LoadContext::load_list(const json& v, const JsonPath& path, std::vector<E>& list, const FieldInfo& f, Load load_one) {
    if (!v.is_array()) {
        error(path, "expected a list (an array) for " + describe_shape(f) + ", got " + got(v));
        return false;
    }
    list.clear();
    list.resize(v.size());
    bool ok = true;
    for (std::size_t i = 0; i < v.size(); ++i) ok &= load_one(v[i], index_path(path, i), list[i]);
    return ok;
}

// visit_field supplies the typed target and a tag for its category. The choice is made with `if
// constexpr` because the targets have different types, and a branch for another category would not
// compile for them.
bool LoadContext::load_field(const json& v, const JsonPath& path, const FieldInfo& f, const Owner& owner) {
    return visit_field(f, [&](auto& target, auto kind) -> bool {
        using K = decltype(kind);
        constexpr FieldCategory category = K::category;
        if constexpr (category == FieldCategory::EnumConstant) {
            if (is_binding(v)) {
                error(path, owner.field(f.name) + " takes a constant, not a variable");
                return false;
            }
            // The callback holds a copy of `target`, so the value must reach the field through
            // assign and not by overwriting the copy.
            return read_scalar(v, path, Kind::Enum, target.type,
                               [target](Scalar s) { target.assign(std::get<EnumValue>(s).value); });
        } else if constexpr (category == FieldCategory::Vector2Constant) {
            if (is_binding(v)) {
                error(path, owner.field(f.name) + " takes a constant, not a variable");
                return false;
            }
            auto read = read_vector2(v, path);
            // Written only after a complete read, so a bad vector leaves the field's earlier value
            // in place.
            if (read) target = *read;
            return read.has_value();
        } else if constexpr (category == FieldCategory::Param) {
            return load_param(v, path, target, f, owner);
        } else if constexpr (category == FieldCategory::ArrayParam) {
            return load_array_param(v, path, target, f, owner);
        } else if constexpr (category == FieldCategory::Event) {
            return load_event(v, path, target, owner);
        } else if constexpr (category == FieldCategory::Owner) {
            return load_owner_param(v, path, target, f, owner);
        } else if constexpr (category == FieldCategory::ParamList || category == FieldCategory::EventList ||
                             category == FieldCategory::ConstantList) {
            using E = typename K::Element;
            // Elements use the loaders of single fields with the same `f`, so a range declared on
            // the field applies to each number in the list.
            return load_list(v, path, target, f, [&](const json& e, const JsonPath& p, E& out) {
                if constexpr (category == FieldCategory::ParamList) return load_param(e, p, out, f, owner);
                else if constexpr (category == FieldCategory::EventList) return load_event(e, p, out, owner);
                else return load_plain(e, p, out, f, owner);
            });
        } else {
            return load_plain(v, path, target, f, owner);
        }
    });
}

/// A required field counts as not set when it reads as none after loading.
bool LoadContext::is_unset(const FieldInfo& f, bool given) {
    // `given` tells the category what the target alone may not show: that the JSON supplied a
    // value other than null and it was loaded.
    return visit_field(f, [&](const auto& target, auto kind) { return decltype(kind)::unset(target, given); });
}

void LoadContext::load_fields(const json* given, const JsonPath& path, Fields& fields, const Owner& owner) {
    std::vector<std::string_view>& failed = failed_fields_;
    std::vector<std::string_view>& set = set_fields_;
    failed.clear();
    set.clear();
    if (given && !given->is_object()) {
        error(path,
              "expected the " + owner.word() + "s of " + owner.class_name + " by name (an object), got " + got(*given));
        given = nullptr;
    }
    if (given) {
        for (const auto& item : given->items()) {
            const std::string_view key = item.key();
            const FieldInfo* f = fields.find(key);
            if (!f) {
                std::vector<std::string_view> names;
                for (const auto& x : fields.list()) names.push_back(x.name);
                error(key_path(path, key), "unknown " + owner.word() + " " + quote_outside(key) + " of " + owner.class_name +
                                               did_you_mean(key, names));
                continue;
            }
            bool ok = false;
            try {
                ok = load_field(item.value(), key_path(path, key), *f, owner);
            } catch (const std::exception& e) {
                error(key_path(path, key), "setting " + owner.field(f->name) + " failed: " + e.what());
            }
            // A constant button name is checked here; one from a variable only when it is read.
            if (ok && f->button && item.value().is_string() &&
                !check_button(item.value().get<std::string>(), key_path(path, key)))
                ok = false;
            if (!ok) failed.push_back(f->name);
            else if (!item.value().is_null()) set.push_back(f->name);
        }
    }
    for (const auto& f : fields.list()) {
        if ((!f.required && f.unset_warning.empty() && f.required_unless.empty()) ||
            std::find(failed.begin(), failed.end(), f.name) != failed.end())
            continue;
        const bool was_set = std::find(set.begin(), set.end(), f.name) != set.end();
        if (!is_unset(f, was_set)) continue;
        if (!f.required_unless.empty()) {
            // Either field will do; one that failed to load has its own error already.
            const std::string_view other = f.required_unless;
            const FieldInfo* o = fields.find(other);
            if (!o || std::find(failed.begin(), failed.end(), other) != failed.end() ||
                !is_unset(*o, std::find(set.begin(), set.end(), other) != set.end()))
                continue;
            error(key_path(path, f.name), "neither " + owner.field(f.name) + " nor " + quote_outside(other) +
                                              " is set; one of them is required" +
                                              (owner.machine ? " (bind it with {\"var\": \"name\"} or give a value)" : ""));
            continue;
        }
        if (!f.required) {
            warning(key_path(path, f.name), owner.field(f.name) + " is not set: " + std::string(f.unset_warning));
            continue;
        }
        error(key_path(path, f.name),
              "required " + owner.field(f.name) + " is not set" +
                  (owner.machine ? "; bind it with {\"var\": \"name\"} or give a value" : "; give it a value"));
    }
}

}  // namespace korvex::scene_file
