// The repeat interval of LeadTarget and RaycastFromScreen: which frames compute, and whether the
// action finishes.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "korvex/host/actions/wait.h"
#include "korvex/spatial/lead_target.h"
#include "korvex/spatial/raycast_from_screen.h"

#include "spatial_support.h"

namespace korvex::test {
namespace {

class RepeatInterval : public SpatialWorld {
protected:
    enum class Kind { Lead, Raycast };

    /// A machine that enters "Run", holding the action, from a per-frame hook of frame 0 (a
    /// zero-length Wait before it), so that its n-th per-frame hook runs in frame n. Returns the
    /// action; `computed` tells, after a frame, whether the action computed in it.
    Action& build(Kind kind, int interval) {
        make_world();
        camera("Cam");
        box("Wall", {0, 0, 10}, {20, 20, 1});
        StateMachine& m = machine("Gun");
        State& wait = m.add_state("Wait");
        State& run = m.add_state("Run");
        m.add_action<Wait>(wait).time = FloatParam(1e-9f);
        m.add_transition(wait, "FINISHED", run);
        Variable& out = variable(m, "out", Vector3{});
        Variable& hit = variable(m, "hit", false);
        out_ = &out;
        hit_ = &hit;
        if (kind == Kind::Lead) {
            auto& lead = m.add_action<LeadTarget>(run);
            lead.theOrigin.set_owner();
            lead.theTarget = GameObjectParam(ObjectRef(world().scene().find("Wall")));
            lead.interceptPosition.bind(&out);
            lead.repeatInterval = IntParam(interval);
            return lead;
        }
        auto& cast = m.add_action<RaycastFromScreen>(run);
        cast.fromScreenPosition = VectorParam(Vector3{400, 200, 0});
        cast.storeDidHit.bind(&hit);
        cast.repeatInterval = IntParam(interval);
        return cast;
    }
    /// Clears the outputs, runs a frame and tells whether they were written.
    bool computed_in_next_frame() {
        out_->set_value(Vector3{-1, -1, -1});
        hit_->set_value(false);
        world().step();
        return out_->get<Vector3>() != Vector3{-1, -1, -1} || hit_->get<bool>();
    }

    Variable* out_ = nullptr;
    Variable* hit_ = nullptr;
};

TEST_F(RepeatInterval, ComputesOnEntryThenEveryNthFrame) {
    struct Case {
        int interval;
        std::set<int> frames;  ///< of 0..9; entry is in frame 0
        bool finished;
    };
    const Case cases[] = {
        {0, {0}, true},   {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false}, {2, {0, 2, 4, 6, 8}, false}, {3, {0, 3, 6, 9}, false},
        {-1, {0}, false},  // never reaches 0 again, and does not finish by itself
    };
    for (const Kind kind : {Kind::Lead, Kind::Raycast}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((kind == Kind::Lead ? "LeadTarget, interval " : "RaycastFromScreen, interval ") +
                         std::to_string(c.interval));
            Action& action = build(kind, c.interval);
            std::set<int> frames;
            for (int f = 0; f < 10; ++f)
                if (computed_in_next_frame()) frames.insert(f);
            EXPECT_EQ(frames, c.frames);
            EXPECT_EQ(action.finished(), c.finished);
            EXPECT_EQ(logged(LogLevel::Error).size(), 0u);
        }
    }
}

}  // namespace
}  // namespace korvex::test
