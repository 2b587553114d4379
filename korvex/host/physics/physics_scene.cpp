#include "korvex/host/physics/physics_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "korvex/host/math/shape_queries.h"
#include "korvex/host/physics/collider.h"
#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene/scene_host.h"
#include "korvex/host/services/memory_budget.h"

namespace korvex {

namespace {

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Pose& p) {
    return finite(p.position) && std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z) &&
           std::isfinite(p.rotation.w);
}
bool same(const Pose& a, const Pose& b) { return a.position == b.position && a.rotation == b.rotation; }

Pose pose_of(const GameObject& object) {
    const Transform& t = object.transform();
    return {t.position(), t.rotation()};
}

bool usable(const ShapeDesc& s) {
    return finite(s.centre) && finite(s.half_extents) && std::isfinite(s.radius) && std::isfinite(s.height);
}

}  // namespace

PhysicsScene::PhysicsScene(Scene& scene, PhysicsWorld& physics, FrameHooks& hooks)
    : scene_(scene), physics_(physics), hooks_(hooks) {
    hooks_.set_physics(this);
    bound_pairs();
}

PhysicsScene::~PhysicsScene() {
    // The world destroys its scene (without disabled hooks) before its services, so the entries'
    // components may be gone already: they are not touched here, and the physics world that goes
    // next frees their objects.
    hooks_.set_physics(nullptr);
}

void PhysicsScene::collider_joined(Collider& collider) {
    // The flag comes first, since rebuild() picks up flagged colliders. A collider that is enabled
    // again gets a new serial and sorts behind those already there.
    collider.in_physics_ = true;
    collider.serial_ = next_serial_++;
    rebuild(collider.game_object());
}

void PhysicsScene::component_changed(GameObject& object) { rebuild(object); }
void PhysicsScene::component_left(GameObject& object) { rebuild(object); }
void PhysicsScene::body_changed(RigidBody& body) { rebuild(body.game_object()); }

void PhysicsScene::remove_entries(GameObject& object) {
    auto it = by_object_.find(&object);
    if (it == by_object_.end()) return;
    for (std::uint32_t index : it->second) {
        Entry& e = entries_[index];
        if (!e.id) continue;
        if (e.body && e.body->id_ == e.id) {
            // Rebuilding keeps the motion: the body's fields hold the world's latest velocities.
            const BodyState s = physics_.body_state(e.id);
            e.body->velocity_ = s.velocity;
            e.body->angular_velocity_ = s.angular_velocity;
            e.body->id_ = 0;
        }
        physics_.destroy(e.id);
        by_id_.erase(e.id);
        e.id = 0;
        ++removed_;
    }
    by_object_.erase(it);
}

void PhysicsScene::add_entry(GameObject& object, RigidBody* body, const std::vector<Collider*>& colliders, bool trigger,
                             bool moving, std::uint64_t order) {
    const Transform& t = object.transform();
    Entry e;
    e.object = &object;
    e.body = body;
    e.trigger = trigger;
    e.moving = moving;
    e.order = order;
    e.pose = pose_of(object);
    e.scale = t.lossy_scale();
    e.layer = object.layer();
    shapes_.clear();
    if (finite(e.scale))
        for (Collider* c : colliders) {
            ShapeDesc s = c->shape(e.scale);
            s.collider = c;
            if (usable(s)) shapes_.push_back(s);
        }
    if (!body && shapes_.empty()) return;
    PhysicsObjectDesc desc;
    // A placement that is not finite waits at the origin until the object gets a finite one.
    desc.pose = finite(e.pose) ? e.pose : Pose{};
    desc.layer = e.layer;
    desc.trigger = trigger;
    desc.shapes = shapes_;
    BodyDesc b;
    if (body) {
        b = body->desc();
        desc.body = &b;
    }
    e.id = physics_.create(desc);
    if (body) {
        body->id_ = e.id;
        body->sleeping_ = false;
    }
    by_object_[&object].push_back(static_cast<std::uint32_t>(entries_.size()));
    by_id_[e.id] = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(e);
}

