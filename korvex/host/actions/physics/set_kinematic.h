#pragma once
// Makes an object's RigidBody kinematic (moved only by its transform; it pushes dynamic bodies but
// is not pushed) or dynamic again.

#include "korvex/host/actions/physics/body_action.h"

namespace korvex {

class SetKinematic final : public BodyAction {
public:
    static constexpr std::string_view kClassName = "SetKinematic";

    BoolParam kinematic{true};

    void describe(Fields& f) override {
        describe_object(f);
        f.add("kinematic", kinematic, {.required = true, .help = "true: kinematic; false: dynamic"});
    }

private:
    void apply(RigidBody& body) override { body.set_kinematic(kinematic.value()); }
};

}  // namespace korvex
