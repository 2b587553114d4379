#pragma once
// A particle system: emits point particles from its object by rate and bursts, moves them in each
// fixed step and lets them die when their lifetime ends. Its trigger module records the particles
// that enter, leave or stay in trigger colliders; its collision module records where particles hit
// solid colliders and lets them die or bounce. The components on the system's object hear of both
// (on_particle_trigger, on_particle_collision) and fetch the records into buffers of their own:
//
//     void on_particle_trigger() override {
//         int n = ps->get_trigger_particles(ParticleTriggerEventType::Enter, enter_);  // refilled in place
//         for (int i = 0; i < n; ++i) hit_ = true;
//     }
//     void on_particle_collision(GameObject& other) override {
//         int n = ps->get_collision_events(other, events_);
//         for (int i = 0; i < n; ++i) push(other, events_[i].intersection, events_[i].velocity);
//     }
//
// Systems step in the fixed-step pass, after the physics step and before the fixed-step hooks
// (particles/particle_scene.h), so they see the colliders where the physics step left them. The
// records of a step stay readable until the system's next step. Everything runs on one seeded
// generator per system: the same scene gives the same particles on every run. Buffers are
// reserved for maxParticles (and room to spare) when the system goes live (the record buffers only
// for the modules that are on) and refilled in place, so a step allocates nothing in steady state. See
// docs/particles.md.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "korvex/host/math/vector3.h"
#include "korvex/host/particles/particle_random.h"
#include "korvex/host/particles/particle_shape.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/services/collider_ref.h"
#include "korvex/host/services/physics_queries.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class ParticleScene;

/// One live particle, in world space.
struct Particle {
    Vector3 position;
    /// World units per second.
    Vector3 velocity;
    /// Seconds left; the particle dies in the step that takes it to 0 or below.
    float remaining_lifetime = 0.0f;
    /// The lifetime it was born with, in seconds.
    float start_lifetime = 0.0f;
    /// A per-particle random number drawn at birth (for hosts that vary colour or size by it).
    std::uint32_t random_seed = 0;
};

/// Which particles of the last step get_trigger_particles gives, relative to the trigger
/// colliders taken together as one volume.
enum class ParticleTriggerEventType {
    /// Outside at the start of the step, inside at its end or passed through during it.
    Enter,
    /// Inside at the start of the step, outside at its end (or passed through during it).
    Exit,
    /// Inside at the start and at the end of the step.
    Inside,
    /// Outside at the start and at the end, without passing through.
    Outside,
};

/// Where a particle hit a solid collider in the last step.
struct ParticleCollisionEvent {
    /// World position of the hit.
    Vector3 intersection;
    /// Unit surface normal at the hit, facing the particle.
    Vector3 normal;
    /// The particle's velocity when it hit (before it bounced or died).
    Vector3 velocity;
    /// The object of the collider hit; none once it is destroyed.
    ObjectRef other;
    /// The collider hit.
    ColliderRef collider;
};

/// What a particle does when it hits a solid collider.
enum class ParticleCollisionResponse { Kill, Bounce };

class ParticleSystem final : public Component {
public:
    static constexpr std::string_view kClassName = "ParticleSystem";
    /// The largest maxParticles a scene may author.
    static constexpr int kMaxParticlesLimit = 100'000;
    /// The shortest cycle a scene may author, in seconds: shorter cycles are lost in the step's
    /// rounding allowance and would never end.
    static constexpr double kMinDuration = 0.001;
    /// How many particles the dump lists (the first ones, in birth order).
    static constexpr int kDumpedParticles = 16;
    /// Gravity that gravityModifier scales, in world units per second squared.
    static constexpr float kGravity = -9.81f;

    ParticleSystem();
    ~ParticleSystem() override;

