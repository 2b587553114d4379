#pragma once
// Internal to the scene-file loader: the state of one load and the reads that every part of the
// format shares (typed values with their messages, the error list with its cap, the objects and
// materials built so far). Each part of a scene file is loaded by the members defined in its own
// source: field_binding.cpp (component fields and action parameters), object_loader.cpp (settings,
// materials, objects, transforms, components, object names), machine_loader.cpp (state machines),
// mesh_loader.cpp (meshes and asset names), input_script_loader.cpp (the input script),
// scene_test_loader.cpp (the test settings and expectations) and scene_loader.cpp (the document
// itself).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "korvex/host/core/diagnostic.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/render/mesh.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/json_document.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/scene_file/scene_test.h"
#include "korvex/host/services/time_settings.h"
#include "korvex/host/values/fields.h"
#include "korvex/host/world.h"

namespace korvex {
class GameObject;
class Registry;
class Transform;
}  // namespace korvex

namespace korvex::scene_file {

inline constexpr std::string_view kFormatName = "korvex-scene";
inline constexpr int kMaxChildDepth = 256;
/// The error list holds at most this many lines, so that a hostile file cannot flood the output:
/// kMaxErrors - 1 errors and a last line, starting with kTooManyErrors, that says it stopped there.
inline constexpr std::size_t kMaxErrors = 1000;
inline constexpr std::uint64_t kMaxFrame = std::uint64_t{1} << 48;

/// A time step limit as a message shows it: "0.0001", "10".
std::string time_step(float seconds);

std::string with_article(std::string_view noun);
/// "int", "text[]", "enum Mode", "enum Mode[]".
std::string type_name(Kind kind, bool array, const EnumType* enum_type);
std::string describe_variable(const Variable& v);
std::string expected_value(Kind kind, const EnumType* enum_type);
const std::vector<std::string>& variable_type_names();

inline bool is_binding(const json& v) { return v.is_object() && v.contains("var"); }

class LoadContext {
public:
    LoadContext(std::string_view file, World& world, Diagnostics& errors, Diagnostics* warnings);

    /// Loads the whole document (scene_loader.cpp): the format and version, then each part.
    /// Objects go into the world's scene as they are read; settings, materials and input cues
    /// wait for commit(), so that a failed load can be undone with discard().
    void load(const json& doc);
    /// Hands the world what the load kept back: its settings, materials and input cues.
    void commit();
    /// Undoes a load that failed: destroys the objects it created (the scene must still be loading).
    void discard();
    /// The file's test settings and expectations, as load() read them (the lines of the
    /// expectations are not set: the caller has the text).
    SceneTest& test() { return test_; }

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
    /// A component with plain object fields, whose references are checked once they are resolved.
    struct ReferenceCheck {
        const Component* component;
        std::string path;
    };
    std::vector<ReferenceCheck> reference_checks_;
    struct PendingObject {
        std::string name;
        std::string path;
        bool owner_keyword = false;
        Assign assign;
    };
    struct StateEntry {
        const json* value;
        /// Its index in the machine's "states".
        std::size_t index;
        State* state;
    };

    // Shared by every part (load_context.cpp): errors, keys and typed reads.
    void error(const JsonPath& path, std::string message);
    void warning(const JsonPath& path, std::string message);
    static const json* member(const json& obj, std::string_view key) { return obj.find(key); }
    void check_keys(const json& obj, const JsonPath& path, std::initializer_list<std::string_view> known,
                    std::string_view what);
    /// The member as an array; an error when it is there but not an array.
    const json* array_member(const json& obj, const JsonPath& path, std::string_view key, std::string_view what);
    bool expect_object(const json& v, const JsonPath& path, std::string_view what);
    std::optional<std::string> read_name(const json& v, const JsonPath& path, std::string_view what);
    std::optional<std::string> required_name(const json& obj, const JsonPath& path, std::string_view key,
                                             std::string_view what);
    std::optional<int> read_int(const json& v, const JsonPath& path);
    std::optional<float> read_float(const json& v, const JsonPath& path);
    std::optional<bool> read_bool(const json& v, const JsonPath& path);
    std::optional<Vector3> read_vector(const json& v, const JsonPath& path);
    /// [x, y]; a component may also be "Infinity" or "-Infinity".
    std::optional<Vector2> read_vector2(const json& v, const JsonPath& path);
    std::optional<Color> read_color(const json& v, const JsonPath& path);
    MaterialRef find_material(std::string_view name) const;
    std::vector<std::string_view> material_names() const;
    MeshRef find_mesh(std::string_view name) const;
    /// A material or mesh of the file, or a primitive mesh (made the first time it is named).
    AssetRef find_asset(std::string_view name);
    /// The file's materials and meshes and the primitives, for "did you mean".
    std::vector<std::string_view> asset_names() const;
    /// Reads one value of `kind` and hands it to `assign`; object names are assigned once every
    /// object exists (a none reference stands in until then).
    bool read_scalar(const json& v, const JsonPath& path, Kind kind, const EnumType* enum_type, const Assign& assign,
                     bool owner_keyword = false);

