#include "korvex/host/scene_file/scene_loader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"

namespace korvex {

namespace {

using json = nlohmann::json;

constexpr std::string_view kFormatName = "korvex-scene";
constexpr int kMaxChildDepth = 256;
/// Past this many errors the rest are dropped, so that a hostile file cannot flood the output.
constexpr std::size_t kMaxErrors = 1000;
constexpr std::uint64_t kMaxFrame = std::uint64_t{1} << 48;
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

/// The parser's own message, without its prefix, with every byte outside printable ASCII escaped
/// (it may quote ill-formed UTF-8 from the input).
std::string parser_message(std::string_view what) {
    if (what.substr(0, 1) == "[") {
        const auto close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    if (what.substr(0, 11) == "parse error") {
        const auto column = what.find("column ");
        const auto colon = what.find(": ", column == std::string_view::npos ? 0 : column);
        if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    std::string out;
    for (char ch : what) {
        if (out.size() >= 240) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

/// The JSON pointer of `key` under `base`; a long key is shortened, so that paths stay small
/// however long the keys of a hostile file are.
std::string key_path(const std::string& base, std::string_view key) {
    std::string p = base;
    p += '/';
    for (char c : shorten_outside(key)) {
        if (c == '~') p += "~0";
        else if (c == '/') p += "~1";
        else p += c;
    }
    return p;
}

/// A time step limit as a message shows it: "0.0001", "10".
std::string time_step(float seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(seconds));
    return buf;
}

std::string index_path(const std::string& base, std::size_t i) { return base + "/" + std::to_string(i); }

std::string got(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an int";
        case json::value_t::number_float: return "a float";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array of " + std::to_string(v.size());
        case json::value_t::object: return "an object";
        case json::value_t::binary:
        case json::value_t::discarded: break;
    }
    return "a value";
}

std::string with_article(std::string_view noun) {
    const bool vowel = !noun.empty() && std::string_view("aeiou").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

/// "int", "text[]", "enum Mode", "enum Mode[]".
std::string type_name(Kind kind, bool array, const EnumType* enum_type) {
    std::string s(kind_name(kind));
    if (kind == Kind::Enum && enum_type) s += " " + enum_type->name;
    if (array) s += "[]";
    return s;
}

std::string describe_variable(const Variable& v) {
    return with_article(type_name(v.kind(), v.is_array(), v.enum_type())) + " variable";
}

std::string expected_value(Kind kind, const EnumType* enum_type) {
    switch (kind) {
        case Kind::Text: return "a text (a string, or null for none)";
        case Kind::Int: return "an int";
        case Kind::Float: return "a float";
        case Kind::Bool: return "a bool";
        case Kind::Vector: return "a vector [x, y, z]";
        case Kind::Color: return "a color [r, g, b] or [r, g, b, a]";
        case Kind::GameObject: return "an object name (or null)";
        case Kind::Object: return "an asset name (or null)";
        case Kind::Material: return "a material name (or null)";
        case Kind::Enum: return enum_type ? "a member name of enum " + enum_type->name : std::string("an enum member");
    }
    return "a value";
}

const std::vector<std::string>& variable_type_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (std::size_t i = 0; i < kKindCount; ++i) {
            n.emplace_back(kind_name(static_cast<Kind>(i)));
            n.push_back(n.back() + "[]");
        }
        return n;
    }();
    return names;
}

template <class T>
struct IsParam : std::false_type {};
template <class T>
struct IsParam<Param<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

bool is_binding(const json& v) { return v.is_object() && v.contains("var"); }

class Loader {
public:
    Loader(std::string_view file, World& world, Diagnostics& errors, Diagnostics* warnings)
        : file_(file), world_(world), registry_(world.registry()), errors_(errors), warnings_(warnings) {}

    void load(const json& doc);

private:
    /// Whose fields are being loaded: an action (with its machine) or a component.
    struct Owner {
        StateMachine* machine = nullptr;
        std::string class_name;
        bool action = false;
        std::string word() const { return action ? "parameter" : "field"; }
        std::string field(std::string_view name) const { return word() + " " + quote_outside(name) + " of " + class_name; }
    };
    using Assign = std::function<void(Scalar)>;
    /// An object name waiting until every object of the file exists.
    struct PendingObject {
        std::string name;
        std::string path;
        bool owner_keyword = false;
        Assign assign;
    };
    struct StateEntry {
        const json* value;
        std::string path;
        State* state;
    };

    void error(const std::string& path, std::string message) {
        if (truncated_) return;
        if (errors_.size() + 1 >= kMaxErrors) {
            errors_.push_back(Diagnostic{file_, path, 0, 0,
                                         "too many errors; stopped after " + std::to_string(kMaxErrors - 1)});
            truncated_ = true;
            return;
        }
        errors_.push_back(Diagnostic{file_, path, 0, 0, std::move(message)});
    }

    void warning(const std::string& path, std::string message) {
        if (warnings_ && warnings_->size() < kMaxErrors) warnings_->push_back(Diagnostic{file_, path, 0, 0, std::move(message)});
    }

    static const json* member(const json& obj, std::string_view key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    void check_keys(const json& obj, const std::string& path, std::initializer_list<std::string_view> known,
                    std::string_view what) {
        const std::vector<std::string_view> names(known);
        for (const auto& item : obj.items()) {
            const std::string& key = item.key();
            if (std::find(names.begin(), names.end(), key) != names.end()) continue;
            error(key_path(path, key), "unknown key " + quote_outside(key) + " in " + std::string(what) + did_you_mean(key, names));
        }
    }

    /// The member as an array; an error when it is there but not an array.
    const json* array_member(const json& obj, const std::string& path, std::string_view key, std::string_view what) {
        const json* v = member(obj, key);
        if (!v) return nullptr;
        if (!v->is_array()) {
            error(key_path(path, key), "expected an array of " + std::string(what) + ", got " + got(*v));
            return nullptr;
        }
        return v;
    }

    bool expect_object(const json& v, const std::string& path, std::string_view what) {
        if (v.is_object()) return true;
        error(path, "expected " + std::string(what) + " (an object), got " + got(v));
        return false;
    }

    std::optional<std::string> read_name(const json& v, const std::string& path, std::string_view what) {
        if (!v.is_string()) {
            error(path, "expected " + std::string(what) + " (a string), got " + got(v));
            return std::nullopt;
        }
        const std::string& s = v.get_ref<const std::string&>();
        if (s.empty()) {
            error(path, "expected " + std::string(what) + ", got an empty string");
            return std::nullopt;
        }
        return s;
    }

    std::optional<std::string> required_name(const json& obj, const std::string& path, std::string_view key,
                                             std::string_view what) {
        const json* v = member(obj, key);
        if (!v) {
            error(path, "missing " + quote_outside(key) + ": expected " + std::string(what));
            return std::nullopt;
        }
        return read_name(*v, key_path(path, key), what);
    }

    std::optional<int> read_int(const json& v, const std::string& path) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
        } else if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
        } else {
            error(path, "expected an int, got " + got(v));
            return std::nullopt;
        }
        error(path, "int out of range: " + v.dump() + " (expected -2147483648..2147483647)");
        return std::nullopt;
    }

