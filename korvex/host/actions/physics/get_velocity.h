#pragma once
// Reads the velocity of an object's RigidBody in world units per second, along the world's axes or
// the object's own.

#include "korvex/host/actions/physics/body_action.h"

namespace korvex {

class GetVelocity final : public BodyAction {
public:
    static constexpr std::string_view kClassName = "GetVelocity";

    Space space = Space::world;
    VectorParam storeVector;
    FloatParam storeX;
    FloatParam storeY;
    FloatParam storeZ;

    void describe(Fields& f) override {
        describe_object(f);
        f.add("space", space, space_type(), {.help = "world, or self (along the object's own axes)"});
        f.add("storeVector", storeVector, {.help = "vector variable that receives the velocity"});
        f.add("storeX", storeX, {.help = "float variable that receives x"});
        f.add("storeY", storeY, {.help = "float variable that receives y"});
        f.add("storeZ", storeZ, {.help = "float variable that receives z"});
        describe_every_frame(f);
    }

private:
    void apply(RigidBody& body) override {
        Vector3 v = body.velocity();
        if (space == Space::self) v = body.game_object().transform().rotation().inverse() * v;
        if (!storeVector.is_none()) storeVector.set(v);
        if (!storeX.is_none()) storeX.set(v.x);
        if (!storeY.is_none()) storeY.set(v.y);
        if (!storeZ.is_none()) storeZ.set(v.z);
    }
};

}  // namespace korvex
