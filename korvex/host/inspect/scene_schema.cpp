#include <cstdint>
#include <limits>
#include <string_view>
#include <nlohmann/json.hpp>

#include "korvex/host/input.h"
#include "korvex/host/inspect/schemas.h"
#include "korvex/host/services/device_locale.h"
#include "korvex/host/runtime/action.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/values/field_kinds.h"

namespace korvex {

namespace {

using Json = nlohmann::ordered_json;

/// The value type of a Param<T>.
template <class P>
struct param_value;
// Only Param<T> has a definition; the primary template is left undefined, so asking for the value
// type of anything else fails to compile.
template <class T>
struct param_value<Param<T>> {
    using type = T;
};

// The name goes into the JSON Pointer unescaped, so it must not contain "/" or "~". With "var" the
// result is {"$ref": "#/$defs/var"}. Nothing here checks that the definition exists.
Json def_ref(std::string_view def) { return Json{{"$ref", "#/$defs/" + std::string(def)}}; }
// Uses anyOf rather than oneOf, so a value that fits several options is still accepted. The
// elements of an initializer_list are const, hence the copies.
Json any_of(std::initializer_list<Json> options) {
    Json list = Json::array();
    for (const Json& o : options) list.push_back(o);
    return Json{{"anyOf", std::move(list)}};
}
Json null_schema() { return Json{{"type", "null"}}; }
Json triple() { return Json{{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}}; }

// Without a type the result is a plain string schema that takes any text. With one, the member
// names are listed and their numeric values dropped, so a file has to give a member by name.
Json members_of(const EnumType* type) {
    Json j{{"type", "string"}};
    if (type) {
        Json names = Json::array();
        for (const auto& [member, value] : type->members) names.push_back(member);
        j["enum"] = std::move(names);
        j["description"] = "a member of " + type->name;
    }
    return j;
}

/// A constant of `kind` (without none).
Json constant(Kind kind, const EnumType* type) {
    switch (kind) {
        case Kind::Text: return {{"type", "string"}};
        case Kind::Int:
            return {{"type", "integer"},
                    {"minimum", std::numeric_limits<std::int32_t>::min()},
                    {"maximum", std::numeric_limits<std::int32_t>::max()}};
        case Kind::Float: return {{"type", "number"}};
        case Kind::Bool: return {{"type", "boolean"}};
        case Kind::Vector: return triple();
        case Kind::Color: return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}};
        case Kind::GameObject: return {{"type", "string"}, {"description", "an object name or path"}};
        case Kind::Object: return {{"type", "string"}, {"description", "an asset (material) of this file"}};
        case Kind::Material: return {{"type", "string"}, {"description", "a material of this file"}};
        case Kind::Enum: return members_of(type);
    }
    return Json::object();
}

/// Kinds whose constants may also be none (null).
bool nullable(Kind kind) {
    return kind == Kind::Text || kind == Kind::GameObject || kind == Kind::Object || kind == Kind::Material;
}

// Here the kind decides about null, not the field: a Text constant becomes anyOf string or null,
// while an Int stays a bare integer schema.
Json constant_or_none(Kind kind, const EnumType* type) {
    return nullable(kind) ? any_of({constant(kind, type), null_schema()}) : constant(kind, type);
}

// Here the caller decides about null, whatever the kind. An optional Int parameter of an action
// thus becomes anyOf [anyOf [integer, var], null], while a required one keeps just the inner
// anyOf.
Json with_none(Json j, bool none) { return none ? any_of({std::move(j), null_schema()}) : j; }