    std::optional<float> read_float(const json& v, const std::string& path) {
        if (!v.is_number()) {
            error(path, "expected a float, got " + got(v));
            return std::nullopt;
        }
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) {
            error(path, "number out of range for a float: " + v.dump());
            return std::nullopt;
        }
        return static_cast<float>(d);
    }

    std::optional<bool> read_bool(const json& v, const std::string& path) {
        if (v.is_boolean()) return v.get<bool>();
        error(path, "expected a bool, got " + got(v));
        return std::nullopt;
    }

    std::optional<Vector3> read_vector(const json& v, const std::string& path) {
        if (!v.is_array() || v.size() != 3) {
            error(path, "expected a vector [x, y, z], got " + got(v));
            return std::nullopt;
        }
        auto x = read_float(v[0], index_path(path, 0));
        auto y = read_float(v[1], index_path(path, 1));
        auto z = read_float(v[2], index_path(path, 2));
        if (!x || !y || !z) return std::nullopt;
        return Vector3(*x, *y, *z);
    }

    std::optional<Color> read_color(const json& v, const std::string& path) {
        if (!v.is_array() || v.size() < 3 || v.size() > 4) {
            error(path, "expected a color [r, g, b] or [r, g, b, a], got " + got(v));
            return std::nullopt;
        }
        float c[4] = {0, 0, 0, 1};
        bool ok = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            auto f = read_float(v[i], index_path(path, i));
            if (f) c[i] = *f;
            else ok = false;
        }
        if (!ok) return std::nullopt;
        return Color(c[0], c[1], c[2], c[3]);
    }

    MaterialRef find_material(std::string_view name) const {
        for (const auto& m : materials_)
            if (m->name == name) return m;
        return nullptr;
    }

    std::vector<std::string_view> material_names() const {
        std::vector<std::string_view> names;
        for (const auto& m : materials_) names.push_back(m->name);
        return names;
    }

    /// Reads one value of `kind` and hands it to `assign`; object names are assigned once every
    /// object exists (a none reference stands in until then).
    bool read_scalar(const json& v, const std::string& path, Kind kind, const EnumType* enum_type, const Assign& assign,
                     bool owner_keyword = false) {
        switch (kind) {
            case Kind::Text:
                if (v.is_null()) {
                    assign(Scalar(std::in_place_type<Text>));
                    return true;
                }
                if (v.is_string()) {
                    assign(Scalar(Text::from_utf8(v.get_ref<const std::string&>())));
                    return true;
                }
                break;
            case Kind::Int:
                if (auto i = read_int(v, path)) {
                    assign(Scalar(std::in_place_type<int>, *i));
                    return true;
                }
                return false;
            case Kind::Float:
                if (auto f = read_float(v, path)) {
                    assign(Scalar(std::in_place_type<float>, *f));
                    return true;
                }
                return false;
            case Kind::Bool:
                if (auto b = read_bool(v, path)) {
                    assign(Scalar(std::in_place_type<bool>, *b));
                    return true;
                }
                return false;
            case Kind::Vector:
                if (auto x = read_vector(v, path)) {
                    assign(Scalar(*x));
                    return true;
                }
                return false;
            case Kind::Color:
                if (auto c = read_color(v, path)) {
                    assign(Scalar(*c));
                    return true;
                }
                return false;
            case Kind::GameObject:
                if (v.is_string() && v.get_ref<const std::string&>().empty()) {
                    error(path, "an object name cannot be empty; use null for none");
                    return false;
                }
                if (v.is_null() || v.is_string()) {
                    assign(Scalar(std::in_place_type<ObjectRef>));
                    if (v.is_string())
                        pending_.push_back(PendingObject{v.get<std::string>(), path, owner_keyword, assign});
                    return true;
                }
                break;
            case Kind::Object:
            case Kind::Material:
                if (v.is_null()) {
                    assign(kind == Kind::Object ? Scalar(std::in_place_type<AssetRef>)
                                                : Scalar(std::in_place_type<MaterialRef>));
                    return true;
                }
                if (v.is_string()) {
                    const std::string& name = v.get_ref<const std::string&>();
                    MaterialRef m = find_material(name);
                    if (!m) {
                        error(path, std::string(kind == Kind::Object ? "unknown asset " : "unknown material ") +
                                        quote_outside(name) + did_you_mean(name, material_names()));
                        return false;
                    }
                    if (kind == Kind::Object) assign(Scalar(std::in_place_type<AssetRef>, m));
                    else assign(Scalar(std::in_place_type<MaterialRef>, m));
                    return true;
                }
                break;
            case Kind::Enum:
                if (!enum_type) {
                    error(path, "this value has no declared enumeration, so a member name cannot be read; "
                                "bind it to an enum variable instead");
                    return false;
                }
                if (v.is_string()) {
                    const std::string& member_name = v.get_ref<const std::string&>();
                    if (auto value = enum_type->value_of(member_name)) {
                        assign(Scalar(EnumValue{enum_type, *value}));
                        return true;
                    }
                    std::vector<std::string_view> members;
                    for (const auto& m : enum_type->members) members.push_back(m.first);
                    error(path, "unknown member " + quote_outside(member_name) + " of enum " + enum_type->name +
                                    did_you_mean(member_name, members));
                    return false;
                }
                break;
        }
        error(path, "expected " + expected_value(kind, enum_type) + ", got " + got(v));
        return false;
    }

    // Fields and parameters.

    Variable* bound_variable(const json& v, const std::string& path, const FieldInfo& f, const Owner& owner) {
        check_keys(v, path, {"var"}, "a variable binding");
        const json& name_value = v["var"];
        if (!owner.machine) {
            error(key_path(path, "var"), owner.field(f.name) + " is a component field: it takes a constant, not a variable");
            return nullptr;
        }
        auto name = read_name(name_value, key_path(path, "var"), "a variable name");
        if (!name) return nullptr;
        Variable* var = owner.machine->find_variable(*name);
        if (!var) {
            std::vector<std::string_view> names;
            for (const auto& x : owner.machine->variables()) names.push_back(x.name());
            error(key_path(path, "var"), "unknown variable " + quote_outside(*name) + did_you_mean(*name, names));
        }
        return var;
    }

    void wrong_variable(const std::string& path, const Variable& var, const FieldInfo& f, const Owner& owner,
                        Kind kind, bool array, const EnumType* enum_type) {
        error(key_path(path, "var"), "variable " + quote_outside(var.name()) + " is " + describe_variable(var) + ", but " +
                                         owner.field(f.name) + " needs " +
                                         with_article(type_name(kind, array, enum_type)) + " variable");
    }

    template <class T>
    bool load_param(const json& v, const std::string& path, Param<T>& p, const FieldInfo& f, const Owner& owner) {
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
        return read_scalar(v, path, kind, enum_type, [&p](Scalar s) { p.set_constant(std::get<T>(std::move(s))); },
                           false);
    }

    bool load_array_param(const json& v, const std::string& path, ArrayParam& p, const FieldInfo& f,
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
            error(path, "expected " + with_article(type_name(kind, true, enum_type)) +
                            " (an array), {\"var\": \"name\"} or null, got " + got(v));
            return false;
        }
        p.set_constant(Array(kind, enum_type));
        Array& a = p.array();
        a.resize(v.size());
        bool ok = true;
        for (std::size_t i = 0; i < v.size(); ++i)
            ok &= read_scalar(v[i], index_path(path, i), kind, enum_type,
                              [&a, i](Scalar s) { a.set(i, std::move(s)); });
        return ok;
    }

    bool check_event(const std::string& name, const std::string& path, const StateMachine& m) {
        if (name == kFinishedEvent || m.has_event(name)) return true;
        std::vector<std::string_view> names(m.events().begin(), m.events().end());
        names.push_back(kFinishedEvent);
        error(path, "undeclared event " + quote_outside(name) + did_you_mean(name, names) +
                        " (declare it in the machine's \"events\")");
        return false;
    }

    bool load_event(const json& v, const std::string& path, EventParam& e, const Owner& owner) {
        if (v.is_null()) {
            e.set_none();
            return true;
        }
        auto name = read_name(v, path, "an event name");
        if (!name) return false;
        // Components may send to any machine, so only an action's events are checked.
        if (owner.machine && !check_event(*name, path, *owner.machine)) return false;
        e.set(*name);
        return true;
    }

    bool load_owner_param(const json& v, const std::string& path, OwnerParam& p, const FieldInfo& f,
                          const Owner& owner) {
        if (v.is_string() && v.get_ref<const std::string&>() == "owner") {
            p.set_owner();
            return true;
        }
        p.mode = OwnerParam::Mode::Specified;
        if (v.is_object() && !v.contains("var")) {
            check_keys(v, path, {"object"}, "an object choice");
            const json* object = member(v, "object");
            if (!object) {
                error(path, "expected \"owner\", an object name, {\"object\": ...}, {\"var\": \"name\"} or null, got an "
                            "object without \"object\"");
                return false;
            }
            return load_owner_object(*object, key_path(path, "object"), p, f, owner);
        }
        return load_owner_object(v, path, p, f, owner);
    }

    bool load_owner_object(const json& v, const std::string& path, OwnerParam& p, const FieldInfo& f,
                           const Owner& owner) {
        if (v.is_string() || v.is_null() || v.is_object()) {
            if (v.is_string()) {
                p.object.set_constant(ObjectRef());
                pending_.push_back(PendingObject{v.get<std::string>(), path, true, [&p](Scalar s) {
                                                     p.object.set_constant(std::get<ObjectRef>(std::move(s)));
                                                 }});
                return true;
            }
            return load_param(v, path, p.object, f, owner);
        }
        error(path, "expected \"owner\", an object name, {\"object\": ...}, {\"var\": \"name\"} or null, got " + got(v));
        return false;
    }

    template <class T>
    bool load_plain(const json& v, const std::string& path, T& target, const FieldInfo& f, const Owner& owner) {
        if (is_binding(v)) {
            error(path, owner.field(f.name) + " takes a constant, not a variable");
            return false;
        }
        return read_scalar(v, path, kind_for<T>, f.enum_type,
                           [&target](Scalar s) { target = std::get<T>(std::move(s)); });
    }

    template <class E, class Load>
    bool load_list(const json& v, const std::string& path, std::vector<E>& list, const FieldInfo& f, Load load_one) {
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

    bool load_field(const json& v, const std::string& path, const FieldInfo& f, const Owner& owner) {
        return std::visit(
            [&](auto target) -> bool {
                using P = decltype(target);
                if constexpr (std::is_same_v<P, EnumField>) {
                    if (is_binding(v)) {
                        error(path, owner.field(f.name) + " takes a constant, not a variable");
                        return false;
                    }
                    return read_scalar(v, path, Kind::Enum, target.type,
                                       [target](Scalar s) { target.assign(std::get<EnumValue>(s).value); });
                } else {
                    using T = std::remove_pointer_t<P>;
                    if constexpr (IsParam<T>::value) {
                        return load_param(v, path, *target, f, owner);
                    } else if constexpr (std::is_same_v<T, ArrayParam>) {
                        return load_array_param(v, path, *target, f, owner);
                    } else if constexpr (std::is_same_v<T, EventParam>) {
                        return load_event(v, path, *target, owner);
                    } else if constexpr (std::is_same_v<T, OwnerParam>) {
                        return load_owner_param(v, path, *target, f, owner);
                    } else if constexpr (IsVector<T>::value) {
                        using E = typename T::value_type;
                        return load_list(v, path, *target, f, [&](const json& e, const std::string& p, E& out) {
                            if constexpr (IsParam<E>::value) return load_param(e, p, out, f, owner);
                            else if constexpr (std::is_same_v<E, EventParam>) return load_event(e, p, out, owner);
                            else return load_plain(e, p, out, f, owner);
                        });
                    } else {
                        return load_plain(v, path, *target, f, owner);
                    }
                }
            },
            f.target);
    }

    /// A required field counts as not set when it reads as none after loading.
    static bool is_unset(const FieldInfo& f, bool given) {
        return std::visit(
            [&](auto target) -> bool {
                using P = decltype(target);
                if constexpr (std::is_same_v<P, EnumField>) {
                    return false;
                } else {
                    using T = std::remove_pointer_t<P>;
                    if constexpr (IsParam<T>::value || std::is_same_v<T, ArrayParam> ||
                                  std::is_same_v<T, EventParam> || std::is_same_v<T, Text>)
                        return target->is_none();
                    else if constexpr (std::is_same_v<T, OwnerParam>)
                        return target->mode == OwnerParam::Mode::Specified && target->object.is_none();
                    else if constexpr (std::is_same_v<T, ObjectRef>)
                        return !given && !target->present();
                    else if constexpr (std::is_same_v<T, MaterialRef>)
                        return *target == nullptr;
                    else
                        return false;
                }
            },
            f.target);
    }

    void load_fields(const json* given, const std::string& path, Fields& fields, const Owner& owner) {
        std::vector<std::string_view> failed;
        std::vector<std::string_view> set;
        if (given && !given->is_object()) {
            error(path, "expected the " + owner.word() + "s of " + owner.class_name + " by name (an object), got " +
                            got(*given));
            given = nullptr;
        }
        if (given) {
            for (const auto& item : given->items()) {
                const std::string& key = item.key();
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
                if (!ok) failed.push_back(f->name);
                else if (!item.value().is_null()) set.push_back(f->name);
            }
        }
        for (const auto& f : fields.list()) {
            if ((!f.required && f.unset_warning.empty()) || std::find(failed.begin(), failed.end(), f.name) != failed.end())
                continue;
            const bool was_set = std::find(set.begin(), set.end(), f.name) != set.end();
            if (!is_unset(f, was_set)) continue;
            if (!f.required) {
                warning(key_path(path, f.name), owner.field(f.name) + " is not set: " + std::string(f.unset_warning));
                continue;
            }
            error(key_path(path, f.name), "required " + owner.field(f.name) + " is not set" +
                                              (owner.machine ? "; bind it with {\"var\": \"name\"} or give a value"
                                                             : "; give it a value"));
        }
    }

    // The parts of a scene.

    void load_settings(const json& v, const std::string& path) {
        if (!expect_object(v, path, "settings")) return;
        check_keys(v, path,
                   {"delta_time", "fixed_delta_time", "max_fixed_steps_per_frame", "screen_width", "screen_height"},
                   "settings");
        WorldSettings s = world_.settings();
        auto seconds = [&](std::string_view key, float& out) {
            const json* x = member(v, key);
            if (!x) return;
            auto f = read_float(*x, key_path(path, key));
            if (!f) return;
            // Checked as the float the world uses: 1e-300 is 0 there.
            if (*f >= WorldSettings::kMinTimeStep && *f <= WorldSettings::kMaxTimeStep) out = *f;
            else error(key_path(path, key), "expected seconds from " + time_step(WorldSettings::kMinTimeStep) + " to " +
                                                time_step(WorldSettings::kMaxTimeStep) + ", got " + x->dump());
        };
        seconds("delta_time", s.delta_time);
        seconds("fixed_delta_time", s.fixed_delta_time);
        if (const json* x = member(v, "max_fixed_steps_per_frame")) {
            if (auto n = read_int(*x, key_path(path, "max_fixed_steps_per_frame"))) {
                if (*n < 1 || *n > WorldSettings::kMaxFixedStepsPerFrame)
                    error(key_path(path, "max_fixed_steps_per_frame"),
                          "expected 1.." + std::to_string(WorldSettings::kMaxFixedStepsPerFrame) + ", got " +
                              std::to_string(*n));
                else s.max_fixed_steps_per_frame = *n;
            }
        }
        auto pixels = [&](std::string_view key, int& out) {
            const json* x = member(v, key);
            if (!x) return;
            if (auto n = read_int(*x, key_path(path, key))) {
                if (*n < 1 || *n > kMaxScreenSize)
                    error(key_path(path, key), "expected a size in pixels from 1 to " + std::to_string(kMaxScreenSize) +
                                                   ", got " + std::to_string(*n));
                else out = *n;
            }
        };
        pixels("screen_width", s.screen_width);
        pixels("screen_height", s.screen_height);
        world_.set_settings(s);
    }

    void load_material(const json& v, const std::string& path) {
        if (!expect_object(v, path, "a material")) return;
        check_keys(v, path, {"name", "colors"}, "a material");
        auto name = required_name(v, path, "name", "a material name");
        if (!name) return;
        if (find_material(*name)) {
            error(key_path(path, "name"), "material " + quote_outside(*name) + " is defined twice");
            return;
        }
        auto m = std::make_shared<Material>(*name);
        if (const json* colors = member(v, "colors")) {
            if (expect_object(*colors, key_path(path, "colors"), "colour properties by name"))
                for (const auto& item : colors->items())
                    if (auto c = read_color(item.value(), key_path(key_path(path, "colors"), item.key())))
                        m->colors[item.key()] = *c;
        }
        world_.scene().add_asset(m);
        materials_.push_back(std::move(m));
    }

    void load_object(const json& v, const std::string& path, Transform* parent, int depth) {
        if (!expect_object(v, path, "an object")) return;
        if (depth > kMaxChildDepth) {
            error(path, "objects are nested deeper than " + std::to_string(kMaxChildDepth) + " levels");
            return;
        }
        check_keys(v, path, {"name", "active", "layer", "keep_alive", "transform", "components", "machines", "children"},
                   "an object");
        auto name = required_name(v, path, "name", "an object name");
        GameObject& g = world_.scene().create(name ? *name : std::string("GameObject"), parent);
        objects_.push_back(&g);
        if (!parent) roots_.push_back(&g);
        if (const json* t = member(v, "transform")) load_transform(*t, key_path(path, "transform"), g.transform());
        if (const json* x = member(v, "layer")) {
            if (auto layer = read_int(*x, key_path(path, "layer"))) {
                if (*layer < 0 || *layer > 31)
                    error(key_path(path, "layer"), "expected a layer 0..31, got " + std::to_string(*layer));
                else g.set_layer(*layer);
            }
        }
        if (const json* x = member(v, "active"))
            if (auto b = read_bool(*x, key_path(path, "active"))) g.set_active(*b);
        if (const json* x = member(v, "keep_alive"))
            if (auto b = read_bool(*x, key_path(path, "keep_alive"))) g.set_keep_alive(*b);
        if (const json* list = array_member(v, path, "components", "components"))
            for (std::size_t i = 0; i < list->size(); ++i)
                load_component((*list)[i], index_path(key_path(path, "components"), i), g);
        if (const json* list = array_member(v, path, "machines", "state machines")) {
            std::vector<std::string> names;
            for (std::size_t i = 0; i < list->size(); ++i)
                load_machine((*list)[i], index_path(key_path(path, "machines"), i), g, names);
        }
        if (const json* list = array_member(v, path, "children", "objects"))
            for (std::size_t i = 0; i < list->size(); ++i)
                load_object((*list)[i], index_path(key_path(path, "children"), i), &g.transform(), depth + 1);
    }

    void load_transform(const json& v, const std::string& path, Transform& t) {
        if (!expect_object(v, path, "a transform")) return;
        check_keys(v, path, {"position", "rotation", "scale"}, "a transform");
        if (const json* x = member(v, "position"))
            if (auto p = read_vector(*x, key_path(path, "position"))) t.set_local_position(*p);
        if (const json* x = member(v, "rotation"))
            if (auto r = read_vector(*x, key_path(path, "rotation"))) t.set_local_euler_angles(*r);
        if (const json* x = member(v, "scale"))
            if (auto s = read_vector(*x, key_path(path, "scale"))) t.set_local_scale(*s);
    }

    void load_component(const json& v, const std::string& path, GameObject& g) {
        if (!expect_object(v, path, "a component")) return;
        check_keys(v, path, {"class", "enabled", "fields"}, "a component");
        auto name = required_name(v, path, "class", "a component class name");
        if (!name) return;
        const std::string class_path = key_path(path, "class");
        if (!registry_.find_component(*name)) {
            if (*name == StateMachine::kClassName)
                error(class_path, "state machines go in the object's \"machines\", not in \"components\"");
            else if (registry_.find_action(*name))
                error(class_path, quote_outside(*name) + " is an action, not a component; actions go in a state's \"actions\"");
            else
                error(class_path, "unknown component " + quote_outside(*name) + did_you_mean(*name, registry_.component_names()));
            return;
        }
        std::unique_ptr<Component> c;
        Fields fields;
        try {
            c = registry_.create_component(*name);
            c->describe(fields);
        } catch (const std::exception& e) {
            error(class_path, "creating component " + quote_outside(*name) + " failed: " + e.what());
            return;
        }
        load_fields(member(v, "fields"), key_path(path, "fields"), fields, Owner{nullptr, *name, false});
        if (const json* x = member(v, "enabled"))
            if (auto b = read_bool(*x, key_path(path, "enabled"))) c->set_enabled(*b);
        const Component& added = g.attach(std::move(c));
        std::vector<Component::FieldProblem> problems;
        added.check_fields(problems);
        for (const auto& p : problems)
            error(p.field.empty() ? path : key_path(key_path(path, "fields"), p.field), p.message);
    }

    void load_variable(const json& v, const std::string& path, StateMachine& m) {
        if (!expect_object(v, path, "a variable")) return;
        check_keys(v, path, {"name", "type", "enum", "value"}, "a variable");
        auto name = required_name(v, path, "name", "a variable name");
        auto type = required_name(v, path, "type", "a variable type such as \"int\" or \"text[]\"");
        if (!name || !type) return;
        std::string_view base = *type;
        const bool array = base.size() > 2 && base.substr(base.size() - 2) == "[]";
        if (array) base.remove_suffix(2);
        const auto kind = kind_from_name(base);
        if (!kind) {
            const auto& all = variable_type_names();
            error(key_path(path, "type"), "unknown variable type " + quote_outside(*type) +
                                              did_you_mean(*type, std::vector<std::string_view>(all.begin(), all.end())));
            return;
        }
        const EnumType* enum_type = nullptr;
        const json* enum_name = member(v, "enum");
        if (*kind == Kind::Enum) {
            if (!enum_name) {
                error(path, "missing \"enum\": an enum variable names its enumeration");
                return;
            }
            auto e = read_name(*enum_name, key_path(path, "enum"), "an enumeration name");
            if (!e) return;
            enum_type = registry_.find_enum(*e);
            if (!enum_type) {
                error(key_path(path, "enum"), "unknown enumeration " + quote_outside(*e) + did_you_mean(*e, registry_.enum_names()));
                return;
            }
        } else if (enum_name) {
            error(key_path(path, "enum"), "\"enum\" applies only to variables of type \"enum\" or \"enum[]\"");
        }
        if (m.find_variable(*name)) {
            error(key_path(path, "name"), "variable " + quote_outside(*name) + " is declared twice");
            return;
        }
        Variable& var = m.add_variable(array ? Variable::make_array(*name, *kind, enum_type) : Variable(*name, *kind, enum_type));
        const json* value = member(v, "value");
        if (!value) return;
        const std::string value_path = key_path(path, "value");
        if (!array) {
            read_scalar(*value, value_path, *kind, enum_type, [&var](Scalar s) { var.set_value(std::move(s)); });
            return;
        }
        if (!value->is_array()) {
            error(value_path, "expected " + with_article(type_name(*kind, true, enum_type)) + " (an array), got " +
                                  got(*value));
            return;
        }
        Array& a = var.array();
        a.resize(value->size());
        for (std::size_t i = 0; i < value->size(); ++i)
            read_scalar((*value)[i], index_path(value_path, i), *kind, enum_type,
                        [&a, i](Scalar s) { a.set(i, std::move(s)); });
    }

    void load_transition(const json& v, const std::string& path, StateMachine& m, State* from) {
        if (!expect_object(v, path, "a transition")) return;
        check_keys(v, path, {"event", "to"}, "a transition");
        auto event = required_name(v, path, "event", "an event name");
        auto to = required_name(v, path, "to", "the name of the target state");
        const bool event_ok = event && check_event(*event, key_path(path, "event"), m);
        State* target = nullptr;
        if (to) {
            target = m.find_state(*to);
            if (!target) {
                std::vector<std::string_view> names;
                for (const auto& s : m.states()) names.push_back(s->name());
                error(key_path(path, "to"), "transition to unknown state " + quote_outside(*to) + did_you_mean(*to, names));
            }
        }
        if (!event_ok || !target) return;
        const bool duplicate =
            from ? from->transition_for(*event) != nullptr
                 : std::any_of(m.global_transitions().begin(), m.global_transitions().end(),
                               [&](const Transition& t) { return t.event == *event; });
        if (duplicate) {
            error(key_path(path, "event"), (from ? "state " + quote_outside(from->name()) : std::string("the machine")) +
                                               " already has a " + (from ? "" : "global ") + "transition on event " +
                                               quote_outside(*event));
            return;
        }
        if (from) m.add_transition(*from, *event, *target);
        else m.add_global_transition(*event, *target);
    }

    void load_action(const json& v, const std::string& path, StateMachine& m, State& state) {
        if (!expect_object(v, path, "an action")) return;
        check_keys(v, path, {"class", "params"}, "an action");
        auto name = required_name(v, path, "class", "an action class name");
        if (!name) return;
        const std::string class_path = key_path(path, "class");
        if (!registry_.find_action(*name)) {
            if (registry_.find_component(*name))
                error(class_path, quote_outside(*name) + " is a component, not an action; components go in an object's "
                                                 "\"components\"");
            else
                error(class_path, "unknown action " + quote_outside(*name) + did_you_mean(*name, registry_.action_names()));
            return;
        }
        std::unique_ptr<Action> a;
        Fields fields;
        try {
            a = registry_.create_action(*name);
            a->describe(fields);
        } catch (const std::exception& e) {
            error(class_path, "creating action " + quote_outside(*name) + " failed: " + e.what());
            return;
        }
        load_fields(member(v, "params"), key_path(path, "params"), fields, Owner{&m, *name, true});
        m.add_action(state, std::move(a));
    }

    void load_machine(const json& v, const std::string& path, GameObject& g, std::vector<std::string>& names) {
        if (!expect_object(v, path, "a state machine")) return;
        check_keys(v, path, {"name", "enabled", "start", "variables", "events", "global_transitions", "states"},
                   "a state machine");
        auto name = required_name(v, path, "name", "a state machine name");
        if (name) {
            if (std::find(names.begin(), names.end(), *name) != names.end()) {
                error(key_path(path, "name"), "object " + quote_outside(g.name()) + " already has a state machine named " +
                                                  quote_outside(*name));
                return;
            }
            names.push_back(*name);
        }
        StateMachine& m = g.add_component<StateMachine>();
        m.set_name(name ? *name : std::string("StateMachine"));

        if (const json* list = array_member(v, path, "variables", "variables"))
            for (std::size_t i = 0; i < list->size(); ++i)
                load_variable((*list)[i], index_path(key_path(path, "variables"), i), m);
        if (const json* list = array_member(v, path, "events", "event names")) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const std::string p = index_path(key_path(path, "events"), i);
                auto event = read_name((*list)[i], p, "an event name");
                if (!event) continue;
                if (m.has_event(*event)) error(p, "event " + quote_outside(*event) + " is declared twice");
                else m.declare_event(*event);
            }
        }

        // States first, so that transitions may name states declared after them.
        std::vector<StateEntry> states;
        const json* list = array_member(v, path, "states", "states");
        if (!list && !member(v, "states")) error(path, "missing \"states\": a state machine needs at least one state");
        if (list && list->empty()) error(key_path(path, "states"), "a state machine needs at least one state");
        if (list) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const json& s = (*list)[i];
                const std::string p = index_path(key_path(path, "states"), i);
                if (!expect_object(s, p, "a state")) continue;
                auto state_name = required_name(s, p, "name", "a state name");
                if (!state_name) continue;
                if (m.find_state(*state_name)) {
                    error(key_path(p, "name"), "state " + quote_outside(*state_name) + " is declared twice");
                    continue;
                }
                states.push_back(StateEntry{&s, p, &m.add_state(*state_name)});
            }
        }
        if (const json* start = member(v, "start")) {
            if (auto s = read_name(*start, key_path(path, "start"), "the name of the start state")) {
                if (State* st = m.find_state(*s)) {
                    m.set_start_state(*st);
                } else {
                    std::vector<std::string_view> state_names;
                    for (const auto& x : m.states()) state_names.push_back(x->name());
                    error(key_path(path, "start"), "unknown start state " + quote_outside(*s) + did_you_mean(*s, state_names));
                }
            }
        }
        if (const json* globals = array_member(v, path, "global_transitions", "transitions"))
            for (std::size_t i = 0; i < globals->size(); ++i)
                load_transition((*globals)[i], index_path(key_path(path, "global_transitions"), i), m, nullptr);
        for (const auto& entry : states) {
            const json& s = *entry.value;
            check_keys(s, entry.path, {"name", "actions", "transitions"}, "a state");
            if (const json* actions = array_member(s, entry.path, "actions", "actions"))
                for (std::size_t i = 0; i < actions->size(); ++i)
                    load_action((*actions)[i], index_path(key_path(entry.path, "actions"), i), m, *entry.state);
            if (const json* transitions = array_member(s, entry.path, "transitions", "transitions"))
                for (std::size_t i = 0; i < transitions->size(); ++i)
                    load_transition((*transitions)[i], index_path(key_path(entry.path, "transitions"), i), m,
                                    entry.state);
        }
        if (const json* x = member(v, "enabled"))
            if (auto b = read_bool(*x, key_path(path, "enabled"))) m.set_enabled(*b);
    }

    GameObject* find_object(std::string_view name) {
        if (by_name_.empty())
            for (GameObject* g : objects_) by_name_.try_emplace(g->name(), g);
        if (auto it = by_name_.find(std::string(name)); it != by_name_.end()) return it->second;
        // "Parent/Child": a root of this file, then a path of child names below it.
        const auto slash = name.find('/');
        if (slash == std::string_view::npos || slash == 0) return nullptr;
        const std::string_view head = name.substr(0, slash);
        for (GameObject* root : roots_)
            if (root->name() == head)
                if (Transform* t = root->transform().find(name.substr(slash + 1))) return &t->game_object();
        return nullptr;
    }

    void resolve_objects() {
        std::vector<std::string_view> names;
        for (auto& p : pending_) {
            if (GameObject* g = find_object(p.name)) {
                p.assign(Scalar(std::in_place_type<ObjectRef>, g));
                continue;
            }
            if (names.empty()) {
                for (const auto& entry : by_name_) names.push_back(entry.first);
                std::sort(names.begin(), names.end());
            }
            std::vector<std::string_view> candidates = names;
            if (p.owner_keyword) candidates.push_back("owner");
            error(p.path, "unknown object " + quote_outside(p.name) + did_you_mean(p.name, candidates));
        }
        pending_.clear();
    }

    void load_input(const json& v, const std::string& path) {
        const std::uint64_t base = world_.frame();
        for (std::size_t i = 0; i < v.size(); ++i) {
            const json& e = v[i];
            const std::string p = index_path(path, i);
            if (!expect_object(e, p, "an input entry")) continue;
            check_keys(e, p, {"frame", "mouse", "press", "release", "pause", "focus", "quit"}, "an input entry");
            std::optional<std::uint64_t> frame;
            if (const json* f = member(e, "frame")) {
                if (f->is_number_unsigned() && f->get<std::uint64_t>() <= kMaxFrame) frame = f->get<std::uint64_t>();
                else if (f->is_number_integer() && f->get<std::int64_t>() >= 0 &&
                         static_cast<std::uint64_t>(f->get<std::int64_t>()) <= kMaxFrame)
                    frame = static_cast<std::uint64_t>(f->get<std::int64_t>());
                else
                    error(key_path(p, "frame"), "expected a frame number (an int from 0 to " + std::to_string(kMaxFrame) +
                                                    "), got " + (f->is_number() ? f->dump() : got(*f)));
            } else {
                error(p, "missing \"frame\": expected the frame number the entry applies in");
            }
            std::vector<std::function<void(World&)>> steps;
            bool bad = false;
            if (const json* x = member(e, "mouse")) {
                const std::string mp = key_path(p, "mouse");
                if (!x->is_array() || x->size() < 2 || x->size() > 3) {
                    error(mp, "expected a screen position [x, y] in pixels, got " + got(*x));
                    bad = true;
                } else {
                    float c[3] = {0, 0, 0};
                    for (std::size_t k = 0; k < x->size(); ++k) {
                        if (auto f = read_float((*x)[k], index_path(mp, k))) c[k] = *f;
                        else bad = true;
                    }
                    const Vector3 pos(c[0], c[1], c[2]);
                    steps.push_back([pos](World& w) { w.input().set_mouse_position(pos); });
                }
            }
            auto button = [&](std::string_view key, bool down) {
                const json* x = member(e, key);
                if (!x) return;
                auto name = read_name(*x, key_path(p, key), "a button name");
                if (!name) {
                    bad = true;
                    return;
                }
                if (down) steps.push_back([n = *name](World& w) { w.input().press(n); });
                else steps.push_back([n = *name](World& w) { w.input().release(n); });
            };
            button("press", true);
            button("release", false);
            if (const json* x = member(e, "pause")) {
                if (auto b = read_bool(*x, key_path(p, "pause")))
                    steps.push_back([paused = *b](World& w) { w.notify_pause(paused); });
                else bad = true;
            }
            if (const json* x = member(e, "focus")) {
                if (auto b = read_bool(*x, key_path(p, "focus")))
                    steps.push_back([focused = *b](World& w) { w.notify_focus(focused); });
                else bad = true;
            }
            if (const json* x = member(e, "quit")) {
                if (x->is_boolean() && x->get<bool>()) {
                    steps.push_back([](World& w) { w.notify_quit(); });
                } else {
                    error(key_path(p, "quit"), "expected true, got " + (x->is_boolean() ? std::string("false") : got(*x)));
                    bad = true;
                }
            }
            if (steps.empty() && !bad)
                error(p, "an input entry needs one of \"mouse\", \"press\", \"release\", \"pause\", \"focus\" or \"quit\"");
            if (!frame || bad || steps.empty()) continue;
            world_.add_cue(FrameCue{base + *frame, [steps = std::move(steps)](World& w) {
                                        for (const auto& s : steps) s(w);
                                    }});
        }
    }

    std::string file_;
    World& world_;
    const Registry& registry_;
    Diagnostics& errors_;
    /// Null when no one asked for warnings.
    Diagnostics* warnings_;
    bool truncated_ = false;
    std::vector<MaterialRef> materials_;
    std::vector<GameObject*> objects_;
    std::vector<GameObject*> roots_;
    std::unordered_map<std::string, GameObject*> by_name_;
    std::vector<PendingObject> pending_;
};

