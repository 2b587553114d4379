#include "korvex/host/backends/bullet/bullet_physics_world.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "korvex/host/math/shape_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvex {

namespace {

btVector3 bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 kx(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion kx(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// False for NaN as well as for infinities; callers use it to keep such values out of Bullet's
// state.
bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One bit per layer: layer 3 gives 8. Layer 31 gives the sign bit, so the int is negative, and
// passes() casts it back to unsigned before testing it.
int group_of(int layer) { return static_cast<int>(1u << (static_cast<unsigned>(layer) & 31u)); }
// All bits set, so Bullet's pair test accepts every combination of layers; layers narrow the
// queries, not the simulation.
constexpr int kAllGroups = -1;

/// Bullet's damping multiplies the velocity by (1 - d)^dt each step; this d divides it by (1 + drag * dt).
btScalar damping(float drag, float dt) {
    // The negated comparisons also send NaN here, which a plain "<= 0" would let through.
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0;
    // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. With drag 1 and dt 0.02, d = 1 - 1.02^-50,
    // about 0.63, and one step then divides the velocity by 1.02.
    const double d = 1.0 - std::pow(1.0 + static_cast<double>(drag) * dt, -1.0 / static_cast<double>(dt));
    return static_cast<btScalar>(std::clamp(d, 0.0, 1.0));
}

std::unique_ptr<btCollisionShape> make_shape(const ShapeDesc& s) {
    // The finite tests are needed beside the sign tests, since NaN compares false with "< 0" and
    // would pass them.
    if (!finite(s.centre) || !finite(s.half_extents) || !std::isfinite(s.radius) || !std::isfinite(s.height) ||
        s.half_extents.x < 0 || s.half_extents.y < 0 || s.half_extents.z < 0 || s.radius < 0 || s.height < 0)
        throw std::invalid_argument("a physics shape needs finite sizes of 0 or more");
    switch (s.kind) {
        case ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(bt(s.half_extents));
            // The default margin rounds the corners of small boxes; keep it within a fifth of the
            // smallest half extent.
            const float smallest = std::min({s.half_extents.x, s.half_extents.y, s.half_extents.z});
            // With a smallest half extent of 0.05 the margin is at most 0.01; a box that is flat
            // on one axis gets 0.
            box->setMargin(std::min<btScalar>(box->getMargin(), smallest * 0.2f));
            return box;
        }
        case ShapeKind::Sphere: return std::make_unique<btSphereShape>(s.radius);
        case ShapeKind::Capsule: {
            // Bullet takes the length between the cap centres, while `height` includes both caps:
            // height 2 with radius 0.5 leaves 1. A height below the diameter leaves 0, which is a
            // sphere.
            const btScalar straight = std::max<btScalar>(s.height - 2 * s.radius, 0);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, straight);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, straight);
            // Axis values other than 0 and 2 end up here, along Y.
            return std::make_unique<btCapsuleShape>(s.radius, straight);
        }
    }
    throw std::invalid_argument("unknown physics shape kind");
}

}  // namespace

/// Bullet's own rule for whether two proxies may touch (group against mask both ways), with a bound
/// on the pairs the cache holds: each pair brings a contact manifold, and a pile of bodies at one
/// point makes pairs with the square of their count.
struct BoundedPairs final : btOverlapFilterCallback {
    btOverlappingPairCache* cache = nullptr;
    std::size_t max_pairs = SIZE_MAX;
    std::size_t refused = 0;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        if (static_cast<std::size_t>(cache->getNumOverlappingPairs()) < max_pairs) return true;
        ++const_cast<BoundedPairs*>(this)->refused;
        return false;
    }
};