    // The system steps through the particle scene, not through the component passes.
    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    void describe_state(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;

    void on_enabled() override;
    void on_disabled() override;
    void on_start() override;

    /// Starts emitting; a stopped system starts its cycle (and its bursts) from time 0.
    void play();
    /// Stops emitting; live particles go on until their lifetime ends.
    void stop();
    /// Removes every live particle (emission goes on if playing).
    void clear();
    /// Emitting, or (a system that does not loop) its particles are still alive after the
    /// duration ended.
    bool is_playing() const { return playing_; }
    /// Emits `count` particles at once, playing or not, as far as maxParticles allows.
    void emit(int count);
    int particle_count() const { return static_cast<int>(particles_.size() - head_); }
    /// The live particles, in birth order; valid until the system's next step or change.
    std::span<const Particle> particles() const { return {particles_.data() + head_, particles_.size() - head_}; }
    /// Seconds into the current cycle since play().
    float time() const { return static_cast<float>(time_); }

    /// Refills `out` with the particles of the last step of the given kind (its size becomes the
    /// count; its capacity only grows, so a buffer that was large enough is not reallocated) and
    /// returns the count. Empty while the trigger module is off.
    int get_trigger_particles(ParticleTriggerEventType type, std::vector<Particle>& out) const;
    /// A buffer of this many events is enough for get_collision_events with any object in the
    /// last step: the most records any one object had (0 when none).
    int safe_collision_event_size() const { return safe_collision_size_; }
    /// Refills `out` with the last step's collision records against `other` (its colliders),
    /// in particle order, and returns the count (the size of `out`; its capacity only grows).
    int get_collision_events(GameObject& other, std::vector<ParticleCollisionEvent>& out) const;
    /// Every collision record of the last step, grouped by object in the order each object was
    /// first hit, in particle order within an object.
    const std::vector<ParticleCollisionEvent>& collision_events() const { return collisions_; }

    // Authored values, also settable from code (the same checks as a scene file: setters throw
    // std::invalid_argument for values check_fields refuses).
    float rate() const { return rate_; }
    void set_rate(float per_second);
    float start_lifetime() const { return start_lifetime_; }
    void set_start_lifetime(float seconds);
    float start_speed() const { return start_speed_; }
    void set_start_speed(float speed);
    Vector3 direction() const { return direction_; }
    void set_direction(Vector3 direction, bool world_space);
    float spread_angle() const { return spread_angle_; }
    void set_spread_angle(float degrees);
    int max_particles() const { return max_particles_; }
    void set_max_particles(int count);
    void set_gravity_modifier(float modifier);
    /// Replaces the bursts: count particles at each time of the cycle.
    void set_bursts(std::vector<float> times, std::vector<int> counts);
    void set_duration(float seconds, bool looping);
    void set_play_on_start(bool play) { play_on_start_ = play; }
    /// Reseeds the generator; the next particles follow from this seed.
    void set_seed(int seed);
    static const EnumType& collision_response_type();
    /// The trigger module: on, on the layers of `layer_mask` (bit n selects layer n).
    void set_trigger_module(bool enabled, std::int32_t layer_mask = -1);
    /// The collision module: on, on the layers of `layer_mask`, with the response to a hit.
    void set_collision_module(bool enabled, std::int32_t layer_mask = -1,
                              ParticleCollisionResponse response = ParticleCollisionResponse::Kill, float dampen = 0.0f);

    /// One fixed step of `dt` seconds: emission, ageing, motion, collisions and triggers, with
    /// the colliders gathered from `physics` once. Called by the particle scene; the
    /// notifications follow with notify().
    void simulate(float dt, PhysicsQueries* physics);
    /// Calls on_particle_trigger and on_particle_collision on the object's components for the
    /// records of the last simulate().
    void notify();

    /// The trigger or the collision module is on, so a step asks the physics queries.
    bool needs_physics() const { return trigger_module_ || collision_module_; }

private:
    /// A gathered collider prepared for the step's tests.
    struct Probe {
        ParticleShape shape;
        ColliderRef collider;
    };
    /// Newborn particles have not been tested against the triggers yet.
    static constexpr std::uint8_t kInsideUnknown = 2;
    /// A particle that is in none of the last step's trigger records (born after it).
    static constexpr std::uint8_t kNoRecord = 0;

    /// The emission cone of one spawn: the axis and two unit vectors across it.
    struct Cone {
        Vector3 axis, u, v;
        float one_minus_cos_spread;
    };

    void reserve_buffers();
    void spawn(int count);
    Cone emit_cone() const;
    Vector3 emit_direction(const Cone& cone);
    bool inside_trigger(Vector3 p) const;
    bool passes_trigger(Vector3 a, Vector3 b) const;
    void gather(PhysicsQueries& physics, Vector3 lo, Vector3 hi);
    bool collide(Particle& p, Vector3 start);
    void drop_front();
    void keep_records();
    void group_collisions();
    void clear_records();

    // Authored.
    bool play_on_start_ = true;
    bool looping_ = true;
    float duration_ = 5.0f;
    float rate_ = 10.0f;
    std::vector<float> burst_times_;
    std::vector<int> burst_counts_;
    float start_lifetime_ = 5.0f;
    float start_speed_ = 5.0f;
    Vector3 direction_{0, 0, 1};
    bool world_direction_ = false;
    float spread_angle_ = 25.0f;
    int max_particles_ = 1000;
    float gravity_modifier_ = 0.0f;
    int seed_ = 1;
    bool trigger_module_ = false;
    std::vector<int> trigger_layers_;
    bool collision_module_ = false;
    std::vector<int> collision_layers_;
    ParticleCollisionResponse collision_response_ = ParticleCollisionResponse::Kill;
    float dampen_ = 0.0f;

    // Run state.
    ParticleScene* scene_ = nullptr;  // while joined
    ParticleRandom random_;
    bool seeded_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    // Times add up in double, so that a long lifetime or cycle ends in the step it should.
    double time_ = 0.0;
    double emit_accumulator_ = 0.0;
    // The live particles are [head_, size) of particles_ and of the arrays beside it: the dead are
    // mostly the oldest, at the front, so a step drops them by moving head_ instead of moving every
    // particle down. Births append; the front is dropped when the slots are full.
    std::vector<Particle> particles_;
    std::size_t head_ = 0;
    /// Slots of particles_ and the arrays beside it: maxParticles and half as many again.
    std::size_t slots_ = 0;
    /// Per particle: inside the trigger volume at the end of the last step (or kInsideUnknown).
    std::vector<std::uint8_t> inside_;
    /// Per particle: seconds lived.
    std::vector<double> ages_;
    /// Per particle: the last step's trigger records it is in, bit n for ParticleTriggerEventType n
    /// (Enter and Exit both for a particle that passed through), or kNoRecord.
    std::vector<std::uint8_t> kinds_;
    std::vector<ColliderShape> shapes_;  // gathered once per step
    std::vector<Probe> triggers_, solids_;
    /// The last step's trigger records by kind: counted in trigger_counts_ and read from the live
    /// particles by their kinds_, until clear() or a smaller maxParticles would lose them; then
    /// copied into trigger_records_ (records_kept_).
    int trigger_counts_[4] = {0, 0, 0, 0};
    bool records_kept_ = false;
    std::vector<Particle> trigger_records_[4];
    std::vector<ParticleCollisionEvent> collisions_, collision_scratch_;
    struct Other {
        GameObject* object;
        std::uint32_t first;
        std::uint32_t count;
    };
    std::vector<Other> others_;
    std::vector<std::uint32_t> collision_other_;  // per scratch record: its index in others_
    int safe_collision_size_ = 0;

    // Dump snapshot, filled by describe_state.
    int dump_count_ = 0;
    float dump_time_ = 0.0f;
    int dump_enter_ = 0, dump_exit_ = 0, dump_inside_ = 0, dump_collisions_ = 0;
    std::vector<Vector3> dump_positions_, dump_velocities_;
    std::vector<float> dump_lifetimes_;
};

}  // namespace korvex
