#include "korvex/spatial/register_spatial.h"

#include "korvex/host/runtime/registry.h"
#include "korvex/spatial/convert_string_to_vector3.h"
#include "korvex/spatial/custom_mouse_pick.h"
#include "korvex/spatial/get_next_physics_overlap_sphere.h"
#include "korvex/spatial/lead_target.h"
#include "korvex/spatial/raycast_from_screen.h"
#include "korvex/spatial/vector3_operator_advanced.h"

namespace korvex {

void register_spatial(Registry& registry) {
    registry.add_action<Vector3OperatorAdvanced>(
        "Vector3",
        "Applies one of thirteen operations to two vectors and stores a vector or a float, in the "
        "per-frame, late or fixed-step hook.");
    registry.add_action<ConvertStringToVector3>(
        "Convert", "Reads a vector out of text with a format in which [x], [y] and [z] stand for the numbers.");
    registry.add_action<LeadTarget>(
        "Physics",
        "Computes the point to aim a projectile at so that it meets a moving target, on entry and "
        "every N-th frame.");
    registry.add_action<RaycastFromScreen>(
        "Physics",
        "Casts a ray from a camera through a screen position; stores whether and what it hit, sends an "
        "event on a hit and keeps the hit as the machine's last ray-cast hit.");
    registry.add_action<CustomMousePick>(
        "Input",
        "Picks what lies under the mouse when a screen position lies inside the camera's rectangle; "
        "stores the object, point, normal and distance.");
    registry.add_action<GetNextPhysicsOverlapSphere>(
        "Physics",
        "Delivers the objects overlapping a sphere one per entry of its state, for a loop of states; "
        "sends a loop event per object and a finished event at the end.");
    registry.add_enum(Vector3OperatorAdvanced::vector3_operation_type());
    registry.add_enum(Vector3OperatorAdvanced::update_hook_selector_type());
}

}  // namespace korvex
