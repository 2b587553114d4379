#include "korvex/host/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <stdexcept>
#include <string>

#include "korvex/host/math/quaternion.h"
#include "korvex/host/particles/particle_scene.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene_access.h"
#include "korvex/host/scene/scene_host.h"
#include "korvex/host/scene/transform.h"
#include "korvex/host/services/memory_budget.h"
#include "korvex/host/values/value.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvex {

namespace {

/// A lifetime, burst or cycle end within this of a step's end counts as reached, so that 0.1 s of
/// lifetime is five steps of 0.02 s and not six: the step itself is a float (0.02 is stored as
/// 0.0199999996), so the allowance grows with the time it is measured against.
double allowance(double seconds) { return 1e-6 * (1.0 + seconds); }
/// A bounced particle leaves the surface by this much, so that its next step starts outside.
constexpr float kSurfaceOffset = 1e-4f;

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(float f) { return std::isfinite(f); }

// Trims the fixed six decimals for messages: 0.500000 becomes 0.5 and 2.000000 becomes 2. A
// magnitude below the sixth decimal prints as 0.
std::string number(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// An empty list stands for every layer, hence -1 with all bits set.
std::int32_t mask_of(const std::vector<int>& layers) {
    if (layers.empty()) return -1;
    std::uint32_t mask = 0;
    // Masking keeps the shift within 0 to 31, since shifting a 32-bit value by 32 or more is
    // undefined.
    for (int layer : layers) mask |= 1u << (static_cast<unsigned>(layer) & 31u);
    return static_cast<std::int32_t>(mask);
}

std::vector<int> layers_of(std::int32_t mask) {
    std::vector<int> layers;
    // All bits set maps to the empty list, the form in which the fields say every layer. Other
    // masks list their bits: 5 gives layers 0 and 2.
    if (mask == -1) return layers;
    for (int i = 0; i < 32; ++i)
        if (static_cast<std::uint32_t>(mask) >> i & 1u) layers.push_back(i);
    return layers;
}

void expand(Vector3& lo, Vector3& hi, Vector3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

// The per-particle loops move a particle's three coordinates at once: in an SSE register where
// there is one, whose fourth lane holds the float after the vector (it is carried along and never
// looked at), else one by one. min_of and max_of are std::min and std::max lane by lane, NaN
// included (b < a ? b : a, and a < b ? b : a), so the results are those of the scalar code.
static_assert(offsetof(Particle, velocity) == offsetof(Particle, position) + sizeof(Vector3) &&
                  offsetof(Particle, remaining_lifetime) == offsetof(Particle, velocity) + sizeof(Vector3),
              "a particle's position, velocity and lifetime follow each other");
#if defined(__SSE2__)
struct Lanes {
    __m128 v;
};
/// Reads the float after `at` too.
inline Lanes load(const Vector3& at) { return {_mm_loadu_ps(&at.x)}; }
/// Writes the float after `at` too: with the fourth lane of a load of `at`, or before that float is written.
inline void store(Vector3& at, Lanes l) { _mm_storeu_ps(&at.x, l.v); }
inline Lanes lanes(Vector3 v) { return {_mm_setr_ps(v.x, v.y, v.z, 0.0f)}; }
inline Lanes lanes(float f) { return {_mm_set1_ps(f)}; }
inline Lanes operator+(Lanes a, Lanes b) { return {_mm_add_ps(a.v, b.v)}; }
inline Lanes operator*(Lanes a, Lanes b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Lanes min_of(Lanes a, Lanes b) { return {_mm_min_ps(b.v, a.v)}; }
inline Lanes max_of(Lanes a, Lanes b) { return {_mm_max_ps(b.v, a.v)}; }
/// Whether the box from `a_min` to `a_max` lies beyond the box from `floor` to `limit` on an axis.
inline bool any_outside(Lanes a_min, Lanes a_max, Lanes floor, Lanes limit) {
    return (_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(a_min.v, limit.v), _mm_cmplt_ps(a_max.v, floor.v))) & 7) != 0;
}
inline Vector3 vector(Lanes l) {
    alignas(16) float f[4];
    _mm_store_ps(f, l.v);
    return {f[0], f[1], f[2]};
}
#else
struct Lanes {
    Vector3 v;
};
inline Lanes load(const Vector3& at) { return {at}; }
inline void store(Vector3& at, Lanes l) { at = l.v; }
inline Lanes lanes(Vector3 v) { return {v}; }
inline Lanes lanes(float f) { return {{f, f, f}}; }
inline Lanes operator+(Lanes a, Lanes b) { return {a.v + b.v}; }
inline Lanes operator*(Lanes a, Lanes b) { return {{a.v.x * b.v.x, a.v.y * b.v.y, a.v.z * b.v.z}}; }
inline Lanes min_of(Lanes a, Lanes b) { return {{std::min(a.v.x, b.v.x), std::min(a.v.y, b.v.y), std::min(a.v.z, b.v.z)}}; }
inline Lanes max_of(Lanes a, Lanes b) { return {{std::max(a.v.x, b.v.x), std::max(a.v.y, b.v.y), std::max(a.v.z, b.v.z)}}; }
inline bool any_outside(Lanes a_min, Lanes a_max, Lanes floor, Lanes limit) {
    return (a_min.v.x > limit.v.x) | (a_max.v.x < floor.v.x) | (a_min.v.y > limit.v.y) | (a_max.v.y < floor.v.y) |
           (a_min.v.z > limit.v.z) | (a_max.v.z < floor.v.z);
}
inline Vector3 vector(Lanes l) { return l.v; }
#endif

/// Fills `out` from `from` in place: its size becomes from's, its capacity only grows.
template <class T>
int refill(const std::vector<T>& from, std::size_t first, std::size_t count, std::vector<T>& out) {
    out.resize(count);
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(first), count, out.begin());
    return static_cast<int>(count);
}

}  // namespace