namespace {

/// Bullet keeps contact manifolds and collision algorithms in pools made whole when the world is,
/// 4096 of each by default: 4 MiB written through (its free list) before the first step, which is
/// most of what a small scene's physics costs. Smaller pools; past them Bullet takes each from the
/// heap instead, with the same results.
btDefaultCollisionConstructionInfo pool_sizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

struct BulletPhysicsWorld::Impl {
    struct Object {
        std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the children of `compound`, or the one shape
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btEmptyShape> empty;
        std::unique_ptr<btCollisionObject> object;  // a btRigidBody for bodies
        btRigidBody* body = nullptr;
        std::vector<Collider*> colliders;  // per child of the compound, or the one
        /// Per child, as the queries test it: the shape, and its centre in the Bullet object's frame
        /// (the compound's child offset; zero for a lone shape, whose centre is in `offset`).
        std::vector<ShapeDesc> query_shapes;
        std::vector<btVector3> query_centres;
        btTransform offset = btTransform::getIdentity();  // object pose -> Bullet transform
        BodyDesc desc;
        int layer = 0;
        PhysicsId id = 0;
    };

    btDefaultCollisionConfiguration configuration{pool_sizes()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<Object>> objects;  // index = id - 1; ids are never reused
    float last_dt = 0.0f;
    // Scratch for the bounds walks, reused so that a query allocates nothing once warm.
    mutable btAlignedObjectArray<const btDbvtNode*> bounds_stack;

    BoundedPairs pairs;
    /// Scratch for contacts(): the trigger pairs tested in this call.
    std::vector<std::pair<PhysicsId, PhysicsId>> tested_pairs;

    Impl() {
        pairs.cache = broadphase.getOverlappingPairCache();
        pairs.cache->setOverlapFilterCallback(&pairs);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Static objects keep their bounds until they are moved (set_pose updates them); only
        // awake bodies are refreshed each step.
        world.setForceUpdateAllAabbs(false);
    }

    // `objects` is destroyed before `world`, so the objects have to leave the world here;
    // otherwise its destructor would reach freed ones.
    ~Impl() {
        for (auto& o : objects)
            if (o) world.removeCollisionObject(o->object.get());
    }

    // Null for id 0, for ids not yet given out and for destroyed objects, which lets the public
    // methods ignore stale ids.
    Object* find(PhysicsId id) const {
        if (id == 0 || id > objects.size()) return nullptr;
        return objects[id - 1].get();
    }

    // Bodies need addRigidBody, which puts them in the list that Bullet simulates and gives them
    // the world's gravity unless their flag forbids it.
    void add(Object& o) {
        if (o.body) world.addRigidBody(o.body, group_of(o.layer), kAllGroups);
        else world.addCollisionObject(o.object.get(), group_of(o.layer), kAllGroups);
    }

    // Writes the settings onto the body. Call it while the body is outside the world and already
    // placed: Bullet picks its lists by the static flag on adding, and the inertia tensor uses the
    // current rotation.
    void apply_body(Object& o, const BodyDesc& d, float dt) {
        btRigidBody& b = *o.body;
        o.desc = d;
        int flags = b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (d.kinematic) {
            b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet treats mass 0 as an infinite mass, so forces and contacts do not move the
            // body.
            b.setMassProps(0, btVector3(0, 0, 0));
            // A sleeping kinematic body would be skipped when Bullet derives its velocity from its
            // movement.
            b.setActivationState(DISABLE_DEACTIVATION);
        } else {
            b.setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            // An empty shape cannot compute an inertia. The zero left in place means that torque
            // does not turn such a body.
            if (o.compound || !o.shapes.empty()) b.getCollisionShape()->calculateLocalInertia(d.mass, inertia);
            b.setMassProps(d.mass, inertia);
            // Forced, because the plain setter does not leave DISABLE_DEACTIVATION, the state of a
            // body that was kinematic before.
            b.forceActivationState(ACTIVE_TAG);
        }
        b.updateInertiaTensor();
        // Without this flag, addRigidBody would overwrite a zero gravity with the world's.
        if (d.gravity) b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        else b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // Must follow setMassProps: Bullet stores gravity as a force, worked out from the mass at
        // the time of the call.
        b.setGravity(d.gravity ? world.getGravity() : btVector3(0, 0, 0));
        b.setDamping(damping(d.drag, dt), damping(d.angular_drag, dt));
    }
};

BulletPhysicsWorld::BulletPhysicsWorld() : impl_(std::make_unique<Impl>()) {}
BulletPhysicsWorld::~BulletPhysicsWorld() = default;

btDiscreteDynamicsWorld& BulletPhysicsWorld::bullet() { return impl_->world; }

PhysicsId BulletPhysicsWorld::create(const PhysicsObjectDesc& desc) {
    if (desc.layer < 0 || desc.layer > 31)
        throw std::invalid_argument("collision layer " + std::to_string(desc.layer) + " is outside 0..31");
    if (!finite(desc.pose.position)) throw std::invalid_argument("a physics object needs a finite position");
    if (desc.body && !desc.body->kinematic && !(desc.body->mass > 0.0f && std::isfinite(desc.body->mass)))
        throw std::invalid_argument("a rigid body needs a mass above 0");
    auto o = std::make_unique<Impl::Object>();
    o->layer = desc.layer;
    btCollisionShape* shape = nullptr;
    if (desc.shapes.size() == 1) {
        // One shape: its centre becomes the offset of the Bullet transform (and a body's centre of mass).
        o->shapes.push_back(make_shape(desc.shapes[0]));
        o->offset.setOrigin(bt(desc.shapes[0].centre));
        o->colliders.push_back(desc.shapes[0].collider);
        o->query_shapes.push_back(desc.shapes[0]);
        o->query_centres.emplace_back(0, 0, 0);
        shape = o->shapes.back().get();
    } else if (!desc.shapes.empty()) {
        o->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(desc.shapes.size()));
        for (const ShapeDesc& s : desc.shapes) {
            o->shapes.push_back(make_shape(s));
            btTransform local = btTransform::getIdentity();
            local.setOrigin(bt(s.centre));
            o->compound->addChildShape(local, o->shapes.back().get());
            o->colliders.push_back(s.collider);
            o->query_shapes.push_back(s);
            o->query_centres.push_back(local.getOrigin());
        }
        shape = o->compound.get();
    } else {
        if (!desc.body) throw std::invalid_argument("a static physics object needs a shape");
        o->empty = std::make_unique<btEmptyShape>();
        shape = o->empty.get();
    }
    btTransform pose(bt(desc.pose.rotation), bt(desc.pose.position));
    pose.getBasis() = btMatrix3x3(bt(desc.pose.rotation).normalized());
    const btTransform placed = pose * o->offset;
    if (desc.body) {
        btRigidBody::btRigidBodyConstructionInfo info(desc.body->mass, nullptr, shape);
        auto body = std::make_unique<btRigidBody>(info);
        o->body = body.get();
        o->object = std::move(body);
        o->object->setWorldTransform(placed);
        o->body->setInterpolationWorldTransform(placed);
        impl_->apply_body(*o, *desc.body, impl_->last_dt > 0 ? impl_->last_dt : 0.02f);
        o->body->setLinearVelocity(bt(desc.body->velocity));
        o->body->setAngularVelocity(bt(desc.body->angular_velocity));
    } else {
        o->object = std::make_unique<btCollisionObject>();
        o->object->setCollisionShape(shape);
        o->object->setWorldTransform(placed);
    }
    if (desc.trigger)
        o->object->setCollisionFlags(o->object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o->object->setUserPointer(o.get());
    o->id = static_cast<PhysicsId>(impl_->objects.size() + 1);
    impl_->add(*o);
    impl_->objects.push_back(std::move(o));
    return static_cast<PhysicsId>(impl_->objects.size());
}

// The object leaves the world before it is freed, and its slot stays so that later ids keep their
// index.
void BulletPhysicsWorld::destroy(PhysicsId id) {
    Impl::Object* o = impl_->find(id);
    if (!o) return;
    impl_->world.removeCollisionObject(o->object.get());
    impl_->objects[id - 1].reset();
}

void BulletPhysicsWorld::set_pose(PhysicsId id, const Pose& pose) {
    Impl::Object* o = impl_->find(id);
    if (!o || !finite(pose.position)) return;
    btTransform t(bt(pose.rotation).normalized(), bt(pose.position));
    t = t * o->offset;
    o->object->setWorldTransform(t);
    // A kinematic body keeps its old interpolation transform, so the next step turns the move into
    // a velocity that contacts can feel. Other bodies are teleported and woken.
    if (o->body && !o->desc.kinematic) {
        o->body->setInterpolationWorldTransform(t);
        o->body->activate(true);
    }
    // Lets queries find the object at its new place before the next step, even when it is static
    // or asleep.
    impl_->world.updateSingleAabb(o->object.get());
}

Pose BulletPhysicsWorld::pose(PhysicsId id) const {
    const Impl::Object* o = impl_->find(id);
    if (!o) return {};
    // Undoes `placed = pose * offset`, giving back the object's pose and not the shape's centre.
    const btTransform t = o->object->getWorldTransform() * o->offset.inverse();
    return {kx(t.getOrigin()), kx(t.getRotation())};
}

void BulletPhysicsWorld::set_layer(PhysicsId id, int layer) {
    Impl::Object* o = impl_->find(id);
    // An unchanged layer returns early, which spares the object's existing contact pairs.
    if (!o || layer < 0 || layer > 31 || o->layer == layer) return;
    // Re-adding drops the pairs of the old group.
    impl_->world.removeCollisionObject(o->object.get());
    o->layer = layer;
    impl_->add(*o);
}

// Replaces the body's settings and leaves its pose and velocities alone. The body is taken out and
// added again because a switch between kinematic and dynamic changes the list it belongs in.
void BulletPhysicsWorld::set_body(PhysicsId id, const BodyDesc& body) {
    Impl::Object* o = impl_->find(id);
    if (!o || !o->body) return;
    impl_->world.removeRigidBody(o->body);
    // Damping needs a time step, so 0.02 serves until the first step; step() recomputes it if the
    // real one differs.
    impl_->apply_body(*o, body, impl_->last_dt > 0 ? impl_->last_dt : 0.02f);
    impl_->add(*o);
}

BodyState BulletPhysicsWorld::body_state(PhysicsId id) const {
    const Impl::Object* o = impl_->find(id);
    if (!o || !o->body) return {};
    return {kx(o->body->getLinearVelocity()), kx(o->body->getAngularVelocity()),
            o->body->getActivationState() == ISLAND_SLEEPING};
}

void BulletPhysicsWorld::set_velocity(PhysicsId id, Vector3 velocity) {
    Impl::Object* o = impl_->find(id);
    if (!o || !o->body || !finite(velocity)) return;
    o->body->setLinearVelocity(bt(velocity));
    // Bullet does not move a sleeping body, so without this the new velocity would have no effect.
    o->body->activate(true);
}

void BulletPhysicsWorld::set_angular_velocity(PhysicsId id, Vector3 angular_velocity) {
    Impl::Object* o = impl_->find(id);
    if (!o || !o->body || !finite(angular_velocity)) return;
    o->body->setAngularVelocity(bt(angular_velocity));
    o->body->activate(true);
}

// Forces build up and act during the next step, while impulses change the velocity at once.
// Kinematic bodies are left out, as they do not respond to either.
void BulletPhysicsWorld::add_force(PhysicsId id, Vector3 force, ForceMode mode) {
    Impl::Object* o = impl_->find(id);
    if (!o || !o->body || o->desc.kinematic || !finite(force)) return;
    btRigidBody& b = *o->body;
    const btScalar mass = o->desc.mass;
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(bt(force)); break;
        // Bullet divides by the mass, so multiplying first cancels it: an acceleration of 3 on
        // mass 2 is applied as force 6.
        case ForceMode::Acceleration: b.applyCentralForce(bt(force) * mass); break;
        case ForceMode::Impulse: b.applyCentralImpulse(bt(force)); break;
        case ForceMode::VelocityChange: b.applyCentralImpulse(bt(force) * mass); break;
    }
    b.activate(true);
}

void BulletPhysicsWorld::set_gravity(Vector3 gravity) {
    if (!finite(gravity)) return;
    impl_->world.setGravity(bt(gravity));
    // Bullet's own setGravity passes over sleeping bodies, so each body that uses gravity is set
    // here too; this does not wake them.
    for (auto& o : impl_->objects)
        if (o && o->body && o->desc.gravity) o->body->setGravity(bt(gravity));
}

void BulletPhysicsWorld::step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    // The damping factor depends on dt, so it is recomputed when the step changes and otherwise
    // left as it is.
    if (dt != impl_->last_dt) {
        impl_->last_dt = dt;
        for (auto& o : impl_->objects)
            if (o && o->body) o->body->setDamping(damping(o->desc.drag, dt), damping(o->desc.angular_drag, dt));
    }
    // No sub-steps: exactly one internal step of dt, so the fixed-step pass is the physics step.
    impl_->world.stepSimulation(dt, 0, dt);
}

