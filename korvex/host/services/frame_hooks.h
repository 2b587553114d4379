#pragma once
// What a service may ask of the frame loop, without reaching the rest of the world: a poll once per
// frame, a physics step before each fixed-step pass, a step after it (particles), and the frame
// time step. The world implements
// it; services take it by reference, so that they need not include world.h.

namespace korvex {

/// Polled once per frame on the main thread, after the late hooks (web requests, device services).
class FramePoller {
public:
    virtual ~FramePoller() = default;
    virtual void poll() = 0;
};

/// A step of the physics world, run before each fixed-step pass.
class PhysicsStepper {
public:
    virtual ~PhysicsStepper() = default;
    virtual void step(float dt) = 0;
};

/// A step run in each fixed step after the physics step and before the fixed-step hooks, so that it
/// sees the colliders where the physics step left them (particle systems).
class FixedStepper {
public:
    virtual ~FixedStepper() = default;
    virtual void fixed_step(float dt) = 0;
};

class FrameHooks {
public:
    /// `poller` is polled each frame from the next poller pass on, until it is removed; it must be
    /// removed before it is destroyed. Adding or removing during a poll is safe.
    virtual void add_poller(FramePoller* poller) = 0;
    virtual void remove_poller(FramePoller* poller) = 0;
    /// The one physics stepper, or none (nullptr).
    virtual void set_physics(PhysicsStepper* physics) = 0;
    /// `stepper` runs in each fixed step after the physics step, in the order added, until it is
    /// removed; it must be removed before it is destroyed.
    virtual void add_fixed_stepper(FixedStepper* stepper) = 0;
    virtual void remove_fixed_stepper(FixedStepper* stepper) = 0;
    /// Frame time step in seconds.
    virtual float delta_time() const = 0;

protected:
    ~FrameHooks() = default;
};

}  // namespace korvex