    // Component fields and action parameters (field_binding.cpp).
    Variable* bound_variable(const json& v, const JsonPath& path, const FieldInfo& f, const Owner& owner);
    void wrong_variable(const JsonPath& path, const Variable& var, const FieldInfo& f, const Owner& owner, Kind kind,
                        bool array, const EnumType* enum_type);
    /// False, with an error, when `v` is a number outside the field's declared range.
    bool check_range(const json& v, const JsonPath& path, const FieldInfo& f, const Owner& owner);
    template <class T>
    bool load_param(const json& v, const JsonPath& path, Param<T>& p, const FieldInfo& f, const Owner& owner);
    bool load_array_param(const json& v, const JsonPath& path, ArrayParam& p, const FieldInfo& f, const Owner& owner);
    bool check_event(const std::string& name, const JsonPath& path, const StateMachine& m);
    /// A button name must be declared in the settings' "buttons"; false (with an error) when not.
    bool check_button(const std::string& name, const JsonPath& path);
    /// Declared by the world or by this load's settings.
    bool button_declared(std::string_view name) const;
    bool load_event(const json& v, const JsonPath& path, EventParam& e, const Owner& owner);
    bool load_owner_param(const json& v, const JsonPath& path, OwnerParam& p, const FieldInfo& f, const Owner& owner);
    bool load_owner_object(const json& v, const JsonPath& path, OwnerParam& p, const FieldInfo& f, const Owner& owner);
    template <class T>
    bool load_plain(const json& v, const JsonPath& path, T& target, const FieldInfo& f, const Owner& owner);
    template <class E, class Load>
    bool load_list(const json& v, const JsonPath& path, std::vector<E>& list, const FieldInfo& f, Load load_one);
    bool load_field(const json& v, const JsonPath& path, const FieldInfo& f, const Owner& owner);
    /// A required field counts as not set when it reads as none after loading.
    static bool is_unset(const FieldInfo& f, bool given);
    void load_fields(const json* given, const JsonPath& path, Fields& fields, const Owner& owner);

    // Settings, materials, objects and the names that refer to them (object_loader.cpp).
    void load_settings(const json& v, const JsonPath& path);
    /// The settings that pin the clock and the locale: now, time_zone, locale, first_day, week_rule.
    void load_time_settings(const json& v, const JsonPath& path);
    void load_material(const json& v, const JsonPath& path);

    // Meshes and their data (mesh_loader.cpp).
    void load_mesh(const json& v, const JsonPath& path);
    std::vector<Vector3> read_vectors(const json& v, const JsonPath& path, std::string_view what);
    void read_indices(const json& v, const JsonPath& path, std::size_t vertex_count, std::vector<Mesh::Index>& out);
    void load_object(const json& v, const JsonPath& path, Transform* parent, int depth);
    void load_transform(const json& v, const JsonPath& path, Transform& t);
    void load_component(const json& v, const JsonPath& path, GameObject& g);
    GameObject* find_object(std::string_view name);
    void resolve_objects();
    /// Runs the components' reference checks (Component::check_references) once names are resolved.
    void check_references();

    // State machines (machine_loader.cpp).
    void load_variable(const json& v, const JsonPath& path, StateMachine& m);
    /// `state_index` and `index`: where the transition stands, for the machine warnings.
    void load_transition(const json& v, const JsonPath& path, StateMachine& m, State* from, std::size_t state_index,
                         std::size_t index);
    void load_action(const json& v, const JsonPath& path, StateMachine& m, State& state);
    void load_machine(const json& v, const JsonPath& path, GameObject& g, std::vector<std::string>& names);

