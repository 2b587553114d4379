// What every part of the loader shares: the capped error list, key checks and typed reads with
// their messages.

#include "korvex/host/scene_file/load_context.h"

#include "korvex/host/services/calendar_system.h"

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
#include "korvex/host/world.h"

namespace korvex::scene_file {

// Only the first letter is looked at, and only lowercase vowels count, so "int" gives "an int" and
// "float" gives "a float". An empty noun takes "a ", and its test must come first because front()
// may not be called on an empty view.
std::string with_article(std::string_view noun) {
    const bool vowel = !noun.empty() && std::string_view("aeiou").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

// A null enum_type leaves just the kind's own name, so a message can still be made for an enum
// without a declared type.
std::string type_name(Kind kind, bool array, const EnumType* enum_type) {
    std::string s(kind_name(kind));
    if (kind == Kind::Enum && enum_type) s += " " + enum_type->name;
    if (array) s += "[]";
    return s;
}

// Goes through type_name and with_article, so an int array reads "an int[] variable".
std::string describe_variable(const Variable& v) {
    return with_article(type_name(v.kind(), v.is_array(), v.enum_type())) + " variable";
}

// Each phrase carries its own article because read_scalar puts it straight after "expected ". Keep
// the phrases in step with what read_scalar accepts for the kind, null included.
std::string expected_value(Kind kind, const EnumType* enum_type) {
    switch (kind) {
        case Kind::Text: return "a text (a string, or null for none)";
        case Kind::Int: return "an int";
        case Kind::Float: return "a float";
        case Kind::Bool: return "a bool";
        case Kind::Vector: return "a vector [x, y, z]";
        case Kind::Color: return "a color [r, g, b] or [r, g, b, a]";
        case Kind::GameObject: return "an object name (or null)";
        case Kind::Object: return "an asset name: a material, a mesh or a primitive mesh (or null)";
        case Kind::Material: return "a material name (or null)";
        case Kind::Enum: return enum_type ? "a member name of enum " + enum_type->name : std::string("an enum member");
    }
    return "a value";
}

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const std::vector<std::string>& variable_type_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (std::size_t i = 0; i < kKindCount; ++i) {
            n.emplace_back(kind_name(static_cast<Kind>(i)));
            // n.back() is the plain name added just above, so each kind is followed by its array
            // form: "int", then "int[]". The sum is a new string, so growing the vector cannot
            // disturb it.
            n.push_back(n.back() + "[]");
        }
        return n;
    }();
    return names;
}

std::string time_step(float seconds) {
    char buf[32];
    // %g rounds to six significant digits and drops trailing zeros, which hides float noise:
    // 0.0001f is 0.0000999999975 as a double and still prints as 0.0001.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(seconds));
    return buf;
}

// The world and both lists are used in place, not copied, so they must outlive the context. The
// object count is taken here, before anything is loaded, because discard() relies on it as the
// boundary between older objects and this load's.
LoadContext::LoadContext(std::string_view file, World& world, Diagnostics& errors, Diagnostics* warnings)
    : file_(file),
      world_(world),
      registry_(world.registry()),
      errors_(errors),
      warnings_(warnings),
      first_object_(world.scene().object_count()) {}

// Objects are not handled here, since they entered the scene while being read. Settings and time
// settings the file did not give leave the world's own untouched. The mappings and cues are moved
// out, so their lists are cleared to keep no emptied entries behind.
void LoadContext::commit() {
    if (settings_) world_.set_settings(*settings_);
    if (time_settings_) world_.services().get<CalendarSystem>().pin(*time_settings_, world_.services());
    for (const auto& b : buttons_) world_.input().declare_button(b);
    buttons_.clear();
    for (auto& [name, mapping] : mappings_) world_.input().set_mapping(name, std::move(mapping));
    mappings_.clear();
    for (const auto& m : materials_) world_.scene().add_asset(m);
    for (const auto& m : meshes_) world_.scene().add_asset(m);
    for (auto& cue : cues_) world_.add_cue(std::move(cue));
    cues_.clear();
}

// If the scene held 5 objects when the context was made, those 5 stay and the later ones go. What
// commit() hands over needs no undoing as long as commit() has not run.
void LoadContext::discard() { world_.scene().discard_created_after(first_object_); }