void PhysicsScene::rebuild(GameObject& object) {
    remove_entries(object);
    RigidBody* body = nullptr;
    colliders_.clear();
    for (const auto& c : object.components()) {
        if (auto* rb = dynamic_cast<RigidBody*>(c.get())) {
            if (rb->in_physics_ && !body) body = rb;
        } else if (auto* col = dynamic_cast<Collider*>(c.get())) {
            if (col->in_physics_) colliders_.push_back(col);
        }
    }
    // The object's place in the order of contact pairs: its first collider to join.
    std::uint64_t order = ~std::uint64_t{0};
    for (const Collider* c : colliders_) order = std::min(order, c->serial_);
    if (!body) {
        for (Collider* c : colliders_) add_entry(object, nullptr, std::vector<Collider*>{c}, c->trigger(), false, order);
        return;
    }
    // A body is made of its solid colliders; its triggers follow it as static objects of their own.
    std::vector<Collider*> solid, triggers;
    for (Collider* c : colliders_) (c->trigger() ? triggers : solid).push_back(c);
    add_entry(object, body, solid, false, true, order);
    for (Collider* c : triggers) add_entry(object, nullptr, std::vector<Collider*>{c}, true, true, order);
}

void PhysicsScene::compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    by_object_.clear();
    by_id_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        by_object_[entries_[i].object].push_back(static_cast<std::uint32_t>(i));
        by_id_[entries_[i].id] = static_cast<std::uint32_t>(i);
    }
    removed_ = 0;
}

void PhysicsScene::sync() {
    // Compacts when more than 64 slots are dead and they make up over half of the list: 65 dead of
    // 100 qualify, 65 of 200 do not.
    if (removed_ > 64 && removed_ * 2 > entries_.size()) compact();
    const std::uint64_t version = scene_.placement_version();
    if (version == synced_version_) return;
    synced_version_ = version;
    // Rebuilding appends to entries_, which could invalidate the loop's reference, so these
    // objects wait until the loop is done.
    std::vector<GameObject*> rescaled;
    for (Entry& e : entries_) {
        if (!e.id) continue;
        const GameObject& g = *e.object;
        if (g.layer() != e.layer) {
            e.layer = g.layer();
            physics_.set_layer(e.id, e.layer);
        }
        const Vector3 scale = g.transform().lossy_scale();
        if (scale != e.scale) {
            // rebuild() appends an object's entries side by side, so comparing with the last
            // object collected is enough to list it once.
            if (finite(scale) && (rescaled.empty() || rescaled.back() != e.object)) rescaled.push_back(e.object);
            continue;
        }
        const Pose p = pose_of(g);
        // A pose that is not finite is held back, and the physics world keeps the last one it was
        // given.
        if (same(p, e.pose) || !finite(p)) continue;
        physics_.set_pose(e.id, p);
        e.pose = p;
    }
    for (GameObject* g : rescaled) rebuild(*g);
}

void PhysicsScene::write_back() {
    for (Entry& e : entries_) {
        if (!e.id || !e.body) continue;
        RigidBody& body = *e.body;
        const BodyState s = physics_.body_state(e.id);
        body.velocity_ = s.velocity;
        body.angular_velocity_ = s.angular_velocity;
        body.sleeping_ = s.sleeping;
        // A kinematic body is placed by its transform, so the world's pose is not written over it;
        // its velocities are still copied above.
        if (body.kinematic_ || s.sleeping) continue;
        const Pose p = physics_.pose(e.id);
        if (same(p, e.pose)) continue;
        Transform& t = e.object->transform();
        t.set_position(p.position);
        t.set_rotation(p.rotation);
        // What the transform reads back (a child's local values round), so the next sync leaves
        // the body where the physics world put it.
        e.pose = pose_of(*e.object);
    }
}

namespace {
/// What one touching pair is charged: its entry, collision algorithm and contact manifold came to
/// some 2.5 KiB a pair with 5,000 boxes at one point.
constexpr std::uint64_t kPairBytes = 4096;
}  // namespace

void PhysicsScene::bound_pairs() {
    // The pairs may take a quarter of the world's memory budget; past that, new pairs wait. Set
    // before the first object is added, since the physics world pairs objects as they are added.
    const std::uint64_t limit = scene_.host().services().get<MemoryBudget>().limit();
    if (limit != pair_budget_limit_) {
        pair_budget_limit_ = limit;
        physics_.set_max_pairs(static_cast<std::size_t>(limit / 4 / kPairBytes));
    }
}

void PhysicsScene::step(float dt) {
    bound_pairs();
    sync();
    physics_.step(dt);
    if (const std::size_t refused = physics_.take_refused_pairs()) {
        if (!refusing_pairs_)
            scene_.world().log().error("memory budget: the physics world holds " +
                                       std::to_string(pair_budget_limit_ / 4 / kPairBytes) +
                                       " touching pairs of colliders, its share of the budget, and simulates no "
                                       "more: new pairs were refused " +
                                       std::to_string(refused) + " times (the limit is set with --max-memory)");
        refusing_pairs_ = true;
    } else {
        refusing_pairs_ = false;
    }
    write_back();
    report_contacts();
}

