/*
 * Runs a physics world on Bullet: objects are made from descriptions, moved, pushed, stepped and
 * queried by id. An id leads to an owned record that ties a Bullet object to its shapes, its
 * colliders and the offset between the caller's pose and Bullet's transform. Poses pass through
 * that offset on the way in and its inverse on the way out. Queries go the other way, from a
 * Bullet object through its user pointer to the record and its colliders. A body's settings are
 * written while it is outside the world, then it is added, because Bullet sorts bodies as they
 * enter.
 */
#include "korvex/host/backends/bullet/bullet_physics_world.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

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

// Owns the Bullet world and all that is in it. The parts the world is built from are declared
// before it, so they exist when it is constructed and outlive it.
struct BulletPhysicsWorld::Impl {
    // Kept on the heap and not moved, because Bullet's user pointer holds its address. `object` is
    // declared after the shapes, so it is destroyed before the shapes it points to.
    struct Object {
        std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the children of `compound`, or the one shape
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btEmptyShape> empty;
        std::unique_ptr<btCollisionObject> object;  // a btRigidBody for bodies
        btRigidBody* body = nullptr;
        std::vector<Collider*> colliders;  // per child of the compound, or the one
        // Has no rotation, just the centre of a single shape; it stays the identity for compounds
        // and for bodies without shapes.
        btTransform offset = btTransform::getIdentity();  // object pose -> Bullet transform
        // The settings last applied, read again when damping, gravity or forces depend on them.
        BodyDesc desc;
        int layer = 0;
    };

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Destroyed objects leave a null entry, so loops over this list must test for it.
    std::vector<std::unique_ptr<Object>> objects;  // index = id - 1; ids are never reused
    // The time step that the current damping values were computed for; 0 until the first step.
    float last_dt = 0.0f;
    // Scratch for the sphere query, reused so that a query allocates nothing once warm.
    mutable btSphereShape probe_shape{1};
    // Not part of the world, just handed to contactTest. The const queries change these scratch
    // members, so two queries on one world must not run at the same time.
    mutable btCollisionObject probe;
    mutable btAlignedObjectArray<const btDbvtNode*> bounds_stack;

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Static objects keep their bounds until they are moved (set_pose updates them); only
        // awake bodies are refreshed each step.
        world.setForceUpdateAllAabbs(false);
        probe.setCollisionShape(&probe_shape);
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

// Checks the description, builds the shapes, places the object and adds it to the world. Invalid
// input throws before anything is added, and the partly built record frees itself.
PhysicsId BulletPhysicsWorld::create(const PhysicsObjectDesc& desc) {
    if (desc.layer < 0 || desc.layer > 31)
        throw std::invalid_argument("collision layer " + std::to_string(desc.layer) + " is outside 0..31");
    if (!finite(desc.pose.position))
        throw std::invalid_argument("a physics object needs a finite position");
    // The mass of a kinematic body is not checked, because apply_body replaces it with 0.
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
        shape = o->shapes.back().get();
    } else if (!desc.shapes.empty()) {
        // False leaves out the compound's own bounding tree. Children and colliders are appended
        // in the same order, so a child index from Bullet also indexes `colliders`.
        o->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(desc.shapes.size()));
        for (const ShapeDesc& s : desc.shapes) {
            o->shapes.push_back(make_shape(s));
            btTransform local = btTransform::getIdentity();
            local.setOrigin(bt(s.centre));
            o->compound->addChildShape(local, o->shapes.back().get());
            o->colliders.push_back(s.collider);
        }
        shape = o->compound.get();
    } else {
        // A body may go without shapes and still move under forces; the empty shape stands in
        // because Bullet needs one.
        if (!desc.body) throw std::invalid_argument("a static physics object needs a shape");
        o->empty = std::make_unique<btEmptyShape>();
        shape = o->empty.get();
    }
    btTransform pose(bt(desc.pose.rotation), bt(desc.pose.position));
    pose.getBasis() = btMatrix3x3(bt(desc.pose.rotation).normalized());
    // For an unrotated object at (0, 1, 0) whose shape centre is (0, 0.5, 0), Bullet's origin is
    // (0, 1.5, 0).
    const btTransform placed = pose * o->offset;
    if (desc.body) {
        btRigidBody::btRigidBodyConstructionInfo info(desc.body->mass, nullptr, shape);
        auto body = std::make_unique<btRigidBody>(info);
        o->body = body.get();
        o->object = std::move(body);
        o->object->setWorldTransform(placed);
        // Bullet compares this transform with the current one to find a kinematic body's velocity;
        // left at the identity, the first step would see a jump from the origin.
        o->body->setInterpolationWorldTransform(placed);
        impl_->apply_body(*o, *desc.body, impl_->last_dt > 0 ? impl_->last_dt : 0.02f);
        o->body->setLinearVelocity(bt(desc.body->velocity));
        o->body->setAngularVelocity(bt(desc.body->angular_velocity));
    } else {
        o->object = std::make_unique<btCollisionObject>();
        o->object->setCollisionShape(shape);
        o->object->setWorldTransform(placed);
    }
    // Contacts are still detected but push nothing; passes() reads the same flag to tell triggers
    // apart.
    if (desc.trigger)
        o->object->setCollisionFlags(o->object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o->object->setUserPointer(o.get());
    impl_->add(*o);
    impl_->objects.push_back(std::move(o));
    // The size after the push is the new index plus 1, which keeps 0 free to mean no object.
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

// Finds the nearest hit, or returns an empty result. `direction` is taken to have length 1;
// otherwise the cut and the distance would be in multiples of its length. `max_distance` may be
// infinite.
PhysicsRayHit BulletPhysicsWorld::raycast(Vector3 origin, Vector3 direction, float max_distance,
                                          const QueryFilter& filter) const {
    if (!finite(origin) || !finite(direction) || !(max_distance > 0.0f) || impl_->world.getNumCollisionObjects() == 0)
        return {};
    // Nothing lies beyond the far corner of the world's bounds, so a longer ray (an unlimited one
    // included) is cut there: Bullet works in fractions of the ray, and a needlessly long ray
    // would cost precision in the distance.
    btVector3 lo, hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    const btVector3 from = bt(origin);
    // The farthest bound on each axis: from x = 2 with bounds -10 to 5 the reach is 12. The extra
    // 1 below keeps surfaces at the very edge within the ray.
    const btVector3 reach((std::max)(std::fabs(from.x() - lo.x()), std::fabs(from.x() - hi.x())),
                          (std::max)(std::fabs(from.y() - lo.y()), std::fabs(from.y() - hi.y())),
                          (std::max)(std::fabs(from.z() - lo.z()), std::fabs(from.z() - hi.z())));
    const float length = std::min(max_distance, static_cast<float>(reach.length()) + 1.0f);
    if (!std::isfinite(length)) return {};
    const btVector3 to = from + bt(direction) * length;

    struct Nearest final : btCollisionWorld::RayResultCallback {
        const QueryFilter& filter;
        btVector3 normal;
        int child = 0;
        explicit Nearest(const QueryFilter& f) : filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return passes(proxy, filter); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
            // Bullet drops later hits beyond this fraction, so the last hit stored is the nearest.
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            // For a compound, Bullet puts the child's index in the triangle index; a single shape
            // has no such info and uses 0.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            normal = normal_in_world ? r.m_hitNormalLocal
                                     : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } nearest(filter);
    impl_->world.rayTest(from, to, nearest);
    if (!nearest.hasHit()) return {};
    const auto* o = static_cast<const Impl::Object*>(nearest.m_collisionObject->getUserPointer());
    if (o->colliders.empty()) return {};
    const std::size_t child = nearest.child >= 0 && static_cast<std::size_t>(nearest.child) < o->colliders.size()
                                  ? static_cast<std::size_t>(nearest.child)
                                  : 0;
    PhysicsRayHit hit;
    hit.collider = o->colliders[child];
    // The fraction is of the cut length, not of `max_distance`: 0.25 of a 40 long ray is 10.
    hit.distance = static_cast<float>(nearest.m_closestHitFraction) * length;
    hit.point = origin + direction * hit.distance;
    const btScalar n = nearest.normal.length();
    hit.normal = n > 0 ? kx(nearest.normal / n) : Vector3{};
    return hit;
}

// Appends the colliders that the sphere touches, tested against their real shapes. `out` is
// neither cleared nor checked for repeats.
void BulletPhysicsWorld::overlap_sphere(Vector3 centre, float radius, const QueryFilter& filter,
                                        std::vector<Collider*>& out) const {
    if (!finite(centre) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    impl_->probe_shape.setUnscaledRadius(radius);
    impl_->probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(centre)));

    struct Collect final : btCollisionWorld::ContactResultCallback {
        const QueryFilter& filter;
        const btCollisionObject* probe;
        std::vector<Collider*>& out;
        Collect(const QueryFilter& f, const btCollisionObject* p, std::vector<Collider*>& o)
            : filter(f), probe(p), out(o) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return passes(proxy, filter); }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int index_a,
                                 const btCollisionObjectWrapper* b, int, int index_b) override {
            if (point.getDistance() > 0) return 0;  // near, but apart
            // Bullet may pass the probe on either side, so the side that is not the probe is
            // looked up, along with its own child index.
            const bool other_is_a = a->getCollisionObject() != probe;
            const btCollisionObject* other = other_is_a ? a->getCollisionObject() : b->getCollisionObject();
            const int index = other_is_a ? index_a : index_b;
            const auto* o = static_cast<const Impl::Object*>(other->getUserPointer());
            if (!o || o->colliders.empty()) return 0;
            // An index out of range, such as -1 for a shape that is no compound's child, falls
            // back to the first collider.
            const std::size_t child =
                index >= 0 && static_cast<std::size_t>(index) < o->colliders.size() ? static_cast<std::size_t>(index) : 0;
            out.push_back(o->colliders[child]);
            return 0;
        }
    } collect(filter, &impl_->probe, out);
    impl_->world.contactTest(&impl_->probe, collect);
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