/// What a scene file may give for one declared field; `none` allows null.
Json field_schema(const FieldInfo& f, bool machine, bool none) {
    // visit_field passes the field's target and a tag whose type carries the category. The
    // branches are `if constexpr` because expressions such as param_value<Target> compile only for
    // the categories they belong to.
    Json j = visit_field(f, [&](const auto& target, auto kind) -> Json {
        using Target = std::remove_cvref_t<decltype(target)>;
        // The tag's value is not used, only its type, so the category is known at compile time.
        constexpr FieldCategory category = decltype(kind)::category;
        if constexpr (category == FieldCategory::Param) {
            // `c` never includes null itself; with_none adds it for optional fields. `machine` is
            // true for actions, whose parameters may be bound to a variable instead of given as a
            // constant.
            const Json c = constant(kind_for<typename param_value<Target>::type>, f.enum_type);
            return with_none(machine ? any_of({c, def_ref("var")}) : c, none);
        } else if constexpr (category == FieldCategory::ArrayParam) {
            // An array that takes any element gets the empty item schema. Otherwise null elements
            // are allowed by the element's kind, while `none` concerns the array as a whole.
            const Json items = f.any_element ? Json::object() : constant_or_none(f.array_element, f.enum_type);
            const Json array{{"type", "array"}, {"items", items}};
            return with_none(machine ? any_of({array, def_ref("var")}) : array, none);
        } else if constexpr (category == FieldCategory::Event) {
            // Only the type is checked: that the name is really declared in the machine's events
            // depends on the rest of the file, which this field's schema cannot see.
            return with_none(Json{{"type", "string"}, {"description", "a declared event, or \"FINISHED\""}}, none);
        } else if constexpr (category == FieldCategory::Owner) {
            // Both definitions are added in scene_schema. They differ in that "owner_or_object"
            // also takes a bare null.
            return def_ref(none ? "owner_or_object" : "owner_or_present_object");
        } else if constexpr (category == FieldCategory::ParamList) {
            // Null is always allowed for an item here, whatever its kind and whether or not the
            // field is required. The list itself may not be null.
            const Json c = constant(kind_for<typename param_value<typename Target::value_type>::type>, f.enum_type);
            return Json{{"type", "array"}, {"items", with_none(machine ? any_of({c, def_ref("var")}) : c, true)}};
        } else if constexpr (category == FieldCategory::EventList) {
            // The items are plain strings or null, without the description that a single event
            // field carries.
            return Json{{"type", "array"}, {"items", any_of({Json{{"type", "string"}}, null_schema()})}};
        } else if constexpr (category == FieldCategory::ConstantList) {
            // These items are constants even in an action: there is no "var" option, and null
            // depends on the element's kind.
            return Json{{"type", "array"}, {"items", constant_or_none(kind_for<typename Target::value_type>, f.enum_type)}};
        } else if constexpr (category == FieldCategory::EnumConstant) {
            // `none` has no effect here, so null is refused even when the field is not required.
            return members_of(f.enum_type);
        } else if constexpr (category == FieldCategory::Vector2Constant) {
            // JSON has no notation for infinite numbers, so each component may also be one of two
            // strings. [0, "Infinity"] passes; [0, "inf"] does not.
            const Json component = any_of({Json{{"type", "number"}}, Json{{"enum", {"Infinity", "-Infinity"}}}});
            return Json{{"type", "array"}, {"items", component}, {"minItems", 2}, {"maxItems", 2}};
        } else {
            // Remaining categories hold a plain value. Null follows the kind and `none` is
            // ignored, so an optional bool still refuses null while a text accepts it.
            return constant_or_none(kind_for<Target>, f.enum_type);
        }
    });
    // A description already at the top level wins over the help text, as with an enum's "a member
    // of ...". One inside an anyOf is not at the top level, so the help is added beside the anyOf.
    // Draft 2020-12 also lets it stand beside a "$ref".
    if (!f.help.empty() && !j.contains("description")) j["description"] = std::string(f.help);
    return j;
}

/// Puts a declared range on every number a field's schema allows (constants, list items).
void apply_range(Json& j, const FieldInfo& f) {
    // Walks the whole fragment, since the number may sit inside an anyOf or under "items". For an
    // Int parameter with the range 0 to 10, the integer option's 32-bit bounds become 0 and 10,
    // and the reference to "var" stays as it is. For a vector the range applies to each component.
    if (j.is_object()) {
        const auto type = j.find("type");
        if (type != j.end() && (*type == "integer" || *type == "number")) {
            // Each bound is set on its own: with only a minimum declared, an integer keeps
            // 2147483647 as its maximum.
            if (f.min) j["minimum"] = *f.min;
            if (f.max) j["maximum"] = *f.max;
        }
        // References are not followed, so a range declared for one field cannot leak into a
        // definition that other fields share.
        for (auto& [key, value] : j.items())
            if (key != "$ref") apply_range(value, f);
    } else if (j.is_array()) {
        for (auto& value : j) apply_range(value, f);
    }
}

