#include "korvex/host/particles/particle_system.h"

#include <algorithm>
#include <cmath>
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

std::string number(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::int32_t mask_of(const std::vector<int>& layers) {
    if (layers.empty()) return -1;
    std::uint32_t mask = 0;
    for (int layer : layers) mask |= 1u << (static_cast<unsigned>(layer) & 31u);
    return static_cast<std::int32_t>(mask);
}

std::vector<int> layers_of(std::int32_t mask) {
    std::vector<int> layers;
    if (mask == -1) return layers;
    for (int i = 0; i < 32; ++i)
        if (static_cast<std::uint32_t>(mask) >> i & 1u) layers.push_back(i);
    return layers;
}

void expand(Vector3& lo, Vector3& hi, Vector3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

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
    dump_enter_ = static_cast<int>(trigger_records_[0].size());
    dump_exit_ = static_cast<int>(trigger_records_[1].size());
    dump_inside_ = static_cast<int>(trigger_records_[2].size());
    dump_collisions_ = static_cast<int>(collisions_.size());
    const std::size_t shown = std::min<std::size_t>(particles_.size(), kDumpedParticles);
    dump_positions_.resize(shown);
    dump_velocities_.resize(shown);
    dump_lifetimes_.resize(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        dump_positions_[i] = particles_[i].position;
        dump_velocities_[i] = particles_[i].velocity;
        dump_lifetimes_[i] = particles_[i].remaining_lifetime;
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
    if (particles_.size() > static_cast<std::size_t>(count)) {
        particles_.resize(static_cast<std::size_t>(count));
        inside_.resize(static_cast<std::size_t>(count));
        ages_.resize(static_cast<std::size_t>(count));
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
    if (n > particles_.capacity()) {
        std::size_t per_particle = sizeof(Particle) + sizeof(double) + 2 + sizeof(Vector3);
        if (trigger_module_) per_particle += std::size(trigger_records_) * sizeof(Particle);
        if (collision_module_) per_particle += 2 * sizeof(ParticleCollisionEvent) + sizeof(std::uint32_t);
        host().services().get<MemoryBudget>().require(n - particles_.capacity(), per_particle,
                                                      "a ParticleSystem of " + std::to_string(n) + " particles");
    }
    particles_.reserve(n);
    inside_.reserve(n);
    ages_.reserve(n);
    alive_.reserve(n);
    starts_.reserve(n);
    if (trigger_module_)
        for (auto& records : trigger_records_) records.reserve(n);
    if (collision_module_) {
        collisions_.reserve(n);
        collision_scratch_.reserve(n);
        collision_other_.reserve(n);
    }
}

void ParticleSystem::on_enabled() {
    if (!seeded_) {
        random_.reseed(static_cast<std::uint32_t>(seed_));
        seeded_ = true;
    }
    reserve_buffers();
    if (!scene_) {
        scene_ = &host().services().get<ParticleScene>();
        scene_->join(*this);
    }
}

void ParticleSystem::on_disabled() {
    if (!scene_) return;
    scene_->leave(*this);
    scene_ = nullptr;
}

void ParticleSystem::on_start() {
    if (play_on_start_) play();
}

void ParticleSystem::play() {
    if (!emitting_) {
        time_ = 0.0;
        emit_accumulator_ = 0.0;
    }
    emitting_ = true;
    playing_ = true;
}

void ParticleSystem::stop() {
    emitting_ = false;
    playing_ = false;
}

void ParticleSystem::clear() {
    particles_.clear();
    inside_.clear();
    ages_.clear();
}

void ParticleSystem::emit(int count) {
    if (!seeded_) {
        random_.reseed(static_cast<std::uint32_t>(seed_));
        seeded_ = true;
    }
    if (count > 0) spawn(count);
}

Vector3 ParticleSystem::emit_direction() {
    Vector3 axis = world_direction_ ? direction_ : transform().rotation() * direction_;
    const float len = axis.magnitude();
    axis = len > 0.0f && std::isfinite(len) ? axis / len : Vector3{0, 0, 1};
    // Uniform over the spherical cap of the cone: cos(theta) uniform in [cos(spread), 1].
    const float spread = spread_angle_ * (std::numbers::pi_v<float> / 180.0f);
    const float cos_theta = 1.0f - random_.unit() * (1.0f - std::cos(spread));
    const float sin_theta = std::sqrt(std::max(0.0f, 1.0f - cos_theta * cos_theta));
    const float phi = random_.unit() * (2.0f * std::numbers::pi_v<float>);
    // Two unit vectors across the axis.
    const Vector3 helper = std::fabs(axis.y) < 0.99f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    Vector3 u = Vector3::cross(helper, axis);
    u = u / u.magnitude();
    const Vector3 v = Vector3::cross(axis, u);
    return axis * cos_theta + (u * std::cos(phi) + v * std::sin(phi)) * sin_theta;
}

void ParticleSystem::spawn(int count) {
    const auto room =
        static_cast<std::size_t>(max_particles_) - std::min(particles_.size(), static_cast<std::size_t>(max_particles_));
    const std::size_t n = std::min(room, static_cast<std::size_t>(count));
    const Vector3 origin = transform().position();
    for (std::size_t k = 0; k < n; ++k) {
        Particle p;
        p.position = origin;
        p.velocity = emit_direction() * start_speed_;
        p.remaining_lifetime = start_lifetime_;
        p.start_lifetime = start_lifetime_;
        p.random_seed = random_.next();
        particles_.push_back(p);
        inside_.push_back(kInsideUnknown);
        ages_.push_back(0.0);
    }
}

// The step.

void ParticleSystem::clear_records() {
    for (auto& records : trigger_records_) records.clear();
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

    // 2. Ageing and motion; the segment each particle travels, and their bounds.
    const std::size_t n = particles_.size();
    alive_.assign(n, 1);
    const Vector3 gravity{0.0f, kGravity * gravity_modifier_, 0.0f};
    Vector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    const bool tested = physics && (trigger_module_ || collision_module_);
    starts_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Particle& p = particles_[i];
        ages_[i] += dt;
        const double lifetime = p.start_lifetime;
        p.remaining_lifetime = static_cast<float>(lifetime - ages_[i]);
        if (ages_[i] + allowance(lifetime) >= lifetime) {
            alive_[i] = 0;
            continue;
        }
        starts_[i] = p.position;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (tested) {
            expand(lo, hi, starts_[i]);
            expand(lo, hi, p.position);
        }
    }

    // 3. The colliders in reach, gathered once; then collisions and triggers per particle.
    triggers_.clear();
    solids_.clear();
    if (tested && lo.x <= hi.x) {
        gather(*physics, lo, hi);
        // The triggers' joint bounds: a particle whose path lies wholly outside them is outside
        // every trigger at both ends and passes through none, which most particles show at once.
        Vector3 trigger_lo{INFINITY, INFINITY, INFINITY}, trigger_hi{-INFINITY, -INFINITY, -INFINITY};
        for (const Probe& probe : triggers_) {
            expand(trigger_lo, trigger_hi, probe.shape.lo());
            expand(trigger_lo, trigger_hi, probe.shape.hi());
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!alive_[i]) continue;
            if (collision_module_ && !solids_.empty()) collide(i, starts_[i]);
            if (!trigger_module_ || !alive_[i]) continue;
            const Particle& p = particles_[i];
            const Vector3 a = starts_[i], b = p.position;
            const bool away = std::min(a.x, b.x) > trigger_hi.x || std::max(a.x, b.x) < trigger_lo.x ||
                              std::min(a.y, b.y) > trigger_hi.y || std::max(a.y, b.y) < trigger_lo.y ||
                              std::min(a.z, b.z) > trigger_hi.z || std::max(a.z, b.z) < trigger_lo.z;
            if (inside_[i] == kInsideUnknown) inside_[i] = !away && inside_trigger(a) ? 1 : 0;
            const bool was = inside_[i] != 0;
            const bool now = !away && inside_trigger(b);
            const bool through = !away && !was && !now && passes_trigger(a, b);
            if (!was && (now || through)) trigger_records_[0].push_back(p);
            if ((was && !now) || through) trigger_records_[1].push_back(p);
            if (was && now) trigger_records_[2].push_back(p);
            if (!was && !now && !through) trigger_records_[3].push_back(p);
            inside_[i] = now ? 1 : 0;
        }
    }

    // 4. The dead leave; the rest keep their birth order. Nothing moves before the first death.
    std::size_t kept = 0;
    while (kept < n && alive_[kept]) ++kept;
    for (std::size_t i = kept; i < n; ++i) {
        if (!alive_[i]) continue;
        particles_[kept] = particles_[i];
        inside_[kept] = inside_[i];
        ages_[kept] = ages_[i];
        ++kept;
    }
    particles_.resize(kept);
    inside_.resize(kept);
    ages_.resize(kept);
    if (!collision_scratch_.empty()) group_collisions();
    if (!emitting_ && playing_ && !looping_ && particles_.empty()) playing_ = false;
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

void ParticleSystem::collide(std::size_t i, Vector3 start) {
    Particle& p = particles_[i];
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
    if (!hit) return;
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
    if (collision_response_ == ParticleCollisionResponse::Kill) {
        alive_[i] = 0;
        return;
    }
    // Bounce: mirror the velocity in the surface, keep (1 - dampen) of it, and spend the rest of
    // the step travelling away from the hit.
    const Vector3 v = p.velocity;
    const Vector3 mirrored = (v - normal * (2.0f * Vector3::dot(v, normal))) * (1.0f - dampen_);
    const float rest = 1.0f - best;
    p.velocity = mirrored;
    p.position = e.intersection + normal * kSurfaceOffset +
                 mirrored * (rest * (end - start).magnitude() / std::max(v.magnitude(), 1e-20f));
}

void ParticleSystem::group_collisions() {
    // Counting sort by object, in the order objects were first hit; particle order within each.
    std::uint32_t first = 0;
    int most = 0;
    for (Other& o : others_) {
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
    safe_collision_size_ = most;
}

bool ParticleSystem::inside_trigger(Vector3 p) const {
    for (const Probe& probe : triggers_)
        if (probe.shape.contains(p)) return true;
    return false;
}

bool ParticleSystem::passes_trigger(Vector3 a, Vector3 b) const {
    const Vector3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const Vector3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    for (const Probe& probe : triggers_) {
        if (!probe.shape.may_touch(lo, hi)) continue;
        float t;
        Vector3 n;
        if (probe.shape.first_hit(a, b, t, n)) return true;
    }
    return false;
}

// Records and notifications.

int ParticleSystem::get_trigger_particles(ParticleTriggerEventType type, std::vector<Particle>& out) const {
    const auto& records = trigger_records_[static_cast<int>(type) & 3];
    return refill(records, 0, records.size(), out);
}

int ParticleSystem::get_collision_events(GameObject& other, std::vector<ParticleCollisionEvent>& out) const {
    for (const Other& o : others_)
        if (o.object == &other) return refill(collisions_, o.first, o.count, out);
    out.clear();
    return 0;
}

void ParticleSystem::notify() {
    const bool triggered = !trigger_records_[0].empty() || !trigger_records_[1].empty() || !trigger_records_[2].empty();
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
