#pragma once
// The record of a ray-cast hit, kept per state machine as its last hit.

#include "korvex/host/math/vector3.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

struct RaycastHit {
    bool hit = false;
    ObjectRef object;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
};

}  // namespace korvex
