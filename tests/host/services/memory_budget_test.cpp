// The world's memory budget: readings, refusals and sizes, and what asks it (array growth,
// clones, particle buffers, the physics world's touching pairs) refused with a message instead of
// an allocation failure.

#include "korvex/host/services/memory_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime_support.h"
#include "korvex/host/actions/resize_array.h"
#include "korvex/host/backends/bullet/bullet_physics_world.h"
#include "korvex/host/particles/particle_system.h"
#include "korvex/host/physics/collider.h"
#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/services/memory_statistics.h"

namespace korvex::test {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

TEST(MemoryBudget, GrantsWithinTheLimitAndReadsAgainToSeeFrees) {
    std::int64_t allocated = 60 * kMiB;
    int readings = 0;
    MemoryBudget budget(64 * kMiB, [&] {
        ++readings;
        return allocated;
    });
    // What is granted is then allocated, as the callers do.
    budget.require(3 * kMiB, "a");
    allocated += 3 * kMiB;
    EXPECT_EQ(readings, 1);
    budget.require(kMiB / 2, "b");  // within the headroom of that reading
    allocated += kMiB / 2;
    EXPECT_EQ(readings, 1);
    try {
        budget.require(kMiB, "a clone of \"X\"");
        FAIL() << "past the limit";
    } catch (const MemoryBudgetError& e) {
        EXPECT_STREQ(e.what(),
                     "memory budget: a clone of \"X\" needs 1 MiB, and 63.5 MiB of the world's 64 MiB are "
                     "in use (the limit is set with --max-memory)");
    }
    // Right after a refusal a storm of requests is refused on that reading...
    for (int i = 0; i < 10; ++i) EXPECT_THROW(budget.require(kMiB, "x"), MemoryBudgetError);
    EXPECT_EQ(readings, 2);
    // ...and memory freed since is seen at the next reading, a few dozen requests on.
    allocated = 10 * kMiB;
    int refused = 0;
    for (int i = 0; i < 100; ++i) {
        try {
            budget.require(1, "y");
        } catch (const MemoryBudgetError&) {
            ++refused;
        }
    }
    EXPECT_LT(refused, 64);
    EXPECT_NO_THROW(budget.require(50 * kMiB, "z"));
    // A count of items whose product overflows is refused, not wrapped round.
    EXPECT_THROW(budget.require(std::numeric_limits<std::uint64_t>::max() / 2, 4, "w"), MemoryBudgetError);
}

TEST(MemoryBudget, SizesAreReadAndWritten) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t bytes;
    } cases[] = {
        {"4G", true, std::uint64_t{4} << 30},
        {"512M", true, 512 * kMiB},
        {"64MiB", true, 64 * kMiB},
        {"2gb", true, std::uint64_t{2} << 30},
        {"1000000", true, 1000000},
        {"1T", true, std::uint64_t{1} << 40},
        {"", false, 0},
        {"G", false, 0},
        {"1.5G", false, 0},
        {"-1G", false, 0},
        {"4X", false, 0},
        {"4GiBs", false, 0},
        {"99999999999999999999", false, 0},
        {"20000000000T", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t bytes = 0;
        EXPECT_EQ(parse_bytes(c.text, bytes), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
    EXPECT_EQ(describe_bytes(12), "12 bytes");
    EXPECT_EQ(describe_bytes(1536), "1.5 KiB");
    EXPECT_EQ(describe_bytes(std::uint64_t{96} << 30), "96 GiB");
}

/// A world whose memory statistics are pinned 1 KiB under a budget of 64 MiB.
class MemoryBudgetWorldTest : public RuntimeTest {
protected:
    MemoryBudgetWorldTest() {
        WorldSettings s = world_->settings();
        s.max_memory = 64 * kMiB;
        world_->set_settings(s);
        world_->services().set<MemoryStatistics>(std::make_unique<FixedMemoryStatistics>(64 * kMiB - 1024));
    }
    bool logged(std::string_view fragment) const {
        for (const LogLine& l : log_->lines)
            if (l.text.find(fragment) != std::string::npos) return true;
        return false;
    }
};

TEST_F(MemoryBudgetWorldTest, ArrayGrowthPastTheBudgetIsRefusedAndTheArrayKept) {
    StateMachine& m = machine();
    Variable& v = m.add_variable(Variable::make_array("a", Kind::Int));
    v.array().resize(2);
    State& s = m.add_state("S");
    auto& resize = m.add_action<ResizeArray>(s);
    resize.array.bind(&v);
    resize.newSize = IntParam(2147483647);
    world_->step();
    EXPECT_TRUE(logged("ResizeArray: memory budget: ResizeArray to 2147483647 elements needs "));
    EXPECT_EQ(v.array().size(), 2u);
    EXPECT_FALSE(resize.finished());
}

TEST_F(MemoryBudgetWorldTest, ClonesAndParticleBuffersPastTheBudgetAreRefused) {
    GameObject& original = world_->scene().create("Original");
    original.add_component<StateMachine>().set_name("M");
    world_->step();
    const std::size_t objects = world_->scene().object_count();
    EXPECT_THROW(world_->scene().clone(original), MemoryBudgetError);
    EXPECT_EQ(world_->scene().object_count(), objects);  // nothing half made

    auto& ps = world_->scene().create("P").add_component<ParticleSystem>();
    EXPECT_THROW(ps.set_max_particles(ParticleSystem::kMaxParticlesLimit), MemoryBudgetError);
}

TEST_F(MemoryBudgetWorldTest, BodiesPiledAtOnePointKeepTheirPairsWithinTheBudgetsShare) {
    // A quarter of 64 MiB at 4 KiB a pair is 4096 pairs; 100 boxes at one point make 4950.
    for (int i = 0; i < 100; ++i) {
        GameObject& g = world_->scene().create("B" + std::to_string(i));
        g.add_component<BoxCollider>();
        g.add_component<RigidBody>();
    }
    world_->run(3);  // past the first fixed step
    EXPECT_TRUE(
        logged("memory budget: the physics world holds 4096 touching pairs of colliders, its share of the "
               "budget, and simulates no more"));
}

TEST(MemoryBudgetPhysics, TouchingPairsPastTheBoundAreRefusedAndCounted) {
    // A pile of bodies at one point makes a pair of every two; the bound keeps 10 of them.
    auto physics = make_bullet_physics_world();
    physics->set_max_pairs(10);
    const ShapeDesc box;
    const BodyDesc body;
    for (int i = 0; i < 20; ++i) {
        PhysicsObjectDesc d;
        d.shapes = std::span(&box, 1);
        d.body = &body;
        physics->create(d);
    }
    physics->step(0.02f);
    EXPECT_GT(physics->take_refused_pairs(), 0u);
    EXPECT_EQ(physics->take_refused_pairs(), 0u);  // taken
}

}  // namespace
}  // namespace korvex::test