    // The test settings and expectations, checked against this load's objects whether or not
    // something else in the file failed (scene_test_loader.cpp).
    friend class ExpectationReader;
    void load_scene_test(const json& doc);

    // Warnings about machines that load but cannot work as written (machine_warnings.cpp).
    void warn_machines();

    // The input script (input_script_loader.cpp).
    void load_input(const json& v, const JsonPath& path);
    /// A "set" entry: a machine variable given a value at the start of the entry's frame; the step
    /// that does it, or an empty function after an error.
    std::function<void(World&)> load_variable_set(const json& v, const JsonPath& path);
    /// A key name must be one Input::key_names() lists; false (with an error) when not.
    bool check_key(const std::string& name, const JsonPath& path);
    /// A settings' button given as {"name", "keys", "mouse_buttons"}: its name, with its mapping
    /// kept for commit(); nothing (with errors) when it cannot be read.
    std::optional<std::string> load_button_mapping(const json& v, const JsonPath& path);

    std::string file_;
    World& world_;
    const Registry& registry_;
    Diagnostics& errors_;
    /// Null when no one asked for warnings.
    Diagnostics* warnings_;
    bool truncated_ = false;
    std::vector<MaterialRef> materials_;
    /// The file's meshes and the primitives it names, in that order of first mention.
    std::vector<MeshRef> meshes_;
    std::vector<GameObject*> objects_;
    std::vector<GameObject*> roots_;
    std::unordered_map<std::string, GameObject*> by_name_;
    std::vector<PendingObject> pending_;
    /// Variables whose declaration was reported as an error, by machine: uses of them are not
    /// reported again.
    std::set<std::pair<const StateMachine*, std::string>> failed_variables_;
    /// What the machine warnings need: where each machine's parts are in the file, and which
    /// events its actions send. Kept only when warnings are asked for.
    /// Parts are kept by their index in the machine's arrays, and their paths spelled out only
    /// for a warning. A machine is loaded whole before the next one, so each record's parts are a
    /// run of the shared lists below, from the record's first entries to the next record's; one
    /// set of lists for every machine spares a file of many machines an allocation per part.
    struct MachineRecord {
        const StateMachine* machine = nullptr;
        std::size_t path_begin, path_end;               ///< in machine_paths_
        std::size_t states, events, transitions, sent;  ///< first entries in the lists below
    };
    struct MachineEdge {
        const State* from;  ///< null for a global transition
        std::string event;
        std::size_t state_index;  ///< of `from` in "states"
        std::size_t index;        ///< in the state's "transitions", or in "global_transitions"
    };
    std::vector<MachineRecord> machine_records_;
    std::string machine_paths_;
    std::vector<std::pair<const State*, std::size_t>> machine_states_;  ///< state, index in "states"
    std::vector<std::pair<std::string, std::size_t>> machine_events_;   ///< declared: name, index in "events"
    std::vector<MachineEdge> machine_edges_;
    std::vector<std::string> machine_sent_;  ///< events that the machine's actions send, with repeats
    /// The record of `m`, which is the machine being loaded; null when warnings are not kept.
    MachineRecord* record_of(const StateMachine* m);
    /// Every event that some action or component field of the file sends.
    std::set<std::string> sent_anywhere_;
    /// How many objects the scene held before this load; those after it are this load's.
    std::size_t first_object_;
    std::optional<WorldSettings> settings_;
    /// The clock and locale pins of the file, over those the world had; pinned at commit().
    std::optional<TimeSettings> time_settings_;
    std::vector<FrameCue> cues_;
    /// Buttons this load declares, declared in the world only when it succeeds.
    std::vector<std::string> buttons_;
    /// Mappings this load gives buttons, set in the world only when it succeeds.
    std::vector<std::pair<std::string, ButtonMapping>> mappings_;
    /// The declarations of the action or component being loaded, and which of its fields failed
    /// or were set: kept between them for their room.
    Fields fields_;
    std::vector<std::string_view> failed_fields_;
    std::vector<std::string_view> set_fields_;
    SceneTest test_;
};

}  // namespace korvex::scene_file