void Loader::load(const json& doc) {
    if (!doc.is_object()) {
        error("", "expected a scene: an object with \"format\": \"korvex-scene\" and \"version\": 1, got " + got(doc));
        return;
    }
    const json* format = member(doc, "format");
    if (!format) {
        error("", "missing \"format\": expected \"korvex-scene\"");
        return;
    }
    if (!format->is_string() || format->get_ref<const std::string&>() != kFormatName) {
        error("/format", "expected \"korvex-scene\", got " +
                             (format->is_string() ? quote_outside(format->get_ref<const std::string&>()) : got(*format)));
        return;
    }
    const json* version = member(doc, "version");
    if (!version) {
        error("", "missing \"version\": expected 1");
        return;
    }
    if (!version->is_number_integer()) {
        error("/version", "expected the format version 1 (an int), got " + got(*version));
        return;
    }
    const bool one = version->is_number_unsigned() ? version->get<std::uint64_t>() == 1
                                                   : version->get<std::int64_t>() == 1;
    if (!one) {
        error("/version", "unsupported scene format version " + version->dump() + "; this loader reads version 1");
        return;
    }
    check_keys(doc, "", {"format", "version", "description", "settings", "materials", "objects", "input"}, "the scene");
    if (const json* d = member(doc, "description"); d && !d->is_string())
        error("/description", "expected a string, got " + got(*d));
    if (const json* s = member(doc, "settings")) load_settings(*s, "/settings");
    if (const json* list = array_member(doc, "", "materials", "materials"))
        for (std::size_t i = 0; i < list->size(); ++i) load_material((*list)[i], index_path("/materials", i));
    if (const json* list = array_member(doc, "", "objects", "objects"))
        for (std::size_t i = 0; i < list->size(); ++i) load_object((*list)[i], index_path("/objects", i), nullptr, 1);
    resolve_objects();
    if (const json* list = array_member(doc, "", "input", "input entries")) load_input(*list, "/input");
}

