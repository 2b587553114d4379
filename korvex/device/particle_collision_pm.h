#pragma once
// Turns collisions of its object's particle system with physical bodies into pushes and events.
// Before its first frame it takes the particle system and the state machine of its own object (an
// authored `particleSystem` is replaced) and makes a buffer for 16 collision records. When the
// particles hit another object, it grows the buffer to the system's safe size when shorter, fetches
// the records against that object and, when the object has a rigid body, for each record in order:
// puts the point of intersection in the shared event data, applies a continuous force of
// 10 × the particle's velocity to the body, and sends "Hit" to its own machine. Against an object
// without a rigid body nothing happens.
//
// The references are not checked before use: a notification with no particle system, or a record
// to send with no state machine on the object, fails the hook with a NullReferenceError at that
// point (what the records before it did stands), which the engine logs as unhandled.

#include <span>
#include <string_view>
#include <vector>

#include "korvex/host/core/text.h"
#include "korvex/host/particles/particle_system.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class StateMachine;

class ParticleCollisionPM final : public Component {
public:
    static constexpr std::string_view kClassName = "ParticleCollisionPM";
    static constexpr std::string_view kHitEvent = "Hit";
    /// Records the buffer holds before the first notification.
    static constexpr int kInitialBufferLength = 16;
    /// The force on a body is this times the particle's velocity.
    static constexpr float kForceFactor = 10.0f;

    // Only the start hook and the particle notification.
    unsigned passes() const override { return 0; }
    std::span<const std::string_view> sent_events() const override { return {&kHitEvent, 1}; }
    void describe(Fields& fields) override;
    /// The buffer's length, the records of the last notification and the cached state machine.
    void describe_state(Fields& fields) override;
    void on_start() override;
    void on_particle_collision(GameObject& other) override;

    /// The object whose ParticleSystem is read: this one when it carries a particle system, none
    /// otherwise, from the start hook on.
    ObjectRef particleSystem;
    /// The records of one notification: its size is the last fetch's count, its capacity the
    /// buffer's length (buffer_length()), which only grows.
    std::vector<ParticleCollisionEvent> collisionEvents;

    /// Records the buffer has room for: 0 before the start hook, then 16 or the largest safe size
    /// seen since.
    int buffer_length() const { return buffer_length_; }
    /// The state machine that "Hit" goes to; nullptr before the start hook or when the object had
    /// none then.
    StateMachine* state_machine() const { return machine_; }

private:
    void make_buffer(int length);

    StateMachine* machine_ = nullptr;
    int buffer_length_ = 0;
    /// Records the last notification fetched.
    int last_count_ = 0;
    /// For the dump: the cached machine as "Object.Machine", none when there is none.
    Text machine_label_;
};

}  // namespace korvex
