#include "korvex/device/particle_collision_pm.h"

#include "korvex/host/core/null_reference_error.h"
#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"

namespace korvex {

void ParticleCollisionPM::describe(Fields& fields) {
    fields.add("particleSystem", particleSystem,
               {.help = "the object whose ParticleSystem is read; the start hook replaces it with this object (none "
                        "without a particle system)"});
}

void ParticleCollisionPM::describe_state(Fields& fields) {
    fields.add("collisionEventsLength", buffer_length_, {.help = "collision records the buffer has room for"});
    fields.add("collisions", last_count_, {.help = "collision records the last notification fetched"});
    fields.add("stateMachine", machine_label_, {.help = "the machine that \"Hit\" goes to, as Object.Machine"});
}

void ParticleCollisionPM::make_buffer(int length) {
    // A new buffer, as a new array would be: the old records go with the old one.
    std::vector<ParticleCollisionEvent> buffer;
    // Reserving leaves the size at 0. The requested length is kept separately because a vector's
    // capacity may exceed what was asked for.
    buffer.reserve(static_cast<std::size_t>(length));
    collisionEvents = std::move(buffer);
    buffer_length_ = length;
}

void ParticleCollisionPM::on_start() {
    GameObject& self = game_object();
    // The authored reference is overwritten even when this object has no particle system; the next
    // notification then throws.
    particleSystem = self.get_component<ParticleSystem>() ? self.ref() : ObjectRef();
    make_buffer(kInitialBufferLength);
    machine_ = self.get_component<StateMachine>();
    machine_label_ = machine_ ? Text::from_utf8(machine_->label()) : Text::none();
}

void ParticleCollisionPM::on_particle_collision(GameObject& other) {
    GameObject* owner = particleSystem.get();
    ParticleSystem* system = owner ? owner->get_component<ParticleSystem>() : nullptr;
    if (!system) throw NullReferenceError("ParticleCollisionPM.particleSystem is none");

    const int safe = system->safe_collision_event_size();
    // From 16, a safe size of 40 makes a buffer for 40 records, and a later safe size of 20 leaves
    // it at 40.
    if (buffer_length_ < safe) make_buffer(safe);
    const int count = system->get_collision_events(other, collisionEvents);
    last_count_ = count;
    // Destroys wait for the end of the frame, so the body outlives whatever "Hit" sets off.
    RigidBody* body = other.get_component<RigidBody>();
    for (int i = 0; i < count; ++i) {
        // Skipping here, ahead of the machine check, means that hitting an object without a body
        // raises no error even when there is no state machine.
        if (!body) continue;
        const ParticleCollisionEvent& record = collisionEvents[static_cast<std::size_t>(i)];
        // The point is stored before the event is sent, so a machine reacting to "Hit" can read
        // it; the next record overwrites it.
        world().event_data() = record.intersection;
        // A particle velocity of (0, 0, 3) gives a force of (0, 0, 30).
        body->add_force(kForceFactor * record.velocity, ForceMode::Force);
        // This comes after the push, so without a machine the first record has already set the
        // event data and applied its force when the throw skips the rest.
        if (!machine_)
            throw NullReferenceError("ParticleCollisionPM on \"" + object_path(game_object()) +
                                     "\" had no state machine on its object to send \"Hit\" to");
        machine_->send_event(kHitEvent);
    }
}

}  // namespace korvex
