#pragma once
// Base of everything the engine attaches to a scene object and calls each frame.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/core/routine.h"
#include "korvex/host/values/fields.h"

namespace korvex {

class GameObject;
class Methods;
class Transform;
class SceneHost;
class BehaviourHost;

/// The frame passes whose hooks the world calls; a component outside a pass is not visited in it.
enum FramePass : unsigned {
    kFixedStepPass = 1u << 0,
    kUpdatePass = 1u << 1,
    kLatePass = 1u << 2,
    kInterfacePass = 1u << 3,
    kAllPasses = kFixedStepPass | kUpdatePass | kLatePass | kInterfacePass,
    /// Animation players' own pass (after the routines, before the late hooks); not in kAllPasses,
    /// so that other components are not visited in it.
    kAnimationPass = 1u << 4,
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const;
    /// The world as behaviours see it (runtime/behaviour_host.h): the runtime host with the scene,
    /// events, settings and services.
    BehaviourHost& world() const;
    /// The engine running this component's scene, and through it the world's services, for
    /// components that need no more than the scene's host.
    SceneHost& host() const;
    /// The registered class name (as scene files spell it).
    std::string_view class_name() const { return class_name_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool is_active_and_enabled() const;

    /// Registered classes that must be on the same object for this one to work. Adding this
    /// component with GameObject::add_component first adds each of them that the object lacks; a
    /// scene file's object gets the missing ones after its listed components.
    virtual std::span<const std::string_view> required_components() const { return {}; }

    /// Events this class sends by a fixed name rather than from an event field ("Hit", say), so
    /// that a scene file's warnings count them as events that can arrive, and the catalog lists
    /// them.
    virtual std::span<const std::string_view> sent_events() const { return {}; }

    /// Virtual buttons this class reads by a fixed name rather than from a field ("Fire1", say), so
    /// that a scene file that lists it must declare them in its settings' "buttons", and the
    /// catalog lists them.
    virtual std::span<const std::string_view> read_buttons() const { return {}; }

    /// The passes this component takes part in (FramePass bits); all by default. Start hooks and
    /// notifications reach every live component whatever this says.
    virtual unsigned passes() const { return kAllPasses; }

    /// Declares the authored fields (public fields and stored private ones).
    virtual void describe(Fields&) {}
    /// Declares run state beyond the authored fields (a body's sleeping flag, say) for inspection:
    /// the dump shows it; nothing loads or copies it.
    virtual void describe_state(Fields&) {}

    /// Publishes the methods that callers may reach by name (scene/methods.h): state machines'
    /// CallMethod, animation clip events. None by default.
    virtual void describe_methods(Methods&) {}

    /// An authored value that cannot work: the field's declared name (empty: the component as a
    /// whole) and what is wrong with it.
    struct FieldProblem {
        std::string_view field;
        std::string message;
    };
    /// Checks the authored fields once a scene file has set them and the component is on its
    /// object (sizes, ranges, placements); the loader reports each problem at the field's path.
    virtual void check_fields(std::vector<FieldProblem>& /*problems*/) const {}
    /// Checks what the fields say about other objects and components (an object that must carry
    /// some component, a method that the object's components must publish), once every object of
    /// the scene file and its components exist and the names are resolved. Run for components
    /// with an object field, or whose uses_references() says so.
    virtual void check_references(std::vector<FieldProblem>& /*problems*/) const {}
    /// Whether check_references has work even though no declared field names an object (a clip
    /// event's method that the object's components must publish, say).
    virtual bool uses_references() const { return false; }

    /// Starts a time-sliced routine owned by this component; it ends when the object is
    /// deactivated or destroyed. Its first step runs at once.
    RoutineId start_routine(Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    // Engine hooks. Exceptions thrown from a hook are caught by the engine and logged as unhandled.
    /// Once, when the object is first active (after every object of a loading scene exists).
    virtual void on_created() {}
    virtual void on_enabled() {}
    virtual void on_disabled() {}
    /// Once, before the component's first per-frame hook.
    virtual void on_start() {}
    virtual void on_update() {}
    /// The animation pass, for components whose passes() include kAnimationPass.
    virtual void on_animate() {}
    virtual void on_late_update() {}
    virtual void on_fixed_update() {}
    /// The immediate-mode interface pass; the headless host runs it after the late hooks.
    virtual void on_gui() {}
    virtual void on_destroyed() {}
    virtual void on_application_pause(bool /*paused*/) {}
    virtual void on_application_focus(bool /*focused*/) {}
    virtual void on_application_quit() {}
    virtual void on_particle_trigger() {}
    virtual void on_particle_collision(GameObject& /*other*/) {}

    /// Copies this component onto `target`. The default creates the same registered class and
    /// copies the declared fields; components with state beyond their fields override it.
    virtual Component& clone_onto(GameObject& target) const;

protected:
    /// Tells the world that passes() now gives another answer.
    void passes_changed();

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneAccess;
    GameObject* owner_ = nullptr;
    std::string_view class_name_;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    /// The enabled hook ran and the disabled hook has not run since.
    bool live_ = false;
};

/// Copies declared values from one field list to another of the same class. `map_variable`
/// rebinds bound parameters (nullptr keeps the source's variable).
using VariableMap = Variable* (*)(const void* context, const Variable* source);
void copy_fields(const Fields& from, const Fields& to, VariableMap map_variable = nullptr, const void* context = nullptr);

}  // namespace korvex
