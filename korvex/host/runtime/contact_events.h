#pragma once
// The events the physics scene sends to the machines of two objects whose colliders start or stop
// touching, and the record of the last one a machine received. Like FINISHED, a machine may have
// transitions on them without declaring them.

#include <array>
#include <string_view>

#include "korvex/host/math/vector3.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

inline constexpr std::string_view kCollisionEnterEvent = "COLLISION ENTER";
inline constexpr std::string_view kCollisionExitEvent = "COLLISION EXIT";
inline constexpr std::string_view kTriggerEnterEvent = "TRIGGER ENTER";
inline constexpr std::string_view kTriggerExitEvent = "TRIGGER EXIT";

/// The four contact events, in the order above.
inline constexpr std::array<std::string_view, 4> kContactEvents = {kCollisionEnterEvent, kCollisionExitEvent,
                                                                   kTriggerEnterEvent, kTriggerExitEvent};

/// FINISHED or one of the contact events: sent by the runtime itself, usable undeclared.
bool is_runtime_event(std::string_view event);

/// One contact event as a machine received it.
struct Contact {
    /// One of kContactEvents; empty: no contact received yet.
    std::string_view event;
    /// The object touched; reads as none once it is destroyed.
    ObjectRef other;
    /// The deepest point of contact in world space, midway between the two surfaces. An exit gives
    /// the point and normal of the last step the two touched.
    Vector3 point;
    /// Unit normal at that point, pointing from the other object towards the receiver's.
    Vector3 normal;

    bool received() const { return !event.empty(); }
    bool trigger() const { return event == kTriggerEnterEvent || event == kTriggerExitEvent; }
    bool enter() const { return event == kCollisionEnterEvent || event == kTriggerEnterEvent; }
};

}  // namespace korvex