const EnumType& ParticleSystem::collision_response_type() {
    static const EnumType t{"ParticleSystem.CollisionResponse", {{"Kill", 0}, {"Bounce", 1}}};
    return t;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    // The scene keeps plain pointers to its systems, so one that is still joined must leave before
    // its memory goes.
    if (scene_) scene_->leave(*this);
}

void ParticleSystem::describe(Fields& fields) {
    fields.add("playOnStart", play_on_start_, {.help = "starts playing before the first frame"});
    fields.add("looping", looping_, {.help = "the cycle starts again after `duration`; otherwise emission ends then"});
    fields.add("duration", duration_,
               {.help = "length of one cycle in seconds, 0.001 or more; bursts repeat each cycle", .min = kMinDuration});
    fields.add("rate", rate_, {.help = "particles emitted per second while playing, 0 or more", .min = 0.0});
    fields.add("burstTimes", burst_times_,
               {.help = "seconds into the cycle at which the bursts of `burstCounts` are emitted", .min = 0.0});
    fields.add("burstCounts", burst_counts_, {.help = "particles of each burst, one per entry of `burstTimes`", .min = 0.0});
    fields.add("startLifetime", start_lifetime_, {.help = "seconds each particle lives, above 0"});
    fields.add("startSpeed", start_speed_, {.help = "speed at birth along the emission direction, world units per second"});
    fields.add("direction", direction_,
               {.help = "emission direction (not zero); local to the object unless `worldDirection`"});
    fields.add("worldDirection", world_direction_, {.help = "`direction` is in world space, not turned with the object"});
    fields.add("spreadAngle", spread_angle_,
               {.help = "half-angle in degrees of the cone of directions about `direction`", .min = 0.0, .max = 180.0});
    fields.add("maxParticles", max_particles_,
               {.help = "most particles alive at once; emission beyond it is dropped",
                .min = 1.0,
                .max = static_cast<double>(kMaxParticlesLimit)});
    fields.add("gravityModifier", gravity_modifier_, {.help = "multiplies a gravity of 9.81 downwards (0: none)"});
    fields.add("seed", seed_, {.help = "seed of the system's random generator; the same seed gives the same particles"});
    fields.add("triggers", trigger_module_,
               {.help = "records particles entering, leaving and staying in trigger colliders of `triggerLayers`"});
    fields.add("triggerLayers", trigger_layers_,
               {.help = "layers (0-31) whose trigger colliders count; empty: every layer", .min = 0.0, .max = 31.0});
    fields.add("collisions", collision_module_, {.help = "records particles hitting solid colliders of `collisionLayers`"});
    fields.add("collisionLayers", collision_layers_,
               {.help = "layers (0-31) whose solid colliders count; empty: every layer", .min = 0.0, .max = 31.0});
    fields.add("collisionResponse", collision_response_, collision_response_type(),
               {.help = "what a particle does when it hits: Kill (dies) or Bounce"});
    fields.add("dampen", dampen_,
               {.help = "fraction of its speed a bouncing particle loses, 0 to 1", .min = 0.0, .max = 1.0});
}

