// Settings, materials and objects (transforms, components, children), and the object names that
// fields give, resolved once every object of the file exists.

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
#include <variant>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_test.h"
#include "korvex/host/services/calendar_system.h"
#include "korvex/host/world.h"

namespace korvex::scene_file {

void LoadContext::load_settings(const json& v, const JsonPath& path) {
    if (!expect_object(v, path, "settings")) return;
    check_keys(v, path,
               {"delta_time", "fixed_delta_time", "max_fixed_steps_per_frame", "screen_width", "screen_height",
                "render_width_factor", "render_height_factor", "platform", "sleep_timeout", "android_player_class", "seed",
                "buttons", "now", "time_zone", "locale", "first_day", "week_rule"},
               "settings");
    load_time_settings(v, path);
    if (const json* b = member(v, "buttons")) {
        const JsonPath bp = key_path(path, "buttons");
        if (!b->is_array()) {
            error(bp,
                  "expected the buttons as an array of names (or {\"name\", \"keys\", \"mouse_buttons\"}), got " + got(*b));
        } else {
            // Buttons add to those of scenes loaded before into the same world.
            std::vector<std::string> listed;
            for (std::size_t i = 0; i < b->size(); ++i) {
                const JsonPath ip = index_path(bp, i);
                auto name = (*b)[i].is_object() ? load_button_mapping((*b)[i], ip) : read_name((*b)[i], ip, "a button name");
                if (!name) continue;
                if (std::find(listed.begin(), listed.end(), *name) != listed.end()) {
                    error(ip, "button " + quote_outside(*name) + " is declared twice");
                    continue;
                }
                listed.push_back(*name);
                if (!world_.input().is_declared(*name) &&
                    std::find(buttons_.begin(), buttons_.end(), *name) == buttons_.end())
                    buttons_.push_back(*name);
            }
        }
    }
    WorldSettings s = settings_ ? *settings_ : world_.settings();
    auto seconds = [&](std::string_view key, float& out) {
        const json* x = member(v, key);
        if (!x) return;
        auto f = read_float(*x, key_path(path, key));
        if (!f) return;
        // Checked as the float the world uses: 1e-300 is 0 there.
        if (*f >= WorldSettings::kMinTimeStep && *f <= WorldSettings::kMaxTimeStep) out = *f;
        else
            error(key_path(path, key), "expected seconds from " + time_step(WorldSettings::kMinTimeStep) + " to " +
                                           time_step(WorldSettings::kMaxTimeStep) + ", got " + x->dump());
    };
    seconds("delta_time", s.delta_time);
    seconds("fixed_delta_time", s.fixed_delta_time);
    if (const json* x = member(v, "max_fixed_steps_per_frame")) {
        if (auto n = read_int(*x, key_path(path, "max_fixed_steps_per_frame"))) {
            if (*n < 1 || *n > WorldSettings::kMaxFixedStepsPerFrame)
                error(
                    key_path(path, "max_fixed_steps_per_frame"),
                    "expected 1.." + std::to_string(WorldSettings::kMaxFixedStepsPerFrame) + ", got " + std::to_string(*n));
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
    auto factor = [&](std::string_view key, float& out) {
        const json* x = member(v, key);
        if (!x) return;
        auto f = read_float(*x, key_path(path, key));
        if (!f) return;
        if (RenderBuffers::in_range(*f)) out = *f;
        else error(key_path(path, key), "expected a factor from 0.01 to 1 (1 is full size), got " + x->dump());
    };
    factor("render_width_factor", s.render_width_factor);
    factor("render_height_factor", s.render_height_factor);
    if (const json* x = member(v, "platform")) {
        if (auto name = read_name(*x, key_path(path, "platform"), "a platform")) {
            if (auto p = parse_platform(*name)) s.platform = *p;
            else error(key_path(path, "platform"), "expected \"android\" or \"desktop\", got " + quote_outside(*name));
        }
    }
    if (const json* x = member(v, "sleep_timeout")) {
        if (auto n = read_int(*x, key_path(path, "sleep_timeout"))) {
            if (*n < kSleepSystemSetting)
                error(
                    key_path(path, "sleep_timeout"),
                    "expected seconds (0 or more), -1 (never sleeps) or -2 (the system setting), got " + std::to_string(*n));
            else s.sleep_timeout = *n;
        }
    }
    if (const json* x = member(v, "seed")) {
        if (auto n = read_int(*x, key_path(path, "seed"))) {
            if (*n < 0) error(key_path(path, "seed"), "expected a seed from 0 to 2147483647, got " + std::to_string(*n));
            else s.seed = static_cast<std::uint32_t>(*n);
        }
    }
    if (const json* x = member(v, "android_player_class")) {
        if (auto name = read_name(*x, key_path(path, "android_player_class"), "a Java class")) {
            // JNI form: identifiers separated by single slashes, as FindClass takes them.
            const bool chars = std::all_of(name->begin(), name->end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
                       c == '/';
            });
            if (!chars || name->front() == '/' || name->back() == '/' || name->find("//") != std::string::npos)
                error(key_path(path, "android_player_class"),
                      "expected a Java class in JNI form, such as \"com/korvex/player/KorvexPlayer\", got " +
                          quote_outside(*name));
            else s.android_player_class = *name;
        }
    }
    settings_ = s;
}

void LoadContext::load_time_settings(const json& v, const JsonPath& path) {
    TimeSettings file;
    bool any = false, good = true;
    auto text = [&](std::string_view key, std::string_view what) -> std::optional<std::string> {
        const json* x = member(v, key);
        if (!x) return std::nullopt;
        any = true;
        auto s = read_name(*x, key_path(path, key), what);
        good = good && s;
        return s;
    };
    if (auto now = text("now", "a wall time")) {
        auto parsed = parse_wall_time(*now);
        if (auto* wall = std::get_if<WallTime>(&parsed)) {
            file.now = *wall;
        } else {
            error(key_path(path, "now"), std::get<std::string>(parsed));
            good = false;
        }
    }
    file.time_zone = text("time_zone", "an IANA time zone");
    file.locale = text("locale", "a locale identifier");
    auto choice = [&](std::string_view key, std::string_view what, auto parse, std::string_view names_list,
                      const std::vector<std::string_view>& names, auto& out) {
        auto name = text(key, what);
        if (!name) return;
        if (auto value = parse(*name)) {
            out = *value;
            return;
        }
        error(key_path(path, key), "unknown " + std::string(what) + " " + quote_outside(*name) + did_you_mean(*name, names) +
                                       "; expected one of " + std::string(names_list));
        good = false;
    };
    const std::string days = day_names_list(), rules = week_rule_names_list();
    std::vector<std::string_view> day_list, rule_list;
    for (int d = 0; d < 7; ++d) day_list.push_back(day_name(static_cast<DayOfWeek>(d)));
    for (int r = 0; r < 3; ++r) rule_list.push_back(week_rule_name(static_cast<WeekRule>(r)));
    choice("first_day", "day", parse_day_name, days, day_list, file.first_day);
    choice("week_rule", "week rule", parse_week_rule, rules, rule_list, file.week_rule);
    if (!any || !good) return;
    // Checked as the world will pin them: over what an earlier scene of the same world pinned.
    CalendarSystem& calendar = world_.services().get<CalendarSystem>();
    const TimeSettings merged = (time_settings_ ? *time_settings_ : calendar.pinned()).overridden_by(file);
    try {
        auto made = calendar.make(merged);
        if (auto* problems = std::get_if<std::vector<TimeSettingProblem>>(&made)) {
            for (const TimeSettingProblem& p : *problems) error(key_path(path, p.key), p.message);
            return;
        }
    } catch (const std::runtime_error& e) {
        error(path, e.what());
        return;
    }
    time_settings_ = merged;
}

// Only a missing or repeated name keeps a material out. With a bad shader or colour it is still
// stored, so that fields naming it find it.
void LoadContext::load_material(const json& v, const JsonPath& path) {
    if (!expect_object(v, path, "a material")) return;
    check_keys(v, path, {"name", "shader", "colors"}, "a material");
    auto name = required_name(v, path, "name", "a material name");
    if (!name) return;
    if (find_material(*name)) {
        error(key_path(path, "name"), "material " + quote_outside(*name) + " is defined twice");
        return;
    }
    auto m = std::make_shared<Material>(*name);
    if (const json* shader = member(v, "shader"))
        if (auto s = read_name(*shader, key_path(path, "shader"), "a shader name")) m->shader = *s;
    if (const json* colors = member(v, "colors")) {
        // A colour that cannot be read is left out and the others are still set. The nested
        // key_path calls are fine as arguments because temporaries last until the call returns; a
        // path kept in a variable needs its parent kept as well.
        if (expect_object(*colors, key_path(path, "colors"), "colour properties by name"))
            for (const auto& item : colors->items())
                if (auto c = read_color(item.value(), key_path(key_path(path, "colors"), item.key())))
                    m->colors[std::string(item.key())] = *c;
    }
    materials_.push_back(std::move(m));
}

// Creates the object first and then loads the parts into it, so an error in a part is reported but
// the object stays. The children come last, each one a recursive call with this object's transform
// as its parent, which puts a parent ahead of its descendants in objects_.
void LoadContext::load_object(const json& v, const JsonPath& path, Transform* parent, int depth) {
    if (!expect_object(v, path, "an object")) return;
    // Each level of children is one more level of recursion, so this limit also bounds the use of
    // the stack. An object at exactly kMaxChildDepth is still loaded.
    if (depth > kMaxChildDepth) {
        error(path, "objects are nested deeper than " + std::to_string(kMaxChildDepth) + " levels");
        return;
    }
    check_keys(v, path, {"name", "active", "layer", "keep_alive", "transform", "components", "machines", "children"},
               "an object");
    auto name = required_name(v, path, "name", "an object name");
    // An object without a readable name gets a fallback one, so that its parts and children are
    // still checked.
    GameObject& g = world_.scene().create(name ? *name : std::string("GameObject"), parent);
    objects_.push_back(&g);
    // Kept apart from objects_ because find_object starts a "Parent/Child" path only at a root.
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
    // What the listed components require and the object lacks comes after them, so that a file
    // may list a required class after the one that needs it.
    try {
        g.add_required_components();
    } catch (const std::exception& e) {
        error(key_path(path, "components"), std::string("adding the required components failed: ") + e.what());
    }
    // Comes after the required components are added, so that their events count too. The set is
    // shared by the whole file, as a component of one object may send what a machine on another
    // waits for; it is complete only when the last object is loaded.
    if (warnings_)
        for (const auto& c : g.components())
            for (std::string_view event : c->sent_events()) sent_anywhere_.emplace(event);
    if (const json* list = array_member(v, path, "machines", "state machines")) {
        // A new list for each object: machine names must differ within one object, while two
        // objects may each have a machine of the same name.
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list->size(); ++i)
            load_machine((*list)[i], index_path(key_path(path, "machines"), i), g, names);
    }
    if (const json* list = array_member(v, path, "children", "objects"))
        for (std::size_t i = 0; i < list->size(); ++i)
            load_object((*list)[i], index_path(key_path(path, "children"), i), &g.transform(), depth + 1);
}

// The three parts are independent and relative to the parent. One that is absent or cannot be read
// leaves the transform's own value in place.
void LoadContext::load_transform(const json& v, const JsonPath& path, Transform& t) {
    if (!expect_object(v, path, "a transform")) return;
    check_keys(v, path, {"position", "rotation", "scale"}, "a transform");
    if (const json* x = member(v, "position"))
        if (auto p = read_vector(*x, key_path(path, "position"))) t.set_local_position(*p);
    if (const json* x = member(v, "rotation"))
        if (auto r = read_vector(*x, key_path(path, "rotation"))) t.set_local_euler_angles(*r);
    if (const json* x = member(v, "scale"))
        if (auto s = read_vector(*x, key_path(path, "scale"))) t.set_local_scale(*s);
}

void LoadContext::load_component(const json& v, const JsonPath& path, GameObject& g) {
    if (!expect_object(v, path, "a component")) return;
    check_keys(v, path, {"class", "enabled", "fields", "params"}, "a component");
    // Actions take "params": a component given them is a likely slip.
    if (v.contains("params"))
        error(key_path(path, "params"), "unknown key \"params\" in a component: components take \"fields\"");
    auto name = required_name(v, path, "class", "a component class name");
    if (!name) return;
    const JsonPath class_path = key_path(path, "class");
    const ComponentClass* cls = registry_.find_component(*name);
    if (!cls) {
        if (*name == StateMachine::kClassName)
            error(class_path, "state machines go in the object's \"machines\", not in \"components\"");
        else if (registry_.find_action(*name))
            error(class_path, quote_outside(*name) + " is an action, not a component; actions go in a state's \"actions\"");
        else
            error(class_path,
                  "unknown component " + quote_outside(*name) + did_you_mean(*name, registry_.component_names()));
        return;
    }
    std::unique_ptr<Component> c;
    // One collection for the declarations of every action and component, in turn.
    Fields& fields = fields_;
    fields.clear();
    try {
        c = registry_.create_component(*cls);
        c->describe(fields);
    } catch (const std::exception& e) {
        error(class_path, "creating component " + quote_outside(*name) + " failed: " + e.what());
        return;
    }
    load_fields(member(v, "fields"), key_path(path, "fields"), fields, Owner{nullptr, *name, false});
    if (const json* x = member(v, "enabled"))
        if (auto b = read_bool(*x, key_path(path, "enabled"))) c->set_enabled(*b);
    // A button the class reads by a fixed name must be declared like one a field names.
    for (std::string_view button : c->read_buttons())
        if (!button_declared(button))
            error(class_path, quote_outside(*name) + " reads the button " + quote_outside(button) +
                                  ", which the scene does not declare (declare it in the settings' \"buttons\")");
    const Component& added = g.attach(std::move(c));
    std::vector<Component::FieldProblem> problems;
    added.check_fields(problems);
    for (const auto& p : problems) error(p.field.empty() ? path : key_path(key_path(path, "fields"), p.field), p.message);
    // Few classes name other objects, so only their paths are kept for the reference checks.
    const bool names_objects = std::any_of(fields.list().begin(), fields.list().end(), [](const FieldInfo& f) {
        return std::holds_alternative<ObjectRef*>(f.target) || std::holds_alternative<std::vector<ObjectRef>*>(f.target) ||
               std::holds_alternative<GameObjectParam*>(f.target);
    });
    if (names_objects || added.uses_references()) reference_checks_.push_back({&added, path.str()});
}

void LoadContext::check_references() {
    for (const ReferenceCheck& r : reference_checks_) {
        std::vector<Component::FieldProblem> problems;
        r.component->check_references(problems);
        const JsonPath path(r.path);
        for (const auto& p : problems)
            error(p.field.empty() ? path : key_path(key_path(path, "fields"), p.field), p.message);
    }
    // Emptied so that another call does not report the same problems again.
    reference_checks_.clear();
}

GameObject* LoadContext::find_object(std::string_view name) {
    if (by_name_.empty())
        for (GameObject* g : objects_) by_name_.try_emplace(g->name(), g);
    if (auto it = by_name_.find(std::string(name)); it != by_name_.end()) return it->second;
    // "Parent/Child": a root of this file, then a path of child names below it.
    const auto slash = name.find('/');
    if (slash == 0) return nullptr;
    if (slash != std::string_view::npos) {
        const std::string_view head = name.substr(0, slash);
        for (GameObject* root : roots_)
            if (root->name() == head)
                if (Transform* t = root->transform().find(name.substr(slash + 1))) return &t->game_object();
    }
    // A path as the trace and the dump write it, with indexes among siblings of one name
    // ("Root/Kid[1]"), as an exported input script names an object.
    return find_scene_object(std::span<GameObject* const>(objects_), name);
}

// Gives each waiting field its object, or reports the name and leaves the field as it was.
void LoadContext::resolve_objects() {
    std::vector<std::string_view> names;
    for (auto& p : pending_) {
        if (GameObject* g = find_object(p.name)) {
            // Names the ObjectRef alternative outright, rather than leaving a conversion from the
            // pointer to choose one.
            p.assign(Scalar(std::in_place_type<ObjectRef>, g));
            continue;
        }
        // Collected at the first failure only, so a file without errors does not pay for it.
        // find_object has filled by_name_ by then, and sorting makes the suggestions independent
        // of the order of that index.
        if (names.empty()) {
            for (const auto& entry : by_name_) names.push_back(entry.first);
            std::sort(names.begin(), names.end());
        }
        // A copy for each failure, because "owner" is a valid word only for some fields and must
        // not be suggested for the next one.
        std::vector<std::string_view> candidates = names;
        if (p.owner_keyword) candidates.push_back("owner");
        error(p.path, "unknown object " + quote_outside(p.name) + did_you_mean(p.name, candidates));
    }
    // The callbacks are dropped once used, so that a second call cannot assign or report anything
    // twice.
    pending_.clear();
}

}  // namespace korvex::scene_file
