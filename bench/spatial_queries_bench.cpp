// The physics-facing spatial actions against plain Bullet on the same world of 10,000 static
// colliders: RaycastFromScreen per cast (camera ray, layer mask, the cast, the stored outputs and
// the machine's last hit) against rayTest on the same rays, and GetNextPhysicsOverlapSphere's
// query (DoOverlap) against contactTest with a sphere at the same centres. Each pair runs in one
// process, their repetitions interleaved; the program prints the ratios of the medians at the end.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "korvex/host/backends/bullet/bullet_physics_world.h"
#include "korvex/host/physics/collider.h"
#include "korvex/host/physics/physics_scene.h"
#include "korvex/host/register_host.h"
#include "korvex/host/render/camera.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"
#include "korvex/spatial/get_next_physics_overlap_sphere.h"
#include "korvex/spatial/raycast_from_screen.h"
#include "korvex/spatial/register_spatial.h"
#include "support/median_ratio_reporter.h"

namespace korvex {
namespace {

constexpr float kDistance = 100.0f;
// The radius goes both to the action and to the raw side's btSphereShape, so the two overlap
// queries search the same volume.
constexpr float kRadius = 3.0f;
// In two's complement -5 is ~4, so only bit 2 is clear. The actions built below are given no layer
// list, and the raw queries use this value to filter alike.
constexpr std::int32_t kMask = -5;  // the empty layer list: every layer but 2

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        register_spatial(reg);
        return reg;
    }();
    return r;
}

/// 10,000 static unit boxes and spheres on a 100 x 100 grid with 2 m spacing, on layers 0..7 (the
/// world of bench/physics_bench.cpp); a camera 80 m above its middle looking down; one machine
/// whose state holds both actions, entered in the first frame.
struct Bench {
    // Owns the scene; the raw pointers below point into it and are valid only as long as it lives.
    std::unique_ptr<World> world;
    Camera* camera = nullptr;
    RaycastFromScreen* cast = nullptr;
    GetNextPhysicsOverlapSphere* overlap = nullptr;
    Variable* screen = nullptr;
    Variable* centre = nullptr;
    std::vector<Vector3> screen_points;
    std::vector<Vector3> centres;

    Bench() {
        world = std::make_unique<World>(registry());
        for (int i = 0; i < 10000; ++i) {
            GameObject& g = world->scene().create("Static");
            // The column gives x, the row gives z, and y cycles through five heights from 0 to 2.
            // For i = 1234 that is x = 68, y = 1.5 (8638 % 5 = 3) and z = 24.
            g.transform().set_position({static_cast<float>(i % 100) * 2.0f, static_cast<float>(i * 7 % 5) * 0.5f,
                                        static_cast<float>(i / 100) * 2.0f});
            // With kMask leaving out layer 2, 1,250 of the 10,000 colliders have to be filtered
            // away by each query.
            g.set_layer(i % 8);
            if (i % 3) g.add_component<BoxCollider>();
            else g.add_component<SphereCollider>().set_radius(0.6f);
        }
        GameObject& eye = world->scene().create("Camera");
        // The grid runs from 0 to 198 on x and z, so 99 is its middle. From a height of 80, a cast
        // of kDistance straight down reaches y = 0 with about 20 to spare.
        eye.transform().set_position({99, 80, 99});
        eye.transform().set_rotation(Quaternion::euler({90, 0, 0}));
        camera = &eye.add_component<Camera>();
        camera->is_main = true;

        auto& m = world->scene().create("Queries").add_component<StateMachine>();
        m.set_name("M");
        // This address and those of the variables after it are used once more variables have been
        // added, so add_variable must not move earlier ones.
        screen = &m.add_variable(Variable("screen", Kind::Vector));
        centre = &m.add_variable(Variable("centre", Kind::Vector));
        Variable& did_hit = m.add_variable(Variable("didHit", Kind::Bool));
        Variable& hit_object = m.add_variable(Variable("hitObject", Kind::GameObject));
        Variable& found = m.add_variable(Variable("found", Kind::GameObject));
        State& s = m.add_state("Query");
        cast = &m.add_action<RaycastFromScreen>(s);
        // Binding to a variable lets the benchmark feed a new point to each cast by setting
        // `screen`, without touching the action.
        cast->fromScreenPosition.bind(screen);
        cast->distance = FloatParam(kDistance);
        cast->storeDidHit.bind(&did_hit);
        cast->storeHitObject.bind(&hit_object);
        overlap = &m.add_action<GetNextPhysicsOverlapSphere>(s);
        overlap->fromPosition.bind(centre);
        overlap->radius = FloatParam(kRadius);
        overlap->overlapingGameObject.bind(&found);
        overlap->loopEvent = EventParam("LOOP");
        overlap->finishedEvent = EventParam("DONE");
        world->step();  // enters the state: the camera is chosen

        // The fixed seed gives the same points on each run with the same standard library, so
        // results can be compared between runs.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(0.0f, 1920.0f), y(0.0f, 1080.0f), across(0.0f, 198.0f);
        // 1024 is a power of two, which lets the loops wrap their index with `& 1023`: index 1030
        // reads entry 6. A different count needs a different mask.
        for (int i = 0; i < 1024; ++i) {
            screen_points.push_back({x(rng), y(rng), 0});
            // The centres cover the grid's full extent at y = 1, midway between its lowest and
            // highest rows of colliders.
            centres.push_back({across(rng), 1.0f, across(rng)});
        }
    }
};