namespace {
/// How far apart, in world units, two objects in contact may come before they count as parted.
constexpr float kParted = 0.01f;
}  // namespace

void PhysicsScene::report_contacts() {
    // This step's pairs of objects: the physics world's pairs of its objects, merged per pair of
    // scene objects and kind (an object's solid colliders and its triggers are apart), keeping the
    // deepest point. Two objects without a rigid body between them never move into each other.
    contacts_.clear();
    physics_.contacts(contacts_);
    if (contacts_.empty() && touching_.empty()) return;
    candidates_.clear();
    for (const PhysicsContact& c : contacts_) {
        const auto ia = by_id_.find(c.a), ib = by_id_.find(c.b);
        if (ia == by_id_.end() || ib == by_id_.end()) continue;
        const Entry& ea = entries_[ia->second];
        const Entry& eb = entries_[ib->second];
        if (ea.object == eb.object || !(ea.moving || eb.moving)) continue;
        Touch& t = candidates_.emplace_back();
        t.object_a = ea.object;
        t.object_b = eb.object;
        t.order_a = ea.order;
        t.order_b = eb.order;
        t.trigger = ea.trigger || eb.trigger;
        t.point = c.point;
        t.normal = c.normal;
        t.distance = c.distance;
        if (t.order_b < t.order_a) {
            std::swap(t.object_a, t.object_b);
            std::swap(t.order_a, t.order_b);
            t.normal = -t.normal;
        }
    }
    // In pair order, the deepest first within a pair, so that merging keeps the first of a run.
    // An object's order is unique among live objects, so equal orders are the same two objects.
    const auto before = [](const Touch& x, const Touch& y) {
        if (x.order_a != y.order_a) return x.order_a < y.order_a;
        if (x.order_b != y.order_b) return x.order_b < y.order_b;
        return x.trigger < y.trigger;
    };
    std::sort(candidates_.begin(), candidates_.end(), [&](const Touch& x, const Touch& y) {
        if (before(x, y) || before(y, x)) return before(x, y);
        return x.distance < y.distance;
    });
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end(),
                                  [&](const Touch& x, const Touch& y) { return !before(x, y) && !before(y, x); }),
                      candidates_.end());

    deliveries_.clear();
    const auto deliver_both = [&](const Touch& t, bool enter) {
        const std::string_view event = t.trigger ? (enter ? kTriggerEnterEvent : kTriggerExitEvent)
                                                 : (enter ? kCollisionEnterEvent : kCollisionExitEvent);
        deliveries_.push_back({t.a, Contact{event, t.b, t.point, t.normal}});
        deliveries_.push_back({t.b, Contact{event, t.a, t.point, -t.normal}});
    };
    // Exits first, in the last step's order: a pair that is no longer listed or has come apart by
    // more than kParted, or whose object is gone (destroyed, deactivated, its collider removed).
    // The margin keeps a body resting on another, whose distance wavers about 0, in contact. Both
    // lists are in pair order, so one walk matches them.
    std::size_t j = 0;
    for (const Touch& was : touching_) {
        while (j < candidates_.size() && before(candidates_[j], was)) ++j;
        if (j < candidates_.size() && !before(was, candidates_[j])) {
            Touch& now = candidates_[j];
            if (was.a.get() == now.object_a && was.b.get() == now.object_b && now.distance <= kParted) {
                now.matched = true;
                continue;
            }
        }
        deliver_both(was, false);
    }
    // Then enters, in this step's order: a new pair whose surfaces touch or overlap.
    touching_.clear();
    for (Touch& t : candidates_) {
        if (!t.matched && t.distance > 0.0f) continue;
        t.a = t.object_a;
        t.b = t.object_b;
        if (!t.matched) deliver_both(t, true);
        t.matched = false;
        touching_.push_back(t);
    }

    if (deliveries_.empty()) return;
    // Delivered from a copy: a handler may step nothing, but it may query, move and destroy.
    std::vector<Delivery> deliveries;
    deliveries.swap(deliveries_);
    std::vector<StateMachine*> machines;
    for (const Delivery& d : deliveries) {
        GameObject* target = d.target.get();
        if (!target || target->destroy_pending()) continue;
        machines = target->get_components<StateMachine>();
        for (StateMachine* m : machines) {
            if (!d.target.present() || d.target->destroy_pending()) break;
            if (m->is_active_and_enabled() && m->started()) m->receive_contact(d.contact);
        }
    }
    deliveries.clear();
    deliveries_.swap(deliveries);
}

