#pragma once
// Base of the actions on an object's RigidBody: the object, and whether the action repeats. A
// single run happens on entry and finishes the action; with everyFrame the action runs in every
// fixed step from then on (where the physics step reads and writes velocities and forces), and
// not on entry as well. An object without a RigidBody warns "Missing component: RigidBody on:
// <name>" and nothing happens.

#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/runtime/component_action.h"

namespace korvex {

class BodyAction : public ComponentAction<RigidBody> {
public:
    /// world: the scene's axes; self: the object's own axes.
    enum class Space { world, self };
    /// Members "world", "self".
    static const EnumType& space_type();

    OwnerParam gameObject;
    bool everyFrame = false;

    void on_preprocess() override {
        if (everyFrame) request_fixed_step();
    }
    void on_enter() override {
        if (everyFrame) return;
        finish();
        run_on_body();
    }
    void on_fixed_step() override {
        if (everyFrame) run_on_body();
    }

protected:
    void describe_object(Fields& f) {
        f.add("gameObject", gameObject, {.required = true, .help = "the object carrying the RigidBody"});
    }
    void describe_every_frame(Fields& f) {
        f.add("everyFrame", everyFrame, {.help = "run in every fixed step instead of once on entry"});
    }
    virtual void apply(RigidBody& body) = 0;

private:
    void run_on_body() {
        if (update_cache(resolve(gameObject))) apply(*cached_component());
    }
};

}  // namespace korvex