void ParticleSystem::describe_state(Fields& fields) {
    dump_count_ = particle_count();
    dump_enter_ = trigger_counts_[0];
    dump_exit_ = trigger_counts_[1];
    dump_inside_ = trigger_counts_[2];
    dump_collisions_ = static_cast<int>(collisions_.size());
    const std::span<const Particle> live = particles();
    const std::size_t shown = std::min<std::size_t>(live.size(), kDumpedParticles);
    dump_positions_.resize(shown);
    dump_velocities_.resize(shown);
    dump_lifetimes_.resize(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        dump_positions_[i] = live[i].position;
        dump_velocities_[i] = live[i].velocity;
        dump_lifetimes_[i] = live[i].remaining_lifetime;
    }
    fields.add("playing", playing_, {.help = "emitting, or a finished cycle's particles still alive"});
    dump_time_ = static_cast<float>(time_);
    fields.add("time", dump_time_, {.help = "seconds into the current cycle"});
    fields.add("particleCount", dump_count_, {.help = "live particles"});
    fields.add("positions", dump_positions_, {.help = "positions of the first 16 live particles, in birth order"});
    fields.add("velocities", dump_velocities_, {.help = "their velocities"});
    fields.add("lifetimes", dump_lifetimes_, {.help = "their remaining lifetimes in seconds"});
    fields.add("triggerEnter", dump_enter_, {.help = "particles that entered a trigger in the last fixed step"});
    fields.add("triggerExit", dump_exit_, {.help = "particles that left a trigger in the last fixed step"});
    fields.add("triggerInside", dump_inside_, {.help = "particles that stayed inside in the last fixed step"});
    fields.add("collisionCount", dump_collisions_, {.help = "collision records of the last fixed step"});
}

void ParticleSystem::check_fields(std::vector<FieldProblem>& problems) const {
    // Ranges with both ends given (rate, spreadAngle, maxParticles, layers, dampen) are declared
    // with their fields and checked by the loader; these are the rest.
    if (!finite(duration_))
        problems.push_back({"duration", "expected a finite duration in seconds, got " + number(duration_)});
    if (!(start_lifetime_ > 0.0f) || !finite(start_lifetime_))
        problems.push_back({"startLifetime", "expected a lifetime above 0 seconds, got " + number(start_lifetime_)});
    if (!finite(direction_) || direction_.sqr_magnitude() == 0.0f)
        problems.push_back({"direction", "expected a finite direction that is not zero"});
    if (burst_times_.size() != burst_counts_.size())
        problems.push_back({"burstCounts", "expected one count per entry of burstTimes (" +
                                               std::to_string(burst_times_.size()) + "), got " +
                                               std::to_string(burst_counts_.size())});
}

// Setters: the same checks as a scene file.

namespace {
// Setters call this before they assign anything, so a rejected value leaves the system as it was.
void require(bool ok, const std::string& what) {
    if (!ok) throw std::invalid_argument("particle system: " + what);
}
}  // namespace

void ParticleSystem::set_rate(float per_second) {
    require(per_second >= 0.0f && finite(per_second), "rate must be 0 or more, got " + number(per_second));
    rate_ = per_second;
}
void ParticleSystem::set_start_lifetime(float seconds) {
    require(seconds > 0.0f && finite(seconds), "startLifetime must be above 0, got " + number(seconds));
    start_lifetime_ = seconds;
}
void ParticleSystem::set_start_speed(float speed) {
    require(finite(speed), "startSpeed must be finite");
    start_speed_ = speed;
}
void ParticleSystem::set_direction(Vector3 direction, bool world_space) {
    require(finite(direction) && direction.sqr_magnitude() > 0.0f, "direction must be finite and not zero");
    direction_ = direction;
    world_direction_ = world_space;
}
void ParticleSystem::set_spread_angle(float degrees) {
    require(degrees >= 0.0f && degrees <= 180.0f, "spreadAngle must be from 0 to 180, got " + number(degrees));
    spread_angle_ = degrees;
}
void ParticleSystem::set_max_particles(int count) {
    require(count >= 1 && count <= kMaxParticlesLimit,
            "maxParticles must be from 1 to " + std::to_string(kMaxParticlesLimit) + ", got " + std::to_string(count));
    max_particles_ = count;
    if (particle_count() > count) {
        // The first ones in birth order stay; the last step's records keep those that go too.
        keep_records();
        drop_front();
        const auto n = static_cast<std::size_t>(count);
        particles_.resize(n);
        inside_.resize(n);
        ages_.resize(n);
        kinds_.resize(n);
    }
    reserve_buffers();
}
void ParticleSystem::set_gravity_modifier(float modifier) {
    require(finite(modifier), "gravityModifier must be finite");
    gravity_modifier_ = modifier;
}
void ParticleSystem::set_bursts(std::vector<float> times, std::vector<int> counts) {
    require(times.size() == counts.size(), "bursts need one count per time");
    for (float t : times) require(t >= 0.0f && finite(t), "burst times must be 0 or more");
    for (int c : counts) require(c >= 0, "burst counts must be 0 or more");
    burst_times_ = std::move(times);
    burst_counts_ = std::move(counts);
}
void ParticleSystem::set_duration(float seconds, bool looping) {
    require(seconds >= kMinDuration && finite(seconds), "duration must be 0.001 or more, got " + number(seconds));
    duration_ = seconds;
    looping_ = looping;
}
void ParticleSystem::set_seed(int seed) {
    seed_ = seed;
    random_.reseed(static_cast<std::uint32_t>(seed));
    seeded_ = true;
}
void ParticleSystem::set_trigger_module(bool enabled, std::int32_t layer_mask) {
    trigger_module_ = enabled;
    trigger_layers_ = layers_of(layer_mask);
    reserve_buffers();
}
void ParticleSystem::set_collision_module(bool enabled, std::int32_t layer_mask, ParticleCollisionResponse response,
                                          float dampen) {
    require(dampen >= 0.0f && dampen <= 1.0f, "dampen must be from 0 to 1, got " + number(dampen));
    collision_module_ = enabled;
    collision_layers_ = layers_of(layer_mask);
    collision_response_ = response;
    dampen_ = dampen;
    reserve_buffers();
}

