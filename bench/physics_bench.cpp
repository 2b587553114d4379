// The physics service against plain Bullet on the same world: one fixed step of 1,000 dynamic
// bodies, and ray casts and sphere overlaps among 10,000 static colliders. Each pair runs in one
// process; compare the per-iteration times of the service and the raw rows.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "korvex/host/backends/bullet/bullet_physics_world.h"
#include "korvex/host/physics/collider.h"
#include "korvex/host/physics/physics_scene.h"
#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

// Each measured operation comes as a pair: one function goes through the korvex service, the other
// calls the Bullet world that backs the same kind of scene, reached through bullet_of. The step
// pair builds a new falling_world for each run, because stepping changes it. The query pairs share
// one static_world and one list of probes, built on first use and then only read, so both sides
// meet the same geometry and the same inputs. Scenes are synced before they are handed out, since
// the raw side never goes through PhysicsScene.
const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        return reg;
    }();
    return r;
}

// The cast is to a reference, so a world whose PhysicsWorld is another backend throws
// std::bad_cast here instead of yielding a null pointer.
btDiscreteDynamicsWorld& bullet_of(World& world) {
    return dynamic_cast<BulletPhysicsWorld&>(world.services().get<PhysicsWorld>()).bullet();
}

/// 1,000 boxes and spheres falling in a loose 10 x 10 x 10 lattice onto a ground box.
std::unique_ptr<World> falling_world() {
    auto world = std::make_unique<World>(registry());
    GameObject& ground = world->scene().create("Ground");
    // Half the box's height below zero, which puts its top face at y = 0.
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<BoxCollider>().set_size({100, 1, 100});
    for (int i = 0; i < 1000; ++i) {
        GameObject& g = world->scene().create("Body");
        // The digits of i are the lattice coordinates: i = 234 gives column 4, layer 2 and row 3,
        // so x = 4 * 1.5 - 7 = -1, y = 1 + 2 * 1.5 = 4 and z = 3 * 1.5 - 7 = -2.5.
        g.transform().set_position({static_cast<float>(i % 10) * 1.5f - 7.0f, 1.0f + static_cast<float>(i / 100) * 1.5f,
                                    static_cast<float>(i / 10 % 10) * 1.5f - 7.0f});
        if (i % 2) g.add_component<BoxCollider>();
        else g.add_component<SphereCollider>();
        g.add_component<RigidBody>();
    }
    world->services().get<PhysicsScene>().sync();
    return world;
}

// The first 150 steps of the fall (3 s: the lattice lands and piles up), one step per iteration.
void FixedStep1000Bodies_Service(benchmark::State& state) {
    auto world = falling_world();
    PhysicsScene& physics = world->services().get<PhysicsScene>();
    for (auto _ : state) physics.step(0.02f);
}
// The iteration count is fixed because a step's cost changes as the bodies land; a count chosen by
// the library would average a different part of the fall in each row. Each repetition calls the
// function again and so starts from a new lattice.
BENCHMARK(FixedStep1000Bodies_Service)->Iterations(150)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void FixedStep1000Bodies_RawBullet(benchmark::State& state) {
    auto world = falling_world();
    btDiscreteDynamicsWorld& bullet = bullet_of(*world);
    // With zero substeps allowed, Bullet advances by exactly the time passed in, once per call,
    // with no leftover time carried over or interpolated.
    for (auto _ : state) bullet.stepSimulation(0.02f, 0, 0.02f);
}
BENCHMARK(FixedStep1000Bodies_RawBullet)->Iterations(150)->Repetitions(5)->Unit(benchmark::kMicrosecond);