/// The schema of one class's entry: its `class` constant and its parameters or fields.
Json class_schema(std::string_view name, const std::string& help, const Fields& fields, bool machine) {
    Json props = Json::object(), required = Json::array(), either = Json::array();
    for (const FieldInfo& f : fields.list()) {
        // Required unless another field is given: one of the two must be.
        if (!f.required_unless.empty())
            either.push_back({{"anyOf", Json::array({{{"required", Json::array({std::string(f.name)})}},
                                                     {{"required", Json::array({std::string(f.required_unless)})}}})}});
        // A required field that resets to none must be given, and never as null.
        const bool unset =
            f.required && visit_field(f, [](const auto& target, auto kind) { return decltype(kind)::unset(target, false); });
        Json field = field_schema(f, machine, !f.required);
        if (f.min || f.max) apply_range(field, f);
        props[std::string(f.name)] = std::move(field);
        if (unset) required.push_back(std::string(f.name));
    }
    Json values{{"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
    if (!required.empty()) values["required"] = std::move(required);
    if (!either.empty()) values["allOf"] = std::move(either);
    // Read before `values` moves into the entry.
    const bool params_needed = machine && (values.contains("required") || values.contains("allOf"));
    const char* key = machine ? "params" : "fields";
    Json j{{"description", help}, {"properties", {{"class", {{"const", std::string(name)}}}, {key, std::move(values)}}}};
    if (params_needed) j["required"] = Json::array({"class", "params"});
    return j;
}

/// An entry that names one of `names` in "class", checked against that class's schema.
Json dispatch(const std::vector<std::string_view>& names, std::string_view prefix, Json base) {
    // The names are views into the registry's data, so they are copied into strings for the
    // document.
    Json classes = Json::array();
    for (std::string_view n : names) classes.push_back(std::string(n));
    // Replaces the empty "class" placeholder in `base`, so an unknown class fails on this list.
    // None of the conditions below would match it.
    base["properties"]["class"] = {{"enum", std::move(classes)}};
    // One if/then pair per class: for an action "X", an entry whose class is "X" must also satisfy
    // "action.X". The "required" in the condition matters, because "properties" holds for an
    // object that lacks the key, and an entry without a class would otherwise be checked against
    // every class at once.
    Json all = Json::array();
    for (std::string_view n : names)
        all.push_back({{"if", {{"properties", {{"class", {{"const", std::string(n)}}}}}, {"required", {"class"}}}},
                       {"then", def_ref(std::string(prefix) + std::string(n))}});
    base["allOf"] = std::move(all);
    return base;
}

// Builds a closed object: a key not in `props` is refused. Keys named in `required` should also be
// in `props`, as no object could satisfy the schema otherwise.
Json object_with(std::initializer_list<std::pair<const char*, Json>> props, std::initializer_list<const char*> required) {
    Json p = Json::object();
    for (const auto& [k, v] : props) p[k] = v;
    Json j{{"type", "object"}, {"properties", std::move(p)}, {"additionalProperties", false}};
    // With nothing required the keyword is left out altogether. Otherwise it has to be made an
    // array before names are appended.
    if (required.size()) j["required"] = Json::array();
    for (const char* r : required) j["required"].push_back(r);
    return j;
}

Json name_schema() { return {{"type", "string"}, {"minLength", 1}}; }
Json bool_schema() { return {{"type", "boolean"}}; }
// Takes the names from Input, so the schema and the input code share one list of keys.
Json key_schema() {
    Json names = Json::array();
    for (std::string_view k : Input::key_names()) names.push_back(std::string(k));
    return {{"enum", std::move(names)}};
}
// Both ends are inclusive. The 64-bit parameters let callers pass limits beyond the int range,
// such as 2^48 for frames or 4294967295 for counts.
Json int_range(std::int64_t lo, std::int64_t hi) { return {{"type", "integer"}, {"minimum", lo}, {"maximum", hi}}; }
// For the lengths of time steps; the positive minimum rules out a step of zero.
Json seconds() { return {{"type", "number"}, {"minimum", 0.0001}, {"maximum", 10}}; }

Json variable_schema(const Registry& registry) {
    Json types = Json::array();
    for (std::size_t k = 0; k < kKindCount; ++k) {
        types.push_back(std::string(kind_name(static_cast<Kind>(k))));
        types.push_back(std::string(kind_name(static_cast<Kind>(k))) + "[]");
    }
    Json enums = Json::array();
    for (std::string_view e : registry.enum_names()) enums.push_back(std::string(e));
    Json j = object_with({{"name", name_schema()},
                          {"type", {{"enum", types}}},
                          {"enum", {{"enum", enums}, {"description", "the enumeration of an enum variable"}}},
                          {"value", Json::object()}},
                         {"name", "type"});
    // The value's notation follows the type, and an enum variable's the members of its enumeration.
    Json all = Json::array();
    for (std::size_t k = 0; k < kKindCount; ++k) {
        const Kind kind = static_cast<Kind>(k);
        if (kind == Kind::Enum) continue;
        const std::string name(kind_name(kind));
        all.push_back({{"if", {{"properties", {{"type", {{"const", name}}}}}}},
                       {"then", {{"properties", {{"value", constant_or_none(kind, nullptr)}}}}}});
        all.push_back(
            {{"if", {{"properties", {{"type", {{"const", name + "[]"}}}}}}},
             {"then", {{"properties", {{"value", {{"type", "array"}, {"items", constant_or_none(kind, nullptr)}}}}}}}});
    }
    all.push_back(
        {{"if", {{"properties", {{"type", {{"enum", {"enum", "enum[]"}}}}}}}}, {"then", {{"required", {"enum"}}}}});
    for (std::string_view e : registry.enum_names()) {
        const Json members = members_of(registry.find_enum(e));
        const Json is_enum = {{"properties", {{"enum", {{"const", std::string(e)}}}}}, {"required", {"enum"}}};
        Json single = is_enum, array = is_enum;
        single["properties"]["type"] = {{"const", "enum"}};
        array["properties"]["type"] = {{"const", "enum[]"}};
        all.push_back({{"if", single}, {"then", {{"properties", {{"value", members}}}}}});
        all.push_back({{"if", array}, {"then", {{"properties", {{"value", {{"type", "array"}, {"items", members}}}}}}}});
    }
    j["allOf"] = std::move(all);
    return j;
}

/// The notation of an `expect` entry: one kind per entry, named by the key that says what it
/// checks, each kind with its own keys (scene_file/scene_test_loader.cpp reads them).
void add_expectation_schemas(Json& defs, const Json& frame) {
    const Json object = {{"type", "string"},
                         {"minLength", 1},
                         {"description", "the object's name, or its path from a root (\"Root/Kid[1]\")"}};
    const Json machine = {{"type", "string"},
                          {"minLength", 1},
                          {"description", "the machine's name; may be left out when the object has one machine"}};
    const Json equals = {{"description", "the value expected, written as a constant of the variable's or field's kind"}};
    // "near" takes numbers: an int or float, a vector or colour, or an array of them for an array variable.
    const Json numbers = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}};
    const Json number = {{"type", "number"}};
    Json near = any_of({number, numbers, Json{{"type", "array"}, {"items", any_of({number, numbers})}}});
    near["description"] = "the numbers expected, each within \"tolerance\"";
    const Json tolerance = {
        {"type", "number"}, {"minimum", 0}, {"description", "the largest difference allowed per number (default 0.0001)"}};
    const Json count = int_range(0, std::numeric_limits<std::uint32_t>::max());
    // "equals" or "near", not both, and "tolerance" only with "near".
    const auto compared = [](Json j) {
        j["oneOf"] = Json::array({Json{{"required", {"equals"}}}, Json{{"required", {"near"}}}});
        j["dependentRequired"] = {{"tolerance", {"near"}}};
        return j;
    };
    struct KindSchema {
        const char* key;
        Json schema;
    };
    const KindSchema kinds[] = {
        {"variable", compared(object_with({{"frame", frame},
                                           {"object", object},
                                           {"machine", machine},
                                           {"variable", name_schema()},
                                           {"equals", equals},
                                           {"near", near},
                                           {"tolerance", tolerance}},
                                          {"object", "variable"}))},
        {"state", object_with({{"frame", frame}, {"object", object}, {"machine", machine}, {"state", name_schema()}},
                              {"object", "state"})},
        {"field", compared(object_with(
                      {{"frame", frame},
                       {"object", object},
                       {"component", {{"type", "string"}, {"minLength", 1}, {"description", "the component's class"}}},
                       {"field", name_schema()},
                       {"equals", equals},
                       {"near", near},
                       {"tolerance", tolerance}},
                      {"object", "component", "field"}))},
        {"active", object_with({{"frame", frame},
                                {"object", object},
                                {"active", {{"type", "boolean"}, {"description", "the object's own active flag"}}}},
                               {"object", "active"})},
        {"position", object_with({{"frame", frame},
                                  {"object", object},
                                  {"position",
                                   {{"type", "array"},
                                    {"items", {{"type", "number"}}},
                                    {"minItems", 3},
                                    {"maxItems", 3},
                                    {"description", "the world position [x, y, z]"}}},
                                  {"tolerance", tolerance}},
                                 {"object", "position"})},
        {"log", object_with({{"frame", frame},
                             {"log",
                              {{"type", "string"},
                               {"minLength", 1},
                               {"description", "a PCRE2 pattern searched in each line as the terminal shows it"}}},
                             {"level", {{"enum", {"info", "warning", "error", "exception"}}}},
                             {"never", {{"type", "boolean"}, {"description", "true: no line may match"}}}},
                            {"log"})},
        {"event",
         object_with(
             {{"frame", frame}, {"object", object}, {"machine", machine}, {"event", name_schema()}, {"count", count}},
             {"event", "count"})},
    };
    Json props = Json::object(), one_kind = Json::array(), dispatch_kind = Json::array();
    for (const KindSchema& k : kinds) {
        for (const auto& [key, value] : k.schema["properties"].items()) props[key] = value;
        one_kind.push_back({{"required", {k.key}}});
        dispatch_kind.push_back({{"if", {{"required", {k.key}}}}, {"then", def_ref("expect." + std::string(k.key))}});
        Json schema = k.schema;
        if (std::string_view(k.key) == "event") schema["dependentRequired"] = {{"machine", {"object"}}};
        defs["expect." + std::string(k.key)] = std::move(schema);
    }
    // Every key of every kind, so that an editor offers them all; the kind's own schema then
    // holds the entry to the keys of its kind.
    defs["expectation"] = {{"type", "object"},
                           {"description",
                            "one thing a run must show, named by its key: \"variable\", \"state\", "
                            "\"field\", \"active\", \"position\", \"log\" or \"event\""},
                           {"properties", std::move(props)},
                           {"additionalProperties", false},
                           {"oneOf", std::move(one_kind)},
                           {"allOf", std::move(dispatch_kind)}};
    Json test = object_with(
        {{"frames", int_range(0, 100'000'000)},
         {"seconds", {{"type", "number"}, {"minimum", 0}, {"maximum", 1e7}, {"description", "seconds of frame time"}}},
         {"requires",
          {{"type", "array"},
           {"items", name_schema()},
           {"description", "fixtures the scene needs; `korvex test` skips it unless each is offered with --with"}}},
         {"snapshots",
          {{"type", "array"},
           {"items", int_range(0, 100'000'000)},
           {"maxItems", 64},
           {"description", "frames after which a report (korvex report, korvex test --html) takes a picture"}}}},
        {});
    test["description"] = "how `korvex test` runs the scene (docs/testing.md): \"frames\" or \"seconds\", not both";
    test["not"] = {{"required", {"frames", "seconds"}}};
    defs["test"] = std::move(test);
}

}  // namespace