// Life cycle.

void ParticleSystem::reserve_buffers() {
    // Everything a step fills is sized for maxParticles here, so that steps do not allocate. The
    // growth is asked of the world's memory budget first: many large systems are refused, with a
    // message, before they take the memory.
    const auto n = static_cast<std::size_t>(max_particles_);
    // The particles' own arrays have half as many slots again, so that the front is dropped (every
    // particle moved down) once in n / 2 births rather than at every step.
    slots_ = n + n / 2 + 1;
    if (slots_ > particles_.capacity()) {
        const std::size_t per_slot = sizeof(Particle) + sizeof(double) + 2;
        std::size_t per_particle = 0;
        if (trigger_module_) per_particle += std::size(trigger_records_) * sizeof(Particle);
        if (collision_module_) per_particle += 2 * sizeof(ParticleCollisionEvent) + sizeof(std::uint32_t);
        const std::size_t grown = slots_ - particles_.capacity();
        host().services().get<MemoryBudget>().require(grown * per_slot + grown * 2 / 3 * per_particle,
                                                      "a ParticleSystem of " + std::to_string(n) + " particles");
    }
    particles_.reserve(slots_);
    inside_.reserve(slots_);
    ages_.reserve(slots_);
    kinds_.reserve(slots_);
    if (trigger_module_)
        for (auto& records : trigger_records_) records.reserve(n);
    if (collision_module_) {
        collisions_.reserve(n);
        collision_scratch_.reserve(n);
        collision_other_.reserve(n);
    }
}

void ParticleSystem::on_enabled() {
    // Seeds only once, so disabling and enabling again continues the random sequence instead of
    // repeating it.
    if (!seeded_) {
        random_.reseed(static_cast<std::uint32_t>(seed_));
        seeded_ = true;
    }
    reserve_buffers();
    // The pointer doubles as the joined flag, which keeps the system from joining twice.
    if (!scene_) {
        scene_ = &host().services().get<ParticleScene>();
        scene_->join(*this);
    }
}

void ParticleSystem::on_disabled() {
    if (!scene_) return;
    // Particles are not cleared here: they stay where they were while no scene steps them.
    scene_->leave(*this);
    scene_ = nullptr;
}

void ParticleSystem::on_start() {
    if (play_on_start_) play();
}

void ParticleSystem::play() {
    // Playing again during emission keeps the cycle position and the fraction of a particle owed;
    // after a stop or a finished cycle both start from zero. Living particles are left alone
    // either way.
    if (!emitting_) {
        time_ = 0.0;
        emit_accumulator_ = 0.0;
    }
    emitting_ = true;
    playing_ = true;
}

void ParticleSystem::stop() {
    // Only emission ends. Living particles go on ageing, moving and colliding, since the step does
    // not look at these flags for them.
    emitting_ = false;
    playing_ = false;
}

void ParticleSystem::clear() {
    keep_records();
    particles_.clear();
    inside_.clear();
    ages_.clear();
    kinds_.clear();
    head_ = 0;
}