RaycastHit PhysicsScene::raycast(const Ray& ray, float max_distance, std::int32_t layer_mask) {
    const float length = ray.direction.magnitude();
    if (!finite(ray.origin) || !std::isfinite(length) || !(length > 0.0f) || !(max_distance > 0.0f)) return {};
    sync();
    const QueryFilter filter{static_cast<std::uint32_t>(layer_mask), hit_triggers_};
    // The direction is normalised so that max_distance counts world units: (0, 0, 2) with a limit
    // of 10 reaches 10 units, not 20.
    const PhysicsRayHit h = physics_.raycast(ray.origin, ray.direction / length, max_distance, filter);
    RaycastHit hit;
    if (!h.collider) return hit;
    hit.collider = ColliderRef(&h.collider->game_object(), h.collider);
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    return hit;
}

void PhysicsScene::overlap_sphere(Vector3 centre, float radius, std::int32_t layer_mask, std::vector<ColliderRef>& out) {
    out.clear();
    if (!finite(centre) || !(radius >= 0.0f)) return;
    sync();
    const QueryFilter filter{static_cast<std::uint32_t>(layer_mask), hit_triggers_};
    found_.clear();
    if (std::isinf(radius)) {
        // Everything on the layers; the physics world is not asked about an unbounded sphere.
        for (const auto& [object, indices] : by_object_) {
            if (!(filter.layer_mask >> object->layer() & 1u)) continue;
            for (const auto& c : object->components())
                if (auto* col = dynamic_cast<Collider*>(c.get()))
                    if (col->in_physics_ && (filter.hit_triggers || !col->trigger())) found_.push_back(col);
        }
    } else {
        physics_.overlap_sphere(centre, radius, filter, found_);
    }
    std::sort(found_.begin(), found_.end(), [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    out.reserve(found_.size());
    for (Collider* c : found_) out.emplace_back(&c->game_object(), c);
}

namespace {

using shape_queries::Frame;
using shape_queries::Vec;

Vec dv(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 fv(Vec v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }
bool finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

/// The frame of a collider's shape in double: its object's rotation about the shape's centre.
Frame frame_of(const ColliderShape& c) {
    const Quaternion& q = c.pose.rotation;
    Frame f = Frame::of(dv(c.pose.position), q.x, q.y, q.z, q.w);
    f.centre = f.centre + f.direction_out(dv(c.shape.centre));
    return f;
}

/// The straight part of a capsule: half the distance between its caps' centres.
double half_segment(const ShapeDesc& s) { return std::max(static_cast<double>(s.height) * 0.5 - s.radius, 0.0); }

/// The bounds from `lo` to `hi` in float, grown a little, so that rounding them to float never
/// leaves out a shape that the exact test would find.
void float_bounds(Vec lo, Vec hi, Vector3& flo, Vector3& fhi) {
    for (int a = 0; a < 3; ++a) {
        const double pad = 1e-3 + 1e-6 * std::max(std::fabs(lo[a]), std::fabs(hi[a]));
        lo[a] -= pad;
        hi[a] += pad;
    }
    flo = fv(lo);
    fhi = fv(hi);
}

}  // namespace

void PhysicsScene::sphere_cast(const Ray& ray, float radius, float max_distance, std::int32_t layer_mask,
                               std::vector<RaycastHit>& out) {
    out.clear();
    if (!finite(ray.origin) || !finite(ray.direction) || !(radius >= 0.0f) || !std::isfinite(radius) ||
        !(max_distance >= 0.0f) || !std::isfinite(max_distance))
        return;
    const Vec origin = dv(ray.origin);
    Vec direction = dv(ray.direction);
    double reach = max_distance;
    if (const double length = std::sqrt(dot(direction, direction)); length > 0) {
        direction = direction * (1.0 / length);
    } else {
        direction = {};
        reach = 0;
    }
    const Vec end = origin + direction * reach;
    Vec lo, hi;
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(origin[a], end[a]) - radius;
        hi[a] = std::max(origin[a], end[a]) + radius;
    }
    Vector3 flo, fhi;
    float_bounds(lo, hi, flo, fhi);
    colliders_in_bounds(flo, fhi, layer_mask, near_);
    for (const ColliderShape& c : near_) {
        if (c.trigger && !hit_triggers_) continue;
        const Frame f = frame_of(c);
        const Vec o = f.point_in(origin), d = f.direction_in(direction);
        std::optional<shape_queries::RayHit> hit;
        switch (c.shape.kind) {
            case ShapeKind::Box: hit = shape_queries::sweep_sphere_box(o, d, radius, dv(c.shape.half_extents), reach); break;
            case ShapeKind::Sphere: hit = shape_queries::sweep_sphere_sphere(o, d, radius, c.shape.radius, reach); break;
            case ShapeKind::Capsule:
                hit = shape_queries::sweep_sphere_capsule(o, d, radius, c.shape.radius, half_segment(c.shape), c.shape.axis,
                                                          reach);
                break;
        }
        if (!hit) continue;
        RaycastHit h;
        h.collider = c.collider;
        h.distance = static_cast<float>(hit->distance);
        Vec normal = f.direction_out(hit->normal);
        if (const double n = std::sqrt(dot(normal, normal)); n > 0) normal = normal * (1.0 / n);
        h.normal = fv(normal);
        // Where the sphere touches: its centre there, less the radius along the normal.
        h.point = hit->distance == 0 ? ray.origin : fv(origin + direction * hit->distance - normal * radius);
        out.push_back(h);
    }
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider.get()->serial() < b.collider.get()->serial();
    });
}