// Built on the first call and shared by all four benchmarks, so both sides of a ratio query the
// same colliders.
Bench& shared_scene() {
    static Bench b;
    return b;
}

btDiscreteDynamicsWorld& bullet() {
    // The cast is on a reference, so a physics service that is not the Bullet one throws
    // std::bad_cast instead of giving a null pointer.
    return dynamic_cast<BulletPhysicsWorld&>(shared_scene().world->services().get<PhysicsWorld>()).bullet();
}

void RaycastFromScreen_Action(benchmark::State& state) {
    Bench& b = shared_scene();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // Setting the variable is inside the timed loop, so its cost counts towards the action.
        b.screen->set_value(b.screen_points[i++ & 1023]);
        b.cast->DoRaycastFromScreen();
        // Adds 0 or 1. The resulting hit_rate should be close to the raw benchmark's; a clear gap
        // would mean that the two are not doing the same work.
        hits += b.cast->machine().last_raycast_hit().has_collider();
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void RaycastFromScreen_RawBullet(benchmark::State& state) {
    Bench& b = shared_scene();
    btDiscreteDynamicsWorld& world = bullet();
    std::vector<Ray> rays;
    // The rays are worked out before the timing, so the camera's share of the work weighs on the
    // action alone and this loop measures little beyond the cast.
    for (const Vector3& p : b.screen_points) rays.push_back(b.camera->screen_point_to_ray(p));
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ & 1023];
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        const btVector3 to = from + btVector3(r.direction.x, r.direction.y, r.direction.z) * kDistance;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        // Bullet tests the filter in both directions. A group with all bits set meets any nonzero
        // mask on a collider, which leaves kMask to decide.
        cb.m_collisionFilterGroup = -1;
        cb.m_collisionFilterMask = kMask;
        world.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void OverlapQuery_Action(benchmark::State& state) {
    Bench& b = shared_scene();
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        b.centre->set_value(b.centres[i++ & 1023]);
        b.overlap->DoOverlap();
        // Reads the size of the list the query left behind, giving the average number of overlaps
        // for comparison with the raw count.
        total += b.overlap->overlaps().size();
    }
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

void OverlapQuery_RawBullet(benchmark::State& state) {
    Bench& b = shared_scene();
    btDiscreteDynamicsWorld& world = bullet();
    btSphereShape sphere(kRadius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    struct Collect final : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*> found;
        const btCollisionObject* self = nullptr;
        btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* other, int, int) override {
            if (pt.getDistance() <= 0)
                found.push_back(other->getCollisionObject() == self ? a->getCollisionObject() : other->getCollisionObject());
            return 0;
        }
    } collect;
    collect.self = &probe;
    collect.m_collisionFilterGroup = -1;
    collect.m_collisionFilterMask = kMask;
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        const Vector3 c = b.centres[i++ & 1023];
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        collect.found.clear();
        world.contactTest(&probe, collect);
        total += collect.found.size();
        benchmark::DoNotOptimize(collect.found.data());
    }
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}

}  // namespace
}  // namespace korvex

int main(int argc, char** argv) {
    using namespace korvex;
    for (auto [name, fn] : {std::pair{"raycast/RaycastFromScreen", &RaycastFromScreen_Action},
                            std::pair{"raycast/raw_bullet_rayTest", &RaycastFromScreen_RawBullet},
                            std::pair{"overlap/GetNextPhysicsOverlapSphere_DoOverlap", &OverlapQuery_Action},
                            std::pair{"overlap/raw_bullet_contactTest", &OverlapQuery_RawBullet}})
        benchmark::RegisterBenchmark(name, fn)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
    // Repetitions of the four benchmarks run interleaved, so that a change in machine load meets
    // both sides of a ratio alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    shared_scene();  // build the world before the first timing
    korvex::bench::MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.print_ratio("RaycastFromScreen per cast / raw rayTest", "raycast/RaycastFromScreen",
                         "raycast/raw_bullet_rayTest", korvex::bench::MedianRatioReporter::Unit::Microseconds);
    reporter.print_ratio("GetNextPhysicsOverlapSphere query / raw contactTest",
                         "overlap/GetNextPhysicsOverlapSphere_DoOverlap", "overlap/raw_bullet_contactTest",
                         korvex::bench::MedianRatioReporter::Unit::Microseconds);
    benchmark::Shutdown();
    return 0;
}