void ParticleSystem::drop_front() {
    if (head_ == 0) return;
    const auto head = static_cast<std::ptrdiff_t>(head_);
    particles_.erase(particles_.begin(), particles_.begin() + head);
    inside_.erase(inside_.begin(), inside_.begin() + head);
    ages_.erase(ages_.begin(), ages_.begin() + head);
    kinds_.erase(kinds_.begin(), kinds_.begin() + head);
    head_ = 0;
}

void ParticleSystem::keep_records() {
    if (records_kept_) return;
    records_kept_ = true;
    for (auto& records : trigger_records_) records.clear();
    if (!(trigger_counts_[0] || trigger_counts_[1] || trigger_counts_[2] || trigger_counts_[3])) return;
    for (std::size_t i = head_; i < particles_.size(); ++i)
        for (unsigned kind = 0; kind < std::size(trigger_records_); ++kind)
            if (kinds_[i] >> kind & 1u) trigger_records_[kind].push_back(particles_[i]);
}

void ParticleSystem::emit(int count) {
    // Code may emit before the system was ever enabled, so the generator is seeded here as well.
    // Emission by hand does not depend on playing.
    if (!seeded_) {
        random_.reseed(static_cast<std::uint32_t>(seed_));
        seeded_ = true;
    }
    if (count > 0) spawn(count);
}

ParticleSystem::Cone ParticleSystem::emit_cone() const {
    Vector3 axis = world_direction_ ? direction_ : transform().rotation() * direction_;
    const float len = axis.magnitude();
    axis = len > 0.0f && std::isfinite(len) ? axis / len : Vector3{0, 0, 1};
    const float spread = spread_angle_ * (std::numbers::pi_v<float> / 180.0f);
    // Two unit vectors across the axis.
    const Vector3 helper = std::fabs(axis.y) < 0.99f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    Vector3 u = Vector3::cross(helper, axis);
    u = u / u.magnitude();
    const Vector3 v = Vector3::cross(axis, u);
    return {axis, u, v, 1.0f - std::cos(spread)};
}

Vector3 ParticleSystem::emit_direction(const Cone& cone) {
    // Uniform over the spherical cap of the cone: cos(theta) uniform in [cos(spread), 1].
    const float cos_theta = 1.0f - random_.unit() * cone.one_minus_cos_spread;
    const float sin_theta = std::sqrt(std::max(0.0f, 1.0f - cos_theta * cos_theta));
    const float phi = random_.unit() * (2.0f * std::numbers::pi_v<float>);
    return cone.axis * cos_theta + (cone.u * std::cos(phi) + cone.v * std::sin(phi)) * sin_theta;
}

void ParticleSystem::spawn(int count) {
    const auto max = static_cast<std::size_t>(max_particles_);
    const std::size_t room = max - std::min(particles_.size() - head_, max);
    const std::size_t n = std::min(room, static_cast<std::size_t>(std::max(count, 0)));
    if (n == 0) return;
    if (particles_.size() + n > slots_) drop_front();
    const Vector3 origin = transform().position();
    const Cone cone = emit_cone();
    for (std::size_t k = 0; k < n; ++k) {
        Particle p;
        p.position = origin;
        p.velocity = emit_direction(cone) * start_speed_;
        p.remaining_lifetime = start_lifetime_;
        p.start_lifetime = start_lifetime_;
        p.random_seed = random_.next();
        particles_.push_back(p);
        inside_.push_back(kInsideUnknown);
        ages_.push_back(0.0);
        kinds_.push_back(kNoRecord);
    }
}

// The step.

void ParticleSystem::clear_records() {
    for (auto& records : trigger_records_) records.clear();
    for (int& c : trigger_counts_) c = 0;
    records_kept_ = false;
    collisions_.clear();
    collision_scratch_.clear();
    collision_other_.clear();
    others_.clear();
    safe_collision_size_ = 0;
}

