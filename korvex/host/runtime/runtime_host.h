#pragma once
// What the state-machine runtime asks of the engine beyond what the scene needs: the frame number,
// the log and the action log, the shared event data (a vector and an object) and the registry. The world
// implements it; machines and actions reach it through StateMachine::runtime(), never through
// world.h.

#include <cstdint>

#include "korvex/host/core/log.h"
#include "korvex/host/core/trace.h"
#include "korvex/host/math/vector3.h"
#include "korvex/host/scene/scene_host.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class ActionLog;
class Component;
class Registry;

class RuntimeHost : public SceneHost {
public:
    /// Frames completed so far; the frame being run during a step.
    virtual std::uint64_t frame() const = 0;
    virtual Log& log() = 0;
    virtual ActionLog& action_log() = 0;
    virtual const Registry& registry() const = 0;
    /// The shared event data slot; a receiving machine copies it when it handles its next event.
    virtual Vector3& event_data() = 0;
    /// The object slot of the shared event data (the other object of a contact event), copied
    /// with the vector; none unless a sender set it.
    virtual ObjectRef& event_object() = 0;

protected:
    ~RuntimeHost() = default;
};

/// The runtime host of the scene that `component` lives in. Throws std::logic_error when that
/// scene's host does not run state machines.
RuntimeHost& runtime_host(const Component& component);

}  // namespace korvex
