#pragma once
// What behaviours (actions and components) reach as world(): the runtime host, with the scene,
// events between machines, the world's settings and the services behind short names. The world
// implements it; a behaviour includes this and the headers of the services it uses, never world.h.
// Input, debug lines, the render buffers and the sleep time-out are services of the table like the
// others (input.h, render/debug_lines.h, render/render_buffers.h, services/platform.h).

#include <string_view>

#include "korvex/host/math/color.h"
#include "korvex/host/math/vector3.h"
#include "korvex/host/runtime/runtime_host.h"

namespace korvex {

class ChecksummedPreferenceStore;
class Clock;
class FrameHooks;
class GameObject;
class Input;
class PhysicsQueries;
class PreferenceStore;
class Scene;
class SceneRandom;
class WebService;
struct WorldSettings;

class BehaviourHost : public RuntimeHost {
public:
    virtual Scene& scene() = 0;
    virtual const WorldSettings& settings() const = 0;
    /// What a service may ask of the frame loop (services/frame_hooks.h).
    virtual FrameHooks& frame_hooks() = 0;

    /// Every running state machine handles the event, in scene order.
    virtual void broadcast(std::string_view event) = 0;
    /// The first running machine on `object` (or the one named `machine`) handles the event;
    /// false when there is none.
    virtual bool send_event_to(GameObject& object, std::string_view event, std::string_view machine = {}) = 0;

    /// Ray casts and sphere overlaps against the scene's colliders (physics/physics_scene.h).
    virtual PhysicsQueries& physics() = 0;
    /// Adds a debug line (the DebugLines service) and writes it to the trace; it is kept for
    /// `duration` seconds of frame time (0 or less, or NaN: this frame only).
    virtual void draw_line(Vector3 origin, Vector3 vector, Color color, float duration = 0.0f) = 0;
    /// Resizes the render buffers (the RenderBuffers service) by a width and a height factor. A
    /// factor outside [RenderBuffers::kMinFactor, 1] is clamped into that range and NaN is refused
    /// (the factor stays), each with a warning line.
    virtual void resize_render_buffers(float width_factor, float height_factor) = 0;

    // Shorthands for the service table.
    Input& input() { return services().get<Input>(); }
    WebService& web() { return services().get<WebService>(); }
    PreferenceStore& preferences() { return services().get<PreferenceStore>(); }
    ChecksummedPreferenceStore& checked_preferences() { return services().get<ChecksummedPreferenceStore>(); }
    const Clock& clock() { return services().get<Clock>(); }
    /// The scene's seeded random numbers (runtime/scene_random.h).
    SceneRandom& random() { return services().get<SceneRandom>(); }

protected:
    ~BehaviourHost() = default;
};

}  // namespace korvex