// Flattened: the shape tests and the record appends of the per-particle loops are inlined into them.
[[gnu::flatten]] void ParticleSystem::simulate(float dt, PhysicsQueries* physics) {
    clear_records();

    // 1. Emission: the rate's share of this step, then the bursts whose time the step reaches.
    if (emitting_) {
        const double step = dt;
        const double end = time_ + step;
        if (rate_ > 0.0f) {
            emit_accumulator_ += static_cast<double>(rate_) * step;
            const double whole = std::floor(emit_accumulator_ + 1e-6);
            emit_accumulator_ = std::max(0.0, emit_accumulator_ - whole);
            if (whole > 0.0) spawn(static_cast<int>(std::min(whole, static_cast<double>(max_particles_))));
        }
        const double duration = duration_;
        const double slack = allowance(end);
        for (std::size_t b = 0; b < burst_times_.size() && b < burst_counts_.size(); ++b) {
            const double at = burst_times_[b];
            const bool reached = at + slack >= time_ && at + slack < end && at < duration;
            // A looping cycle wraps: a burst early in the next cycle is reached by the wrapped part.
            const bool wrapped = looping_ && end + slack >= duration && at + slack < end - duration;
            if (reached || wrapped) spawn(burst_counts_[b]);
        }
        time_ = end;
        if (looping_) {
            // Wrapped in one step, however many cycles the frame spans; a remainder within the
            // allowance of a whole cycle starts the next one.
            if (time_ + allowance(time_) >= duration) {
                time_ = std::fmod(time_, duration);
                if (time_ + allowance(time_) >= duration) time_ = 0.0;
            }
        } else if (time_ + allowance(time_) >= duration) {
            time_ = duration;
            emitting_ = false;
        }
    }

    // The per-particle loops work through local pointers and counts: their byte stores could
    // otherwise alias every member, which the compiler would then read again at each particle.
    const std::size_t end = particles_.size();
    Particle* const parts = particles_.data();
    double* const ages = ages_.data();
    std::uint8_t* const inside = inside_.data();
    std::uint8_t* const kinds = kinds_.data();
    const Vector3 gravity{0.0f, kGravity * gravity_modifier_, 0.0f};

    // 2. The bounds of the paths of the particles that live through the step, to gather the
    // colliders in reach once (motion as in the pass below, without writing). Starts and ends
    // have bounds of their own, so that each min and max waits for one other only.
    triggers_.clear();
    solids_.clear();
    bool probed = false;
    Vector3 trigger_lo{INFINITY, INFINITY, INFINITY}, trigger_hi{-INFINITY, -INFINITY, -INFINITY};
    if (physics && (trigger_module_ || collision_module_)) {
        const Lanes step = lanes(dt), fall = lanes(gravity * dt);
        Lanes starts_lo = lanes(INFINITY), starts_hi = lanes(-INFINITY), ends_lo = starts_lo, ends_hi = starts_hi;
        for (std::size_t i = head_; i < end; ++i) {
            const Particle& p = parts[i];
            const double lifetime = p.start_lifetime;
            if (ages[i] + dt + allowance(lifetime) >= lifetime) continue;
            const Lanes a = load(p.position);
            const Lanes b = a + (load(p.velocity) + fall) * step;
            starts_lo = min_of(starts_lo, a);
            starts_hi = max_of(starts_hi, a);
            ends_lo = min_of(ends_lo, b);
            ends_hi = max_of(ends_hi, b);
        }
        const Vector3 start_lo = vector(starts_lo), start_hi = vector(starts_hi);
        const Vector3 end_lo = vector(ends_lo), end_hi = vector(ends_hi);
        // Neither holds a NaN (a NaN coordinate never wins a comparison), so joining them gives
        // the bounds of all the points.
        const Vector3 lo{std::min(start_lo.x, end_lo.x), std::min(start_lo.y, end_lo.y), std::min(start_lo.z, end_lo.z)};
        const Vector3 hi{std::max(start_hi.x, end_hi.x), std::max(start_hi.y, end_hi.y), std::max(start_hi.z, end_hi.z)};
        if (lo.x <= hi.x) {
            probed = true;
            gather(*physics, lo, hi);
            // The triggers' joint bounds: a particle whose path lies wholly outside them is outside
            // every trigger at both ends and passes through none, which most particles show at once.
            for (const Probe& probe : triggers_) {
                expand(trigger_lo, trigger_hi, probe.shape.lo());
                expand(trigger_lo, trigger_hi, probe.shape.hi());
            }
        }
    }
    const bool colliding = probed && collision_module_ && !solids_.empty();
    const bool triggering = probed && trigger_module_;

    // 3. One pass: ageing, motion, collisions and triggers per particle, and the dead leave while
    // the rest keep their birth order. Leading dead only move the head; a particle moves down only
    // behind a gap that a death left after a particle that lives on.
    std::size_t head = head_, kept = head_;
    bool any_kept = false;
    const Lanes step = lanes(dt), fall = lanes(gravity * dt);
    const Lanes triggers_lo = lanes(trigger_lo), triggers_hi = lanes(trigger_hi);
    int counts[4] = {0, 0, 0, 0};
    for (std::size_t i = head; i < end; ++i) {
        Particle& p = parts[i];
        const double age = ages[i] + dt;
        ages[i] = age;
        const double lifetime = p.start_lifetime;
        bool dies = age + allowance(lifetime) >= lifetime;
        if (!dies) {
            // Moved in registers and stored once (the position, then the velocity over the fourth
            // lane of the position's store, then the lifetime over the velocity's): the tests
            // below read the ends from the registers.
            const Lanes a = load(p.position);
            const Lanes velocity = load(p.velocity) + fall;
            Lanes b = a + velocity * step;
            store(p.position, b);
            store(p.velocity, velocity);
            p.remaining_lifetime = static_cast<float>(lifetime - age);
            if (colliding) {
                dies = collide(p, vector(a));
                b = load(p.position);
            }
            if (triggering && !dies) {
                const bool away = any_outside(min_of(a, b), max_of(a, b), triggers_lo, triggers_hi);
                if (inside[i] == kInsideUnknown) inside[i] = !away && inside_trigger(vector(a)) ? 1 : 0;
                const bool was = inside[i] != 0;
                const bool now = !away && inside_trigger(vector(b));
                const bool through = !away && !was && !now && passes_trigger(vector(a), vector(b));
                const bool enter = !was && (now || through), exit = (was && !now) || through;
                const bool stays = was && now, outside = !was && !now && !through;
                counts[0] += enter;
                counts[1] += exit;
                counts[2] += stays;
                counts[3] += outside;
                kinds[i] = static_cast<std::uint8_t>(enter | exit << 1 | stays << 2 | outside << 3);
                inside[i] = now ? 1 : 0;
            }
        } else {
            p.remaining_lifetime = static_cast<float>(lifetime - age);
        }
        if (dies) {
            if (!any_kept) head = kept = i + 1;
            continue;
        }
        if (kept != i) {
            parts[kept] = p;
            inside[kept] = inside[i];
            ages[kept] = ages[i];
            kinds[kept] = kinds[i];
        }
        any_kept = true;
        ++kept;
    }
    for (int k = 0; k < 4; ++k) trigger_counts_[k] = counts[k];
    head_ = any_kept ? head : 0;
    if (!any_kept) kept = 0;
    particles_.resize(kept);
    inside_.resize(kept);
    ages_.resize(kept);
    kinds_.resize(kept);
    if (!collision_scratch_.empty()) group_collisions();
    if (!emitting_ && playing_ && !looping_ && particle_count() == 0) playing_ = false;
}