/// Builds the document tree and reports where parsing stopped, for syntax and number errors alike.
class ParseHandler {
public:
    explicit ParseHandler(json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return dom_.start_object(n); }
    bool key(json::string_t& k) { return dom_.key(k); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t n) { return dom_.start_array(n); }
    bool end_array() { return dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        failed_ = true;
        position_ = position;
        message_ = parser_message(ex.what());
        return false;
    }

    bool failed() const { return failed_; }
    std::size_t position() const { return position_; }
    const std::string& message() const { return message_; }

private:
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    bool failed_ = false;
    std::size_t position_ = 0;
    std::string message_;
};

int clamp_int(std::size_t n) {
    return n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : static_cast<int>(n);
}

/// Line and column (from 1, columns in characters) of the character the parser read last.
std::pair<int, int> line_column(std::string_view text, std::size_t chars_read) {
    const std::size_t offset = std::min(chars_read == 0 ? 0 : chars_read - 1, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    std::size_t column = 1;
    for (std::size_t i = line_start; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    return {clamp_int(line), clamp_int(column)};
}

bool parse(std::string_view text, const std::string& label, json& doc, Diagnostics& errors) {
    ParseHandler handler(doc);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &handler) && !handler.failed();
    } catch (const std::exception& e) {
        errors.push_back(Diagnostic{label, "", 0, 0, "cannot parse: " + parser_message(e.what())});
        return false;
    }
    if (ok) return true;
    const auto [line, column] = line_column(text, handler.position());
    errors.push_back(Diagnostic{label, "", line, column,
                                handler.failed() ? handler.message() : std::string("syntax error")});
    return false;
}