std::string scene_schema(const Registry& registry) {
    Json defs = Json::object();
    defs["var"] = object_with({{"var", name_schema()}}, {"var"});
    defs["var"]["description"] = "bound to a variable of the machine";
    defs["owner_or_present_object"] =
        any_of({Json{{"type", "string"}, {"description", "\"owner\", or an object name or path"}},
                object_with({{"object", any_of({Json{{"type", "string"}}, def_ref("var"), null_schema()})}}, {"object"}),
                def_ref("var")});
    defs["owner_or_object"] = any_of({def_ref("owner_or_present_object"), null_schema()});
    defs["vector"] = triple();
    defs["transition"] = object_with({{"event", name_schema()}, {"to", name_schema()}}, {"event", "to"});

    const auto actions = registry.action_names();
    const auto components = registry.component_names();
    for (std::string_view n : actions) {
        auto action = registry.create_action(n);
        Fields fields;
        action->describe(fields);
        defs["action." + std::string(n)] = class_schema(n, registry.find_action(n)->help, fields, true);
    }
    for (std::string_view n : components) {
        auto component = registry.create_component(n);
        Fields fields;
        component->describe(fields);
        defs["component." + std::string(n)] = class_schema(n, registry.find_component(n)->help, fields, false);
    }
    defs["action"] = dispatch(actions, "action.", object_with({{"class", {}}, {"params", {{"type", "object"}}}}, {"class"}));
    defs["component"] =
        dispatch(components, "component.",
                 object_with({{"class", {}}, {"enabled", bool_schema()}, {"fields", {{"type", "object"}}}}, {"class"}));
    defs["variable"] = variable_schema(registry);
    defs["state"] = object_with({{"name", name_schema()},
                                 {"actions", {{"type", "array"}, {"items", def_ref("action")}}},
                                 {"transitions", {{"type", "array"}, {"items", def_ref("transition")}}}},
                                {"name"});
    defs["machine"] = object_with({{"name", name_schema()},
                                   {"enabled", bool_schema()},
                                   {"start", name_schema()},
                                   {"variables", {{"type", "array"}, {"items", def_ref("variable")}}},
                                   {"events", {{"type", "array"}, {"items", name_schema()}, {"uniqueItems", true}}},
                                   {"global_transitions", {{"type", "array"}, {"items", def_ref("transition")}}},
                                   {"states", {{"type", "array"}, {"items", def_ref("state")}, {"minItems", 1}}}},
                                  {"name", "states"});
    defs["object"] = object_with(
        {{"name", name_schema()},
         {"active", bool_schema()},
         {"layer", int_range(0, 31)},
         {"keep_alive", bool_schema()},
         {"transform",
          object_with({{"position", def_ref("vector")}, {"rotation", def_ref("vector")}, {"scale", def_ref("vector")}}, {})},
         {"components", {{"type", "array"}, {"items", def_ref("component")}}},
         {"machines", {{"type", "array"}, {"items", def_ref("machine")}}},
         {"children", {{"type", "array"}, {"items", def_ref("object")}}}},
        {"name"});
    defs["material"] =
        object_with({{"name", name_schema()},
                     {"shader", name_schema()},
                     {"colors", {{"type", "object"}, {"additionalProperties", constant(Kind::Color, nullptr)}}}},
                    {"name"});
    {
        const Json vectors{{"type", "array"}, {"items", constant(Kind::Vector, nullptr)}};
        const Json indices{{"type", "array"}, {"items", {{"type", "integer"}, {"minimum", 0}}}};
        Json uv{{"type", "array"}, {"items", {{"type", "number"}}}};
        uv["minItems"] = 2;
        uv["maxItems"] = 2;
        const Json uvs{{"type", "array"}, {"items", uv}};
        Json mesh = object_with({{"name", name_schema()},
                                 {"vertices", vectors},
                                 {"normals", vectors},
                                 {"uv", uvs},
                                 {"triangles", indices},
                                 {"submeshes", {{"type", "array"}, {"items", indices}}}},
                                {"name"});
        mesh["not"] = Json{{"required", Json::array({"triangles", "submeshes"})}};
        defs["mesh"] = std::move(mesh);
    }
    // The loader's limit on input-script frames (scene_file/load_context.h, kMaxFrame).
    const auto frame = int_range(0, std::int64_t{1} << 48);
    Json entry =
        object_with({{"frame", frame},
                     {"mouse", {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 3}}},
                     {"press", name_schema()},
                     {"release", name_schema()},
                     {"key_down", key_schema()},
                     {"key_up", key_schema()},
                     {"mouse_down", int_range(0, Input::kMouseButtons - 1)},
                     {"mouse_up", int_range(0, Input::kMouseButtons - 1)},
                     {"pause", bool_schema()},
                     {"focus", bool_schema()},
                     {"quit", {{"const", true}}},
                     {"set", object_with({{"object", name_schema()},
                                          {"machine", name_schema()},
                                          {"variable", name_schema()},
                                          {"value", Json::object()}},
                                         {"object", "variable", "value"})}},
                    {"frame"});
    entry["minProperties"] = 2;
    defs["input"] = std::move(entry);
    add_expectation_schemas(defs, frame);
    const Json factor{{"type", "number"},
                      {"minimum", 0.01},
                      {"maximum", 1},
                      {"description", "the factor the render buffers start at; 1 is full size"}};
    // A declared button: its name (with its default mapping), or its name with its own mapping.
    const Json button = {
        {"oneOf",
         Json::array({name_schema(), object_with({{"name", name_schema()},
                                                  {"keys", {{"type", "array"}, {"items", key_schema()}}},
                                                  {"mouse_buttons",
                                                   {{"type", "array"}, {"items", int_range(0, Input::kMouseButtons - 1)}}}},
                                                 {"name"})})}};
    // The pins of the clock and the locale (services/time_settings.h); names and zones are checked by the loader.
    const Json wall_time = {
        {"type", "string"},
        {"pattern",
         "^[0-9]{4}-[0-9]{2}-[0-9]{2}(T[0-9]{2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]{1,7})?)?)?(Z|[+-][0-9]{2}:[0-9]{2})?$"},
        {"description", "the wall time the clock is pinned to, local in the time zone unless it ends in Z or an offset"}};
    auto days = Json::array(), rules = Json::array();
    for (int d = 0; d < 7; ++d) days.push_back(std::string(day_name(static_cast<DayOfWeek>(d))));
    for (int r = 0; r < 3; ++r) rules.push_back(std::string(week_rule_name(static_cast<WeekRule>(r))));
    defs["settings"] = object_with(
        {{"delta_time", seconds()},
         {"fixed_delta_time", seconds()},
         {"max_fixed_steps_per_frame", int_range(1, 1000)},
         {"screen_width", int_range(1, 16384)},
         {"screen_height", int_range(1, 16384)},
         {"render_width_factor", factor},
         {"render_height_factor", factor},
         {"platform",
          {{"enum", Json::array({"android", "desktop"})},
           {"description", "what the behaviours run on; default the build's target"}}},
         {"sleep_timeout",
          {{"type", "integer"}, {"minimum", -2}, {"description", "seconds, -1 (never sleeps) or -2 (the system setting)"}}},
         {"seed",
          {{"type", "integer"},
           {"minimum", 0},
           {"maximum", 2147483647},
           {"description", "seeds the scene's random numbers (PCG32); default 1"}}},
         {"android_player_class",
          {{"type", "string"},
           {"pattern", "^[A-Za-z0-9_$]+(/[A-Za-z0-9_$]+)*$"},
           {"description", "the Java class with the static currentActivity field, in JNI form"}}},
         {"buttons", {{"type", "array"}, {"items", button}}},
         {"now", wall_time},
         {"time_zone",
          {{"type", "string"},
           {"minLength", 1},
           {"description", "the IANA time zone the clock's local time is in, such as \"Europe/Berlin\""}}},
         {"locale",
          {{"type", "string"}, {"minLength", 1}, {"description", "the device locale, such as \"de_DE\" or \"fa-IR\""}}},
         {"first_day", {{"enum", days}, {"description", "the first day of the week, instead of the locale's"}}},
         {"week_rule", {{"enum", rules}, {"description", "the week rule, instead of the locale's"}}}},
        {});

    Json root = object_with(
        {{"$schema",
          {{"type", "string"}, {"description", "the schema an editor checks the file with; ignored by the loader"}}},
         {"format", {{"const", "korvex-scene"}}},
         {"version", {{"const", 1}}},
         {"description", {{"type", "string"}}},
         {"settings", def_ref("settings")},
         {"materials", {{"type", "array"}, {"items", def_ref("material")}}},
         {"meshes", {{"type", "array"}, {"items", def_ref("mesh")}}},
         {"objects", {{"type", "array"}, {"items", def_ref("object")}}},
         {"input", {{"type", "array"}, {"items", def_ref("input")}}},
         {"expect",
          {{"type", "array"},
           {"items", def_ref("expectation")},
           {"description", "expectations that `korvex test` and `run --check` check (docs/testing.md)"}}},
         {"test", def_ref("test")}},
        {"format", "version"});
    Json schema{{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                {"$id", "https://korvex.invalid/schemas/scene.schema.json"},
                {"title", "Korvex scene file"},
                {"description",
                 "A scene for `korvex run` and `korvex validate` (docs/scene-format.md); generated by "
                 "`korvex schema scene` from the registered classes."}};
    for (auto& [k, v] : root.items()) schema[k] = v;
    schema["$defs"] = std::move(defs);
    return schema.dump(2) + "\n";
}

}  // namespace korvex