void ParticleSystem::gather(PhysicsQueries& physics, Vector3 lo, Vector3 hi) {
    const std::int32_t mask =
        static_cast<std::int32_t>((trigger_module_ ? static_cast<std::uint32_t>(mask_of(trigger_layers_)) : 0u) |
                                  (collision_module_ ? static_cast<std::uint32_t>(mask_of(collision_layers_)) : 0u));
    physics.colliders_in_bounds(lo, hi, mask, shapes_);
    const auto trigger_mask = static_cast<std::uint32_t>(mask_of(trigger_layers_));
    const auto solid_mask = static_cast<std::uint32_t>(mask_of(collision_layers_));
    for (const ColliderShape& s : shapes_) {
        const GameObject* g = s.collider.game_object();
        if (!g) continue;
        const std::uint32_t bit = 1u << (static_cast<unsigned>(g->layer()) & 31u);
        if (s.trigger) {
            if (trigger_module_ && (trigger_mask & bit)) triggers_.push_back({ParticleShape(s), s.collider});
        } else if (collision_module_ && (solid_mask & bit)) {
            solids_.push_back({ParticleShape(s), s.collider});
        }
    }
}

bool ParticleSystem::collide(Particle& p, Vector3 start) {
    const Vector3 end = p.position;
    const Vector3 lo{std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)};
    const Vector3 hi{std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)};
    float best = 2.0f;
    Vector3 normal;
    const Probe* hit = nullptr;
    for (const Probe& probe : solids_) {
        if (!probe.shape.may_touch(lo, hi)) continue;
        float t;
        Vector3 n;
        if (probe.shape.first_hit(start, end, t, n) && t < best) {
            best = t;
            normal = n;
            hit = &probe;
        }
    }
    if (!hit) return false;
    ParticleCollisionEvent e;
    e.intersection = start + (end - start) * best;
    e.normal = normal;
    e.velocity = p.velocity;
    e.collider = hit->collider;
    e.other = ObjectRef(hit->collider.game_object());
    // Which object: a linear search, as a step meets only the few colliders in reach.
    GameObject* other = hit->collider.game_object();
    std::uint32_t index = 0;
    while (index < others_.size() && others_[index].object != other) ++index;
    if (index == others_.size()) others_.push_back({other, 0, 0});
    ++others_[index].count;
    collision_scratch_.push_back(e);
    collision_other_.push_back(index);
    if (collision_response_ == ParticleCollisionResponse::Kill) return true;
    // Bounce: mirror the velocity in the surface, keep (1 - dampen) of it, and spend the rest of
    // the step travelling away from the hit.
    const Vector3 v = p.velocity;
    const Vector3 mirrored = (v - normal * (2.0f * Vector3::dot(v, normal))) * (1.0f - dampen_);
    const float rest = 1.0f - best;
    p.velocity = mirrored;
    p.position = e.intersection + normal * kSurfaceOffset +
                 mirrored * (rest * (end - start).magnitude() / std::max(v.magnitude(), 1e-20f));
    return false;
}