/// One walk over the document into `world`; every error goes into `errors`.
void build(const json& doc, const std::string& label, World& world, Diagnostics& errors,
           Diagnostics* warnings = nullptr) {
    try {
        Loader(label, world, errors, warnings).load(doc);
    } catch (const std::exception& e) {
        // A failure outside the checks above (such as running out of memory) still ends as an error.
        errors.push_back(Diagnostic{label, "", 0, 0, std::string("internal error while loading: ") + e.what()});
    }
}

Diagnostics check(const json& doc, const std::string& label, const Registry& registry, Diagnostics* warnings) {
    Diagnostics errors;
    World scratch(registry);
    scratch.scene().begin_loading();
    build(doc, label, scratch, errors, warnings);
    return errors;
}

}  // namespace

std::optional<std::string> read_scene_file(const std::filesystem::path& file, Diagnostics& errors) {
    const std::string label = file.string();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        errors.push_back(Diagnostic{label, "", 0, 0, "file not found"});
        return std::nullopt;
    }
    if (std::filesystem::is_directory(status)) {
        errors.push_back(Diagnostic{label, "", 0, 0, "is a directory, not a scene file"});
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(Diagnostic{label, "", 0, 0, "cannot open file: " + std::error_code(errno, std::generic_category()).message()});
        return std::nullopt;
    }
    // Read up to the limit and one byte more: a device or pipe named as the file (/dev/zero,
    // /dev/stdin) may never end.
    std::string text;
    char buffer[65536];
    while (text.size() <= kMaxFileSize && in) {
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, kMaxFileSize + 1 - text.size())));
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        errors.push_back(Diagnostic{label, "", 0, 0, "cannot read file"});
        return std::nullopt;
    }
    if (text.size() > kMaxFileSize) {
        errors.push_back(Diagnostic{label, "", 0, 0,
                                    "larger than the " + std::to_string(kMaxFileSize >> 20) + " MiB (" +
                                        std::to_string(kMaxFileSize) + " bytes) a scene file may hold"});
        return std::nullopt;
    }
    return text;
}

