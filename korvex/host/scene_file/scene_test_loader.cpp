// A scene's test settings ("test") and expectations ("expect"), read from the loader's document
// and checked against the objects this load declares, with the loader's error list and its cap.

#define PCRE2_CODE_UNIT_WIDTH 8
#include "korvex/host/core/pcre2_library.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/json_document.h"
#include "korvex/host/scene_file/load_context.h"
#include "korvex/host/scene_file/scene_test.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/values/fields.h"
#include "korvex/host/world.h"

namespace korvex {

namespace {

using scene_file::got;
using scene_file::json;
using scene_file::kMaxFrame;
constexpr double kDefaultTolerance = 1e-4;

bool is_float_number(const json& v) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

bool is_int_number(const json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
    }
    return false;
}

bool is_numbers(const json& v, std::size_t low, std::size_t high) {
    if (!v.is_array() || v.size() < low || v.size() > high) return false;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!is_float_number(v[i])) return false;
    return true;
}

/// What a value of `kind` is written as, or nothing when `v` is one.
std::optional<std::string> shape_problem(const json& v, Kind kind, const EnumType* enum_type, bool near) {
    switch (kind) {
        case Kind::Int:
            if (near ? is_float_number(v) : is_int_number(v)) return std::nullopt;
            return "an int";
        case Kind::Float:
            if (is_float_number(v)) return std::nullopt;
            return "a float";
        case Kind::Vector:
            if (is_numbers(v, 3, 3)) return std::nullopt;
            return "a vector [x, y, z]";
        case Kind::Color:
            if (is_numbers(v, 3, 4)) return std::nullopt;
            return "a color [r, g, b] or [r, g, b, a]";
        case Kind::Bool:
            if (!near && v.is_boolean()) return std::nullopt;
            return "a bool";
        case Kind::Text:
        case Kind::GameObject:
        case Kind::Object:
        case Kind::Material:
            if (!near && (v.is_string() || v.is_null())) return std::nullopt;
            return kind == Kind::Text ? "a text (a string, or null for none)" : "a name (or null)";
        case Kind::Enum:
            if (!near && v.is_string() && (!enum_type || enum_type->value_of(v.string()))) return std::nullopt;
            return enum_type ? "a member name of enum " + enum_type->name : std::string("an enum member");
    }
    return "a value";
}

bool near_allowed(Kind kind) {
    return kind == Kind::Int || kind == Kind::Float || kind == Kind::Vector || kind == Kind::Color;
}

/// The kind of a declared field, as its value is written; nothing for events and owner parameters.
struct FieldShape {
    Kind kind = Kind::Int;
    bool array = false;
    const EnumType* enum_type = nullptr;
};
std::optional<FieldShape> field_shape(const FieldInfo& f) {
    return std::visit(
        [&](auto target) -> std::optional<FieldShape> {
            using T = std::remove_pointer_t<decltype(target)>;
            if constexpr (std::is_same_v<decltype(target), EnumField>) return FieldShape{Kind::Enum, false, target.type};
            else if constexpr (std::is_same_v<T, ArrayParam>) return FieldShape{f.array_element, true, f.enum_type};
            else if constexpr (std::is_same_v<T, EventParam> || std::is_same_v<T, OwnerParam> || std::is_same_v<T, Vector2>)
                return std::nullopt;
            else if constexpr (requires { typename T::value_type; }) {
                using E = typename T::value_type;
                if constexpr (requires(const E& e) { e.value(); } || std::is_same_v<E, EventParam>)
                    return std::nullopt;  // lists of parameters
                else return FieldShape{kind_for<E>, true, nullptr};
            } else if constexpr (requires(const T& p) { p.value(); }) {
                using V = std::decay_t<decltype(std::declval<const T&>().value())>;
                return FieldShape{kind_for<V>, false, f.enum_type};
            } else {
                return FieldShape{kind_for<T>, false, nullptr};
            }
        },
        f.target);
}

}  // namespace

namespace scene_file {

/// Reads the "test" object and the "expect" array for a LoadContext, through its error list, key
/// checks and paths, against the objects of the load.
class ExpectationReader {
public:
    ExpectationReader(LoadContext& context, std::span<GameObject* const> objects) : context_(context), objects_(objects) {}

    void read(const json& doc, SceneTest& out) {
        if (const json* it = doc.find("test")) read_test(*it, out);
        const json* it = doc.find("expect");
        if (!it) return;
        if (!it->is_array()) {
            error("/expect", "expected an array of expectations, got " + got(*it));
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            Expectation e;
            e.path = "/expect/" + std::to_string(i);
            if (read_entry((*it)[i], e)) out.expectations.push_back(std::move(e));
        }
    }

private:
    /// Counted here as well as in the list, so that an entry past the list's cap still counts as failed.
    void error(const std::string& path, std::string message) {
        ++errors_;
        context_.error(JsonPath(path), std::move(message));
    }