void BulletPhysicsWorld::set_max_pairs(std::size_t pairs) { impl_->pairs.max_pairs = pairs; }

std::size_t BulletPhysicsWorld::take_refused_pairs() { return std::exchange(impl_->pairs.refused, 0); }

namespace {

bool is_trigger(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

/// The deepest point of a fresh narrow-phase test of one pair, oriented from `b` towards `a`.
struct DeepestPoint final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* a;
    bool found = false;
    PhysicsContact contact;
    explicit DeepestPoint(const btCollisionObject* first) : a(first) {}
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const btScalar distance = p.getDistance();
        if (found && !(distance < contact.distance)) return 0;
        found = true;
        const bool swapped = w0->getCollisionObject() != a;
        contact.point = kx((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
        contact.normal = kx(swapped ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
        contact.distance = distance;
        return 0;
    }
};

}  // namespace

void BulletPhysicsWorld::contacts(std::vector<PhysicsContact>& out) const {
    // One manifold per pair of objects, or per pair of children for compound shapes. A solid
    // pair's manifold is refreshed by every narrow-phase pass, but a trigger's is not kept apart
    // by the solver, and a point made as a shape entered it can read as ever deeper while the shape
    // leaves through the far side: a trigger's pair is tested afresh, once, from the current places.
    btDispatcher& dispatcher = impl_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    impl_->tested_pairs.clear();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* body0 = m->getBody0();
        const btCollisionObject* body1 = m->getBody1();
        const auto* a = static_cast<const Impl::Object*>(body0->getUserPointer());
        const auto* b = static_cast<const Impl::Object*>(body1->getUserPointer());
        if (!a || !b || a == b) continue;
        PhysicsContact c;
        if (is_trigger(body0) || is_trigger(body1)) {
            const std::pair<PhysicsId, PhysicsId> key(std::min(a->id, b->id), std::max(a->id, b->id));
            if (std::find(impl_->tested_pairs.begin(), impl_->tested_pairs.end(), key) != impl_->tested_pairs.end())
                continue;
            impl_->tested_pairs.push_back(key);
            DeepestPoint deepest(body0);
            impl_->world.contactPairTest(const_cast<btCollisionObject*>(body0), const_cast<btCollisionObject*>(body1),
                                         deepest);
            if (!deepest.found) continue;
            c = deepest.contact;
        } else {
            int k = 0;
            for (int p = 1; p < points; ++p)
                if (m->getContactPoint(p).getDistance() < m->getContactPoint(k).getDistance()) k = p;
            const btManifoldPoint& p = m->getContactPoint(k);
            c.point = kx((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
            c.normal = kx(p.m_normalWorldOnB);
            c.distance = p.getDistance();
        }
        c.a = a->id;
        c.b = b->id;
        out.push_back(c);
    }
}

namespace {

// Shared by all three queries: the object's layer bit must be in the mask, and triggers count when
// the filter asks for them.
bool passes(const btBroadphaseProxy* proxy, const QueryFilter& filter) {
    if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & filter.layer_mask)) return false;
    if (filter.hit_triggers) return true;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

}  // namespace

namespace {

using shape_queries::Vec;

Vec dv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Vector3 fv(Vec v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

/// A child shape's frame in the world, in double: `rotation` rows are the shape's axes.
struct Frame {
    Vec centre;
    Vec axes[3];  // world directions of the shape's x, y and z
    /// A world point or direction in the shape's frame, and back.
    Vec point_in(Vec p) const { return direction_in(p - centre); }
    Vec direction_in(Vec d) const { return {dot(axes[0], d), dot(axes[1], d), dot(axes[2], d)}; }
    Vec direction_out(Vec d) const { return axes[0] * d.x + axes[1] * d.y + axes[2] * d.z; }
};

Frame frame_of(const btCollisionObject& object, const btVector3& local_centre) {
    const btTransform& t = object.getWorldTransform();
    const btMatrix3x3& basis = t.getBasis();
    Frame f;
    f.centre =
        dv(t.getOrigin()) + Vec{dot(dv(basis.getRow(0)), dv(local_centre)), dot(dv(basis.getRow(1)), dv(local_centre)),
                                dot(dv(basis.getRow(2)), dv(local_centre))};
    for (int a = 0; a < 3; ++a) f.axes[a] = dv(basis.getColumn(a));
    return f;
}

/// The direction made unit in double, so that distances along it are exact.
Vec unit_direction(Vector3 d) {
    const Vec v{d.x, d.y, d.z};
    return v * (1.0 / std::sqrt(dot(v, v)));
}

/// The straight part of a capsule: half the distance between its caps' centres.
double half_segment(const ShapeDesc& s) { return std::max(static_cast<double>(s.height) * 0.5 - s.radius, 0.0); }

std::optional<shape_queries::RayHit> ray_shape(const ShapeDesc& s, Vec origin, Vec direction, double max_distance) {
    switch (s.kind) {
        case ShapeKind::Box: return shape_queries::ray_box(origin, direction, dv(bt(s.half_extents)), max_distance);
        case ShapeKind::Sphere: return shape_queries::ray_sphere(origin, direction, s.radius, max_distance);
        case ShapeKind::Capsule:
            return shape_queries::ray_capsule(origin, direction, s.radius, half_segment(s), s.axis, max_distance);
    }
    return std::nullopt;
}

bool sphere_overlaps_shape(const ShapeDesc& s, Vec centre, double radius) {
    switch (s.kind) {
        case ShapeKind::Box: return shape_queries::sphere_overlaps_box(centre, radius, dv(bt(s.half_extents)));
        case ShapeKind::Sphere: return shape_queries::sphere_overlaps_sphere(centre, radius, s.radius);
        case ShapeKind::Capsule:
            return shape_queries::sphere_overlaps_capsule(centre, radius, s.radius, half_segment(s), s.axis);
    }
    return false;
}

}  // namespace

PhysicsRayHit BulletPhysicsWorld::raycast(Vector3 origin, Vector3 direction, float max_distance,
                                          const QueryFilter& filter) const {
    if (!finite(origin) || !finite(direction) || !(max_distance > 0.0f) || impl_->world.getNumCollisionObjects() == 0)
        return {};
    // The broadphase walks the ray only as far as the far corner of the world's bounds, since
    // nothing lies beyond it; the shapes are then tested exactly, in double, over the whole ray.
    btVector3 lo, hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    const btVector3 from = bt(origin);
    const btVector3 reach((std::max)(std::fabs(from.x() - lo.x()), std::fabs(from.x() - hi.x())),
                          (std::max)(std::fabs(from.y() - lo.y()), std::fabs(from.y() - hi.y())),
                          (std::max)(std::fabs(from.z() - lo.z()), std::fabs(from.z() - hi.z())));
    const float length = std::min(max_distance, static_cast<float>(reach.length()) + 1.0f);
    if (!std::isfinite(length)) return {};
    const btVector3 to = from + bt(direction) * length;

    // The nearest exact hit among the shapes whose bounds the ray crosses; a tie keeps the shape
    // found first.
    struct Nearest final : btBroadphaseRayCallback {
        const QueryFilter& filter;
        Vec origin, direction;
        double best;
        const Impl::Object* object = nullptr;
        std::size_t child = 0;
        shape_queries::Vec normal;
        Nearest(const QueryFilter& f, Vec o, Vec d, double limit) : filter(f), origin(o), direction(d), best(limit) {}
        bool process(const btBroadphaseProxy* proxy) override {
            if (!passes(proxy, filter)) return true;
            const auto* body = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* o = static_cast<const Impl::Object*>(body->getUserPointer());
            if (!o) return true;
            for (std::size_t i = 0; i < o->query_shapes.size(); ++i) {
                const Frame f = frame_of(*body, o->query_centres[i]);
                const auto hit = ray_shape(o->query_shapes[i], f.point_in(origin), f.direction_in(direction), best);
                if (!hit || (this->object && hit->distance >= best)) continue;
                best = hit->distance;
                object = o;
                child = i;
                normal = f.direction_out(hit->normal);
            }
            return true;
        }
    } nearest(filter, dv(from), unit_direction(direction), static_cast<double>(max_distance));
    const btVector3 ray = to - from;
    const btVector3 unit = ray.normalized();
    for (int a = 0; a < 3; ++a) {
        nearest.m_rayDirectionInverse[a] = unit[a] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / unit[a];
        nearest.m_signs[a] = nearest.m_rayDirectionInverse[a] < 0;
    }
    nearest.m_lambda_max = unit.dot(ray);
    impl_->broadphase.rayTest(from, to, nearest);
    if (!nearest.object) return {};
    PhysicsRayHit hit;
    hit.collider = nearest.object->colliders[nearest.child];
    hit.distance = static_cast<float>(nearest.best);
    hit.point = fv(nearest.origin + nearest.direction * nearest.best);
    // Unit in double; a rotation of the shape's axes keeps it so up to float rounding.
    hit.normal = fv(nearest.normal * (1.0 / std::sqrt(dot(nearest.normal, nearest.normal))));
    return hit;
}

void BulletPhysicsWorld::overlap_sphere(Vector3 centre, float radius, const QueryFilter& filter,
                                        std::vector<Collider*>& out) const {
    if (!finite(centre) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    // The shapes whose bounds meet the sphere's, then each tested exactly.
    struct Collect final : btDbvt::ICollide {
        const QueryFilter& filter;
        Vec centre;
        double radius;
        std::vector<Collider*>& out;
        Collect(const QueryFilter& f, Vec c, double r, std::vector<Collider*>& o)
            : filter(f), centre(c), radius(r), out(o) {}
        void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
            if (!passes(proxy, filter)) return;
            const auto* body = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* o = static_cast<const Impl::Object*>(body->getUserPointer());
            if (!o) return;
            for (std::size_t i = 0; i < o->query_shapes.size(); ++i) {
                const Frame f = frame_of(*body, o->query_centres[i]);
                if (sphere_overlaps_shape(o->query_shapes[i], f.point_in(centre), radius)) out.push_back(o->colliders[i]);
            }
        }
    } collect(filter, dv(bt(centre)), radius, out);
    const btVector3 c = bt(centre), r(radius, radius, radius);
    const btDbvtVolume volume = btDbvtVolume::FromMM(c - r, c + r);
    for (const btDbvt& set : impl_->broadphase.m_sets)
        if (set.m_root) set.collideTVNoStackAlloc(set.m_root, volume, impl_->bounds_stack, collect);
}

// A coarse search by bounding boxes, so a collider may be reported though its shape lies outside
// the box. A box of zero size is accepted, an inverted one finds nothing.
void BulletPhysicsWorld::overlap_bounds(Vector3 lo, Vector3 hi, const QueryFilter& filter,
                                        std::vector<Collider*>& out) const {
    if (!finite(lo) || !finite(hi) || lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return;
    // The broadphase's two trees (moving and settled proxies) walked with a kept stack: the
    // broadphase's own aabbTest allocates a stack per call.
    struct Collect final : btDbvt::ICollide {
        const QueryFilter& filter;
        std::vector<Collider*>& out;
        Collect(const QueryFilter& f, std::vector<Collider*>& o) : filter(f), out(o) {}
        void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
            if (!passes(proxy, filter)) return;
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* o = static_cast<const Impl::Object*>(object->getUserPointer());
            if (!o) return;
            // The tree holds one box per object, so a compound adds all its colliders, even those
            // far from the searched box.
            for (Collider* c : o->colliders) out.push_back(c);
        }
    } collect(filter, out);
    const btDbvtVolume volume = btDbvtVolume::FromMM(bt(lo), bt(hi));
    for (const btDbvt& set : impl_->broadphase.m_sets)
        if (set.m_root) set.collideTVNoStackAlloc(set.m_root, volume, impl_->bounds_stack, collect);
}

std::unique_ptr<PhysicsWorld> make_bullet_physics_world() { return std::make_unique<BulletPhysicsWorld>(); }

}  // namespace korvex
