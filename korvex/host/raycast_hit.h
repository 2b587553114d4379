#pragma once
// The record of a ray-cast hit, kept per state machine as its last hit.

#include "korvex/host/object_ref.h"
#include "korvex/host/vector3.h"

namespace korvex {

struct RaycastHit {
    bool hit = false;
    ObjectRef object;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
};

}  // namespace korvex