    static std::string key(const std::string& base, std::string_view k) { return key_path(base, k).str(); }

    void check_keys(const json& v, const std::string& path, std::initializer_list<std::string_view> known,
                    std::string_view what) {
        for (const auto& item : v.items())
            if (std::find(known.begin(), known.end(), item.key()) == known.end()) ++errors_;
        context_.check_keys(v, JsonPath(path), known, what);
    }

    std::optional<std::uint64_t> read_count(const json& v, const std::string& path, std::uint64_t max,
                                            std::string_view what) {
        if (v.is_number_unsigned() && v.get<std::uint64_t>() <= max) return v.get<std::uint64_t>();
        if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(v.get<std::int64_t>()) <= max)
            return static_cast<std::uint64_t>(v.get<std::int64_t>());
        error(path, "expected " + std::string(what) + " (an int from 0 to " + std::to_string(max) + "), got " +
                        (v.is_number() ? v.dump() : got(v)));
        return std::nullopt;
    }

    std::optional<std::string> read_name(const json& v, const std::string& path, std::string_view what) {
        if (v.is_string() && !v.string().empty()) return v.get<std::string>();
        error(path, "expected " + std::string(what) + " (a non-empty string), got " + got(v));
        return std::nullopt;
    }

    void read_test(const json& v, SceneTest& out) {
        if (!v.is_object()) {
            error("/test", "expected an object with the scene's test settings, got " + got(v));
            return;
        }
        check_keys(v, "/test", {"frames", "seconds", "requires", "snapshots"}, "the test settings");
        if (const json* it = v.find("frames")) out.frames = read_count(*it, "/test/frames", 100'000'000, "a frame count");
        if (const json* it = v.find("seconds")) {
            if (v.contains("frames")) error("/test/seconds", "give \"frames\" or \"seconds\", not both");
            else if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 1e7) out.seconds = it->get<double>();
            else
                error("/test/seconds",
                      "expected seconds of frame time from 0 to 1e7, got " + (it->is_number() ? it->dump() : got(*it)));
        }
        if (const json* it = v.find("requires")) {
            if (!it->is_array()) {
                error("/test/requires", "expected an array of fixture names, got " + got(*it));
                return;
            }
            for (std::size_t i = 0; i < it->size(); ++i)
                if (auto n = read_name((*it)[i], "/test/requires/" + std::to_string(i), "a fixture name"))
                    out.requires_fixtures.push_back(*n);
        }
        if (const json* it = v.find("snapshots")) {
            if (!it->is_array() || it->size() > SceneTest::kMaxSnapshots) {
                error("/test/snapshots", "expected an array of at most " + std::to_string(SceneTest::kMaxSnapshots) +
                                             " frame numbers, got " + got(*it));
                return;
            }
            for (std::size_t i = 0; i < it->size(); ++i)
                if (auto n = read_count((*it)[i], "/test/snapshots/" + std::to_string(i), 100'000'000, "a frame number"))
                    out.snapshots.push_back(*n);
        }
    }

    /// The entry's kind from the key that says what it checks; one of them, exactly.
    bool read_entry(const json& v, Expectation& e) {
        if (!v.is_object()) {
            error(e.path, "expected an expectation (an object), got " + got(v));
            return false;
        }
        static const std::pair<std::string_view, Expectation::Type> kinds[] = {
            {"variable", Expectation::Type::Variable}, {"state", Expectation::Type::State},
            {"field", Expectation::Type::Field},       {"active", Expectation::Type::Active},
            {"position", Expectation::Type::Position}, {"log", Expectation::Type::Log},
            {"event", Expectation::Type::Event}};
        std::vector<std::string_view> found;
        for (const auto& [k, type] : kinds)
            if (v.contains(k)) {
                found.push_back(k);
                e.type = type;
            }
        if (found.size() != 1) {
            error(e.path, found.empty()
                              ? "an expectation needs one of \"variable\", \"state\", \"field\", \"active\", \"position\", "
                                "\"log\" or \"event\""
                              : "an expectation checks one thing; it has both \"" + std::string(found[0]) + "\" and \"" +
                                    std::string(found[1]) + "\"");
            return false;
        }
        const std::size_t before = errors_;
        using T = Expectation::Type;
        switch (e.type) {
            case T::Variable:
                check_keys(v, e.path, {"frame", "object", "machine", "variable", "equals", "near", "tolerance"},
                           "a variable expectation");
                break;
            case T::State: check_keys(v, e.path, {"frame", "object", "machine", "state"}, "a state expectation"); break;
            case T::Field:
                check_keys(v, e.path, {"frame", "object", "component", "field", "equals", "near", "tolerance"},
                           "a field expectation");
                break;
            case T::Active: check_keys(v, e.path, {"frame", "object", "active"}, "an active-flag expectation"); break;
            case T::Position:
                check_keys(v, e.path, {"frame", "object", "position", "tolerance"}, "a position expectation");
                break;
            case T::Log: check_keys(v, e.path, {"frame", "log", "level", "never"}, "a log expectation"); break;
            case T::Event:
                check_keys(v, e.path, {"frame", "object", "machine", "event", "count"}, "an event expectation");
                break;
        }
        if (const json* it = v.find("frame")) e.frame = read_count(*it, key(e.path, "frame"), kMaxFrame, "a frame number");

        GameObject* object = nullptr;
        const bool needs_object = e.type != T::Log && e.type != T::Event;
        if (const json* it = v.find("object")) {
            if (auto n = read_name(*it, key(e.path, "object"), "an object name or path")) {
                e.object = *n;
                object = find_scene_object(objects_, e.object);
                if (!object) {
                    std::vector<std::string_view> names;
                    for (GameObject* g : objects_) names.push_back(g->name());
                    error(key(e.path, "object"),
                          "no object " + quote_outside(e.object) + " in the scene" + did_you_mean(e.object, names));
                }
            }
        } else if (needs_object || v.contains("machine")) {
            error(key(e.path, "object"), "missing \"object\": the name or path of the object to check");
        }

        StateMachine* machine = nullptr;
        if (object && (e.type == T::Variable || e.type == T::State || e.type == T::Event))
            machine = find_machine(v, e, *object);

        switch (e.type) {
            case T::Variable: read_variable(v, e, machine); break;
            case T::State: {
                if (auto n = read_name(v["state"], key(e.path, "state"), "a state name")) {
                    e.name = *n;
                    if (machine && !machine->find_state(e.name)) {
                        std::vector<std::string_view> names;
                        for (const auto& s : machine->states()) names.push_back(s->name());
                        error(key(e.path, "state"), "no state " + quote_outside(e.name) + " in machine " +
                                                        quote_outside(machine->name()) + did_you_mean(e.name, names));
                    }
                }
                break;
            }
            case T::Field: read_field(v, e, object); break;
            case T::Active:
                // Values are copied only once their shape is known, so that a deeply nested one is never copied.
                if (!v["active"].is_boolean())
                    error(key(e.path, "active"), "expected the object's own active flag (a bool), got " + got(v["active"]));
                else e.value = to_nlohmann(v["active"]);
                break;
            case T::Position:
                if (!is_numbers(v["position"], 3, 3))
                    error(key(e.path, "position"), "expected a world position [x, y, z], got " + got(v["position"]));
                else e.value = to_nlohmann(v["position"]);
                e.tolerance = read_tolerance(v, e);
                break;
            case T::Log: read_log(v, e); break;
            case T::Event: {
                if (auto n = read_name(v["event"], key(e.path, "event"), "an event name")) {
                    e.name = *n;
                    if (machine && !is_runtime_event(e.name) && !machine->has_event(e.name)) {
                        std::vector<std::string_view> names(machine->events().begin(), machine->events().end());
                        error(key(e.path, "event"), "machine " + quote_outside(machine->name()) + " declares no event " +
                                                        quote_outside(e.name) + did_you_mean(e.name, names));
                    }
                }
                if (const json* it = v.find("count"); !it)
                    error(key(e.path, "count"), "missing \"count\": how many times the event was sent");
                else if (auto n =
                             read_count(*it, key(e.path, "count"), std::numeric_limits<std::uint32_t>::max(), "a count"))
                    e.count = *n;
                break;
            }
        }
        return errors_ == before;
    }

    StateMachine* find_machine(const json& v, Expectation& e, GameObject& object) {
        std::vector<StateMachine*> machines;
        for (const auto& c : object.components())
            if (auto* m = dynamic_cast<StateMachine*>(c.get())) machines.push_back(m);
        if (const json* it = v.find("machine")) {
            auto n = read_name(*it, key(e.path, "machine"), "a machine name");
            if (!n) return nullptr;
            e.machine = *n;
            std::vector<std::string_view> names;
            for (StateMachine* m : machines) {
                if (m->name() == e.machine) return m;
                names.push_back(m->name());
            }
            error(key(e.path, "machine"), "no machine " + quote_outside(e.machine) + " on " + quote_outside(e.object) +
                                              did_you_mean(e.machine, names));
            return nullptr;
        }
        if (machines.size() == 1) {
            e.machine = machines.front()->name();  // so that messages and reports name it
            return machines.front();
        }
        error(e.path, machines.empty() ? "object " + quote_outside(e.object) + " has no state machine"
                                       : "object " + quote_outside(e.object) + " has " + std::to_string(machines.size()) +
                                             " machines; name one in \"machine\"");
        return nullptr;
    }

    std::optional<double> read_tolerance(const json& v, const Expectation& e) {
        const json* it = v.find("tolerance");
        if (!it) return kDefaultTolerance;
        if (it->is_number() && it->get<double>() >= 0 && std::isfinite(it->get<double>())) return it->get<double>();
        error(key(e.path, "tolerance"),
              "expected a tolerance (a number from 0), got " + (it->is_number() ? it->dump() : got(*it)));
        return std::nullopt;
    }

    /// "equals" or "near" (with an optional "tolerance"), checked against the value's kind.
    void read_expected(const json& v, Expectation& e, const std::optional<FieldShape>& shape) {
        const bool has_equals = v.contains("equals"), has_near = v.contains("near");
        if (has_equals == has_near) {
            error(e.path, has_equals ? "give \"equals\" or \"near\", not both"
                                     : "missing \"equals\" or \"near\": the value expected");
            return;
        }
        const std::string at = key(e.path, has_near ? "near" : "equals");
        const json& given = v[has_near ? "near" : "equals"];
        if (v.contains("tolerance") && !has_near)
            error(key(e.path, "tolerance"), "\"tolerance\" goes with \"near\", not \"equals\"");
        if (has_near) e.tolerance = read_tolerance(v, e);
        if (!shape) return;
        if (has_near && !near_allowed(shape->kind)) {
            error(at, "\"near\" compares numbers; use \"equals\" for a " + std::string(kind_name(shape->kind)));
            return;
        }
        const auto check_one = [&](const json& x, const std::string& p) {
            if (auto problem = shape_problem(x, shape->kind, shape->enum_type, has_near))
                error(p, "expected " + *problem + ", got " + got(x));
        };
        const std::size_t before = errors_;
        if (!shape->array) {
            check_one(given, at);
        } else if (!given.is_array()) {
            error(at, "expected an array, got " + got(given));
        } else {
            for (std::size_t i = 0; i < given.size(); ++i) check_one(given[i], at + "/" + std::to_string(i));
        }
        if (errors_ == before) e.value = to_nlohmann(given);
    }

    void read_variable(const json& v, Expectation& e, StateMachine* machine) {
        auto n = read_name(v["variable"], key(e.path, "variable"), "a variable name");
        if (!n) return;
        e.name = *n;
        std::optional<FieldShape> shape;
        if (machine) {
            if (const Variable* var = machine->find_variable(e.name)) {
                shape = FieldShape{var->kind(), var->is_array(), var->enum_type()};
            } else {
                std::vector<std::string_view> names;
                for (const Variable& x : machine->variables()) names.push_back(x.name());
                error(key(e.path, "variable"), "no variable " + quote_outside(e.name) + " in machine " +
                                                   quote_outside(machine->name()) + did_you_mean(e.name, names));
            }
        }
        read_expected(v, e, shape);
    }

    void read_field(const json& v, Expectation& e, GameObject* object) {
        auto cls = v.contains("component")
                       ? read_name(v["component"], key(e.path, "component"), "a component class")
                       : (error(key(e.path, "component"), "missing \"component\": the class of the component to check"),
                          std::nullopt);
        auto field = read_name(v["field"], key(e.path, "field"), "a field name");
        if (cls) e.name = *cls;
        if (field) e.field = *field;
        std::optional<FieldShape> shape;
        if (object && cls && field) {
            Component* found = nullptr;
            std::vector<std::string_view> classes;
            for (const auto& c : object->components()) {
                if (c->class_name() == e.name) {
                    found = c.get();
                    break;
                }
                classes.push_back(c->class_name());
            }
            if (!found) {
                error(key(e.path, "component"), "no " + quote_outside(e.name) + " component on " + quote_outside(e.object) +
                                                    did_you_mean(e.name, classes));
            } else {
                // Authored fields and the run state that the dump shows alike.
                Fields fields;
                found->describe(fields);
                found->describe_state(fields);
                const FieldInfo* info = nullptr;
                std::vector<std::string_view> names;
                for (const FieldInfo& f : fields.list()) {
                    if (f.name == e.field) info = &f;
                    names.push_back(f.name);
                }
                if (!info) {
                    error(key(e.path, "field"),
                          "unknown field " + quote_outside(e.field) + " of " + e.name + did_you_mean(e.field, names));
                } else {
                    shape = field_shape(*info);
                    if (!shape) {
                        error(key(e.path, "field"), "field " + quote_outside(e.field) + " of " + e.name +
                                                        " is an event, an object choice or a two-component vector, which "
                                                        "expectations do not compare");
                        return;
                    }
                }
            }
        }
        read_expected(v, e, shape);
    }

    void read_log(const json& v, Expectation& e) {
        if (auto p = read_name(v["log"], key(e.path, "log"), "a pattern")) {
            e.pattern = *p;
            int code = 0;
            PCRE2_SIZE offset = 0;
            pcre2_code* compiled =
                pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p->data()), p->size(), PCRE2_UTF, &code, &offset, nullptr);
            if (!compiled) {
                PCRE2_UCHAR buffer[256];
                pcre2_get_error_message(code, buffer, sizeof buffer);
                error(key(e.path, "log"), "pattern " + quote_outside(*p) + " is not a valid expression (" +
                                              reinterpret_cast<const char*>(buffer) + " at offset " +
                                              std::to_string(offset) + ")");
            }
            pcre2_code_free(compiled);
        }
        if (const json* it = v.find("level")) {
            static const std::vector<std::string_view> levels = {"info", "warning", "error", "exception"};
            const std::string name = it->is_string() ? it->get<std::string>() : std::string();
            for (std::size_t i = 0; i < levels.size(); ++i)
                if (levels[i] == name) e.level = static_cast<LogLevel>(i);
            if (!e.level)
                error(key(e.path, "level"),
                      "expected a log level (info, warning, error or exception), got " +
                          (it->is_string() ? quote_outside(name) + did_you_mean(name, levels) : got(*it)));
        }
        if (const json* it = v.find("never")) {
            if (it->is_boolean()) e.never = it->get<bool>();
            else error(key(e.path, "never"), "expected a bool, got " + got(*it));
        }
    }

    LoadContext& context_;
    std::span<GameObject* const> objects_;
    std::size_t errors_ = 0;
};