void LoadContext::error(const JsonPath& path, std::string message) {
    if (truncated_) return;
    if (errors_.size() + 1 >= kMaxErrors) {
        errors_.push_back(Diagnostic{file_, path.str(), 0, 0,
                                     std::string(kTooManyErrors) + "; stopped after " + std::to_string(kMaxErrors - 1)});
        truncated_ = true;
        return;
    }
    errors_.push_back(Diagnostic{file_, path.str(), 0, 0, std::move(message)});
}

void LoadContext::warning(const JsonPath& path, std::string message) {
    if (warnings_ && warnings_->size() < kMaxErrors)
        warnings_->push_back(Diagnostic{file_, path.str(), 0, 0, std::move(message)});
}

// Goes on after an unknown key, so one load reports all of them, each at its own path with the
// nearest known key suggested.
void LoadContext::check_keys(const json& obj, const JsonPath& path, std::initializer_list<std::string_view> known,
                             std::string_view what) {
    for (const auto& item : obj.items()) {
        const std::string_view key = item.key();
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        error(key_path(path, key), "unknown key " + quote_outside(key) + " in " + std::string(what) +
                                       did_you_mean(key, std::vector<std::string_view>(known)));
    }
}

/// The member as an array; an error when it is there but not an array.
const json* LoadContext::array_member(const json& obj, const JsonPath& path, std::string_view key, std::string_view what) {
    const json* v = member(obj, key);
    if (!v) return nullptr;
    if (!v->is_array()) {
        error(key_path(path, key), "expected an array of " + std::string(what) + ", got " + got(*v));
        return nullptr;
    }
    return v;
}

// The text in `what` is used as it stands and so needs its own article.
bool LoadContext::expect_object(const json& v, const JsonPath& path, std::string_view what) {
    if (v.is_object()) return true;
    error(path, "expected " + std::string(what) + " (an object), got " + got(v));
    return false;
}

std::optional<std::string> LoadContext::read_name(const json& v, const JsonPath& path, std::string_view what) {
    if (!v.is_string()) {
        error(path, "expected " + std::string(what) + " (a string), got " + got(v));
        return std::nullopt;
    }
    const std::string_view s = v.string();
    if (s.empty()) {
        error(path, "expected " + std::string(what) + ", got an empty string");
        return std::nullopt;
    }
    return std::string(s);
}

// A missing key is reported at the object's path, as it has no place of its own; a bad value is
// reported at the key's path by read_name.
std::optional<std::string> LoadContext::required_name(const json& obj, const JsonPath& path, std::string_view key,
                                                      std::string_view what) {
    const json* v = member(obj, key);
    if (!v) {
        error(path, "missing " + quote_outside(key) + ": expected " + std::string(what));
        return std::nullopt;
    }
    return read_name(*v, key_path(path, key), what);
}