/// 10,000 static unit boxes and spheres on a 100 x 100 grid with 2 m spacing, on layers 0..7.
World& static_world() {
    static std::unique_ptr<World> world = [] {
        auto w = std::make_unique<World>(registry());
        for (int i = 0; i < 10000; ++i) {
            GameObject& g = w->scene().create("Static");
            // The height cycles through five values from 0 to 2: i = 3 gives 21 % 5 = 1, so y =
            // 0.5.
            g.transform().set_position({static_cast<float>(i % 100) * 2.0f, static_cast<float>(i * 7 % 5) * 0.5f,
                                        static_cast<float>(i / 100) * 2.0f});
            g.set_layer(i % 8);
            if (i % 3) g.add_component<BoxCollider>();
            else g.add_component<SphereCollider>().set_radius(0.6f);
        }
        w->services().get<PhysicsScene>().sync();
        return w;
    }();
    return *world;
}

struct Probe {
    Vector3 origin, direction, centre;
};

const std::vector<Probe>& probes() {
    static const std::vector<Probe> p = [] {
        // The fixed seed gives the same probes in every run of the same build.
        std::mt19937 rng(7);
        // The range of across is the grid's extent, 99 * 2 = 198. With a tilt of at most 0.3 on
        // each axis, a ray from y = 20 reaches y = 0 after less than 22 units, well within the 100
        // allowed.
        std::uniform_real_distribution<float> across(0.0f, 198.0f), tilt(-0.3f, 0.3f);
        std::vector<Probe> out;
        for (int i = 0; i < 1024; ++i) {
            const Vector3 origin{across(rng), 20.0f, across(rng)};
            out.push_back({origin, Vector3{tilt(rng), -1.0f, tilt(rng)}.normalized(), {across(rng), 1.0f, across(rng)}});
        }
        return out;
    }();
    return p;
}

// In two's complement -5 has every bit set except bit 2.
constexpr std::int32_t kMask = -5;  // every layer but 2

void Raycast10000_Service(benchmark::State& state) {
    PhysicsQueries& physics = static_world().physics();
    const auto& p = probes();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The list holds 1,024 probes, a power of two, so the mask wraps the index without a
        // division.
        const Probe& q = p[i++ & 1023];
        const RaycastHit hit = physics.raycast(Ray{q.origin, q.direction}, 100.0f, kMask);
        hits += hit.has_collider();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(Raycast10000_Service);

void Raycast10000_RawBullet(benchmark::State& state) {
    btDiscreteDynamicsWorld& bullet = bullet_of(static_world());
    const auto& p = probes();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Probe& q = p[i++ & 1023];
        const btVector3 from(q.origin.x, q.origin.y, q.origin.z);
        // Bullet takes two end points, so the unit direction is scaled to the 100 units that the
        // service gets as its maximum distance.
        const btVector3 to = from + btVector3(q.direction.x, q.direction.y, q.direction.z) * 100.0f;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        // A group with all bits set meets any non-zero mask on the collider's side, which leaves
        // the layer mask below to decide alone.
        cb.m_collisionFilterGroup = -1;
        cb.m_collisionFilterMask = kMask;
        bullet.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(Raycast10000_RawBullet);

void OverlapSphere10000_Service(benchmark::State& state) {
    PhysicsQueries& physics = static_world().physics();
    const auto& p = probes();
    std::vector<ColliderRef> found;
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        physics.overlap_sphere(p[i++ & 1023].centre, 3.0f, kMask, found);
        total += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(OverlapSphere10000_Service);

void OverlapSphere10000_RawBullet(benchmark::State& state) {
    btDiscreteDynamicsWorld& bullet = bullet_of(static_world());
    const auto& p = probes();
    btSphereShape sphere(3.0f);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    struct Collect final : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*> found;
        btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (pt.getDistance() <= 0)
                found.push_back(b->getCollisionObject() == &*self ? a->getCollisionObject() : b->getCollisionObject());
            return 0;
        }
        const btCollisionObject* self = nullptr;
    } collect;
    collect.self = &probe;
    collect.m_collisionFilterGroup = -1;
    collect.m_collisionFilterMask = kMask;
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        const Vector3 c = p[i++ & 1023].centre;
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        collect.found.clear();
        bullet.contactTest(&probe, collect);
        total += collect.found.size();
        benchmark::DoNotOptimize(collect.found.data());
    }
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(OverlapSphere10000_RawBullet);

}  // namespace
}  // namespace korvex

BENCHMARK_MAIN();