void LoadContext::load_scene_test(const json& doc) {
    if (!doc.contains("expect") && !doc.contains("test")) return;
    ExpectationReader(*this, std::span<GameObject* const>(objects_)).read(doc, test_);
}

}  // namespace scene_file

namespace {

/// "Kid[2]" as the name "Kid" and the index 2 among siblings of that name; "Kid" as index 0.
std::pair<std::string_view, std::size_t> name_and_index(std::string_view part) {
    if (part.size() < 4 || part.back() != ']') return {part, 0};
    const auto open = part.rfind('[');
    if (open == std::string_view::npos || open == 0) return {part, 0};
    std::size_t index = 0;
    const auto digits = part.substr(open + 1, part.size() - open - 2);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (ec != std::errc() || end != digits.data() + digits.size()) return {part, 0};
    return {part.substr(0, open), index};
}

template <class Range, class Object>
GameObject* nth_named(const Range& candidates, std::string_view part, Object object) {
    const auto [name, index] = name_and_index(part);
    std::size_t seen = 0;
    for (const auto& c : candidates) {
        GameObject& g = object(c);
        if (g.name() != name || g.destroy_pending()) continue;
        if (seen++ == index) return &g;
    }
    return nullptr;
}

}  // namespace

GameObject* find_scene_object(std::span<GameObject* const> objects, std::string_view name) {
    const auto slash = name.find('/');
    std::vector<GameObject*> roots;
    if (slash == std::string_view::npos) {
        // A plain name is the first object of that name anywhere, as names in scene files are.
        for (GameObject* g : objects)
            if (g->name() == name && !g->destroy_pending()) return g;
    }
    for (GameObject* g : objects)
        if (!g->transform().parent()) roots.push_back(g);
    if (slash == std::string_view::npos) return nth_named(roots, name, [](GameObject* g) -> GameObject& { return *g; });
    GameObject* at = nth_named(roots, name.substr(0, slash), [](GameObject* g) -> GameObject& { return *g; });
    std::string_view rest = name.substr(slash + 1);
    while (at && !rest.empty()) {
        const auto next = rest.find('/');
        at = nth_named(at->transform().children(), rest.substr(0, next),
                       [](Transform* t) -> GameObject& { return t->game_object(); });
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    return at;
}

GameObject* find_scene_object(World& world, std::string_view name) {
    return find_scene_object(std::span<GameObject* const>(world.scene().objects()), name);
}

}  // namespace korvex