// The range is tested at 64 bits before narrowing, so 4294967296 is refused instead of wrapping to
// 0. Both integer branches fall through to the range error when their test fails; a value that is
// neither integer kind gets the type error.
std::optional<int> LoadContext::read_int(const json& v, const JsonPath& path) {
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

// Integers are accepted too. The limit is tested on the double, because converting a double beyond
// the float range is undefined: 3e38 passes and 1e39 is refused.
std::optional<float> LoadContext::read_float(const json& v, const JsonPath& path) {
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

std::optional<bool> LoadContext::read_bool(const json& v, const JsonPath& path) {
    if (v.is_boolean()) return v.get<bool>();
    error(path, "expected a bool, got " + got(v));
    return std::nullopt;
}

// Infinity is spelled as a string because JSON has no number for it. It is accepted only here; the
// other float reads refuse it.
std::optional<Vector2> LoadContext::read_vector2(const json& v, const JsonPath& path) {
    if (!v.is_array() || v.size() != 2) {
        error(path, "expected a two-component vector [x, y], got " + got(v));
        return std::nullopt;
    }
    float out[2] = {};
    // A bad component clears this flag instead of returning, so both components are checked and
    // reported in one load.
    bool ok = true;
    for (std::size_t i = 0; i < 2; ++i) {
        const json& c = v[i];
        if (c.is_string()) {
            const std::string s = c.get<std::string>();
            if (s == "Infinity" || s == "-Infinity") {
                out[i] = s[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
                continue;
            }
            error(index_path(path, i), "expected a float, \"Infinity\" or \"-Infinity\", got " + got(c));
            ok = false;
            continue;
        }
        // A huge number such as 1e39 is an error here and does not turn into infinity.
        if (auto f = read_float(c, index_path(path, i))) out[i] = *f;
        else ok = false;
    }
    if (!ok) return std::nullopt;
    return Vector2{out[0], out[1]};
}

std::optional<Vector3> LoadContext::read_vector(const json& v, const JsonPath& path) {
    if (!v.is_array() || v.size() != 3) {
        error(path, "expected a vector [x, y, z], got " + got(v));
        return std::nullopt;
    }
    // All three are read before any is tested, so [1, "a", null] reports both index 1 and index 2.
    auto x = read_float(v[0], index_path(path, 0));
    auto y = read_float(v[1], index_path(path, 1));
    auto z = read_float(v[2], index_path(path, 2));
    if (!x || !y || !z) return std::nullopt;
    return Vector3(*x, *y, *z);
}

std::optional<Color> LoadContext::read_color(const json& v, const JsonPath& path) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) {
        error(path, "expected a color [r, g, b] or [r, g, b, a], got " + got(v));
        return std::nullopt;
    }
    // The last entry is the alpha used when only three components are given: [0.2, 0.4, 0.6]
    // becomes (0.2, 0.4, 0.6, 1). Components are not clamped, so 2 stays 2. The size test above
    // keeps the index within these four.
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

// Searches only the materials this load has kept so far, so a material has to be loaded before
// something names it. With equal names the first one wins.
MaterialRef LoadContext::find_material(std::string_view name) const {
    for (const auto& m : materials_)
        if (m->name == name) return m;
    return nullptr;
}

// The views point into the materials' own names, so use them while those materials are alive and
// unchanged.
std::vector<std::string_view> LoadContext::material_names() const {
    std::vector<std::string_view> names;
    for (const auto& m : materials_) names.push_back(m->name);
    return names;
}

/// Reads one value of `kind` and hands it to `assign`; object names are assigned once every
/// object exists (a none reference stands in until then).
bool LoadContext::read_scalar(const json& v, const JsonPath& path, Kind kind, const EnumType* enum_type,
                              const Assign& assign, bool owner_keyword) {
    switch (kind) {
        case Kind::Text:
            if (v.is_null()) {
                assign(Scalar(std::in_place_type<Text>));
                return true;
            }
            if (v.is_string()) {
                assign(Scalar(Text::from_utf8(v.string())));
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
            if (v.is_string() && v.string().empty()) {
                error(path, "an object name cannot be empty; use null for none");
                return false;
            }
            if (v.is_null() || v.is_string()) {
                assign(Scalar(std::in_place_type<ObjectRef>));
                if (v.is_string())
                    pending_.push_back(PendingObject{v.get<std::string>(), path.str(), owner_keyword, assign});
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
                const std::string_view name = v.string();
                if (kind == Kind::Object) {
                    AssetRef a = find_asset(name);
                    if (!a) {
                        error(path, "unknown asset " + quote_outside(name) + did_you_mean(name, asset_names()));
                        return false;
                    }
                    assign(Scalar(std::in_place_type<AssetRef>, std::move(a)));
                    return true;
                }
                MaterialRef m = find_material(name);
                if (!m) {
                    error(path, "unknown material " + quote_outside(name) + did_you_mean(name, material_names()));
                    return false;
                }
                assign(Scalar(std::in_place_type<MaterialRef>, m));
                return true;
            }
            break;
        case Kind::Enum:
            if (!enum_type) {
                error(path,
                      "this value has no declared enumeration, so a member name cannot be read; "
                      "bind it to an enum variable instead");
                return false;
            }
            if (v.is_string()) {
                const std::string_view member_name = v.string();
                if (auto value = enum_type->value_of(member_name)) {
                    assign(Scalar(EnumValue{enum_type, *value}));
                    return true;
                }
                std::vector<std::string_view> members;
                for (const auto& m : enum_type->members) members.push_back(m.first);
                error(path, "unknown member " + quote_outside(member_name) + " of enum " + enum_type->name +
                                did_you_mean_or_list(member_name, members));
                return false;
            }
            break;
    }
    error(path, "expected " + expected_value(kind, enum_type) + ", got " + got(v));
    return false;
}

}  // namespace korvex::scene_file