void PhysicsScene::overlap_box(Vector3 centre, Vector3 half_extents, Quaternion rotation, std::int32_t layer_mask,
                               std::vector<ColliderRef>& out) {
    out.clear();
    if (!finite(centre) || !finite(half_extents) || !finite(rotation) || !(half_extents.x >= 0.0f) ||
        !(half_extents.y >= 0.0f) || !(half_extents.z >= 0.0f))
        return;
    const Frame box = Frame::of(dv(centre), rotation.x, rotation.y, rotation.z, rotation.w);
    const Vec half = dv(half_extents);
    Vec lo, hi;
    for (int a = 0; a < 3; ++a) {
        const double reach =
            std::fabs(box.axes[0][a]) * half.x + std::fabs(box.axes[1][a]) * half.y + std::fabs(box.axes[2][a]) * half.z;
        lo[a] = box.centre[a] - reach;
        hi[a] = box.centre[a] + reach;
    }
    Vector3 flo, fhi;
    float_bounds(lo, hi, flo, fhi);
    colliders_in_bounds(flo, fhi, layer_mask, near_);
    for (const ColliderShape& c : near_) {
        if (c.trigger && !hit_triggers_) continue;
        const Frame f = frame_of(c);
        bool overlaps = false;
        switch (c.shape.kind) {
            case ShapeKind::Box: {
                shape_queries::OrientedBox b;
                b.centre = f.point_in(box.centre);
                for (int a = 0; a < 3; ++a) b.axes[a] = f.direction_in(box.axes[a]);
                b.half_extents = half;
                overlaps = shape_queries::box_overlaps_box(b, dv(c.shape.half_extents));
                break;
            }
            case ShapeKind::Sphere:
                overlaps = shape_queries::sphere_overlaps_box(box.point_in(f.centre), c.shape.radius, half);
                break;
            case ShapeKind::Capsule: {
                const Vec along = f.axes[c.shape.axis] * half_segment(c.shape);
                overlaps = shape_queries::capsule_overlaps_box(box.point_in(f.centre - along),
                                                               box.point_in(f.centre + along), c.shape.radius, half);
                break;
            }
        }
        if (overlaps) out.push_back(c.collider);
    }
}

void PhysicsScene::colliders_in_bounds(Vector3 lo, Vector3 hi, std::int32_t layer_mask, std::vector<ColliderShape>& out) {
    out.clear();
    if (!finite(lo) || !finite(hi) || lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return;
    sync();
    const QueryFilter filter{static_cast<std::uint32_t>(layer_mask), true};
    found_.clear();
    physics_.overlap_bounds(lo, hi, filter, found_);
    std::sort(found_.begin(), found_.end(), [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    for (Collider* c : found_) {
        GameObject& g = c->game_object();
        const Transform& t = g.transform();
        ColliderShape s;
        s.collider = ColliderRef(&g, c);
        s.shape = c->shape(t.lossy_scale());
        s.shape.collider = c;
        s.pose = pose_of(g);
        s.trigger = c->trigger();
        out.push_back(s);
    }
}

}  // namespace korvex