LoadResult load_scene_text(std::string_view text, std::string_view file_label, World& world, LoadOptions options) {
    LoadResult result;
    const std::string label(file_label);
    json doc;
    if (!parse(text, label, doc, result.errors)) return result;
    // A full pass into a scratch world first: the real world sees only a file without errors.
    result.errors = check(doc, label, world.registry(), &result.warnings);
    if (!result.ok()) return result;
    Scene& scene = world.scene();
    const bool was_loading = scene.loading();
    if (!was_loading) scene.begin_loading();
    build(doc, label, world, result.errors);
    if (options.awaken && !was_loading) scene.finish_loading();
    return result;
}

LoadResult load_scene_file(const std::filesystem::path& file, World& world, LoadOptions options) {
    LoadResult result;
    auto text = read_scene_file(file, result.errors);
    if (!text) return result;
    return load_scene_text(*text, file.string(), world, options);
}

Diagnostics validate_scene_text(std::string_view text, std::string_view file_label, const Registry& registry,
                                Diagnostics* warnings) {
    Diagnostics errors;
    const std::string label(file_label);
    json doc;
    if (!parse(text, label, doc, errors)) return errors;
    return check(doc, label, registry, warnings);
}

Diagnostics validate_scene_file(const std::filesystem::path& file, const Registry& registry, Diagnostics* warnings) {
    Diagnostics errors;
    auto text = read_scene_file(file, errors);
    if (!text) return errors;
    return validate_scene_text(*text, file.string(), registry, warnings);
}

}  // namespace korvex