void ParticleSystem::group_collisions() {
    // Counting sort by object, in the order objects were first hit; particle order within each.
    std::uint32_t first = 0;
    int most = 0;
    for (Other& o : others_) {
        // Each group starts where the previous one ends. The count is reset to serve as the write
        // position and is back at its total after the loop below. Hits on A, B, A give starts 0
        // and 2, and the records land in slots 0, 2 and 1.
        o.first = first;
        first += o.count;
        most = std::max(most, static_cast<int>(o.count));
        o.count = 0;
    }
    collisions_.resize(collision_scratch_.size());
    for (std::size_t k = 0; k < collision_scratch_.size(); ++k) {
        Other& o = others_[collision_other_[k]];
        collisions_[o.first + o.count++] = collision_scratch_[k];
    }
    // The size of the largest group, so a buffer this long holds the events of any one object.
    safe_collision_size_ = most;
}

// Treats all triggers as one region: moving from one into another that overlaps it counts as
// staying inside.
bool ParticleSystem::inside_trigger(Vector3 p) const {
    for (const Probe& probe : triggers_)
        if (probe.shape.contains(p)) return true;
    return false;
}

bool ParticleSystem::passes_trigger(Vector3 a, Vector3 b) const {
    const Vector3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const Vector3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    for (const Probe& probe : triggers_) {
        // The bounds test spares most colliders the exact one, since the gathered set covers the
        // paths of all particles and not just this one.
        if (!probe.shape.may_touch(lo, hi)) continue;
        float t;
        Vector3 n;
        if (probe.shape.first_hit(a, b, t, n)) return true;
    }
    return false;
}

// Records and notifications.

int ParticleSystem::get_trigger_particles(ParticleTriggerEventType type, std::vector<Particle>& out) const {
    const int kind = static_cast<int>(type) & 3;
    if (records_kept_) return refill(trigger_records_[kind], 0, trigger_records_[kind].size(), out);
    // The records are the live particles of that kind, in birth order.
    const auto count = static_cast<std::size_t>(trigger_counts_[kind]);
    out.resize(count);
    for (std::size_t i = head_, found = 0; found < count; ++i)
        if (kinds_[i] >> kind & 1) out[found++] = particles_[i];
    return static_cast<int>(count);
}

int ParticleSystem::get_collision_events(GameObject& other, std::vector<ParticleCollisionEvent>& out) const {
    for (const Other& o : others_)
        if (o.object == &other) return refill(collisions_, o.first, o.count, out);
    // An object that was not hit empties the buffer, so events from an earlier call do not linger.
    out.clear();
    return 0;
}

void ParticleSystem::notify() {
    const bool triggered = trigger_counts_[0] || trigger_counts_[1] || trigger_counts_[2];
    if (!triggered && others_.empty()) return;
    GameObject& object = game_object();
    SceneHost& engine = host();
    // By index: a handler may add components to the object.
    const std::size_t components = object.components().size();
    if (triggered)
        for (std::size_t c = 0; c < components && c < object.components().size(); ++c) {
            Component& target = *object.components()[c];
            if (SceneAccess::live(target) && SceneAccess::started(target))
                engine.call_hook(target, "particle trigger", [&] { target.on_particle_trigger(); });
        }
    for (std::size_t k = 0; k < others_.size(); ++k) {
        GameObject* other = others_[k].object;
        if (!other || !ObjectRef(other).present()) continue;
        for (std::size_t c = 0; c < components && c < object.components().size(); ++c) {
            Component& target = *object.components()[c];
            if (SceneAccess::live(target) && SceneAccess::started(target))
                engine.call_hook(target, "particle collision", [&] { target.on_particle_collision(*other); });
        }
    }
}

}  // namespace korvex
