#include "korvex/host/actions/transform/register_transform_actions.h"

#include "korvex/host/actions/transform/get_child.h"
#include "korvex/host/actions/transform/get_child_count.h"
#include "korvex/host/actions/transform/get_parent.h"
#include "korvex/host/actions/transform/get_position.h"
#include "korvex/host/actions/transform/get_quaternion.h"
#include "korvex/host/actions/transform/get_rotation.h"
#include "korvex/host/actions/transform/get_scale.h"
#include "korvex/host/actions/transform/look_at.h"
#include "korvex/host/actions/transform/move_towards.h"
#include "korvex/host/actions/transform/rotate.h"
#include "korvex/host/actions/transform/set_parent.h"
#include "korvex/host/actions/transform/set_position.h"
#include "korvex/host/actions/transform/set_quaternion.h"
#include "korvex/host/actions/transform/set_rotation.h"
#include "korvex/host/actions/transform/set_scale.h"
#include "korvex/host/actions/transform/translate.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_transform_actions(Registry& registry) {
    registry.add_action<SetPosition>("Transform", "Sets an object's position in world or local space, once or every frame.");
    registry.add_action<GetPosition>("Transform",
                                     "Reads an object's position in world or local space, once or every frame.");
    registry.add_action<SetRotation>(
        "Transform", "Sets an object's rotation from Euler angles in world or local space, once or every frame.");
    registry.add_action<GetRotation>(
        "Transform", "Reads an object's rotation as Euler angles in world or local space, once or every frame.");
    registry.add_action<SetQuaternion>(
        "Transform", "Sets an object's rotation from a quaternion in world or local space, once or every frame.");
    registry.add_action<GetQuaternion>(
        "Transform", "Reads an object's rotation as a quaternion in world or local space, once or every frame.");
    registry.add_action<SetScale>("Transform", "Sets an object's local or world scale, once or every frame.");
    registry.add_action<GetScale>("Transform", "Reads an object's local or world scale, once or every frame.");
    registry.add_action<Translate>("Transform",
                                   "Moves an object by an amount or a speed along its own or the world's axes.");
    registry.add_action<Rotate>("Transform",
                                "Turns an object by angles or a turning speed about its own or the world's axes.");
    registry.add_action<LookAt>("Transform", "Turns an object's forward axis towards a target object or position.");
    registry.add_action<MoveTowards>("Transform",
                                     "Moves an object towards a target at a speed and sends an event on arrival.");
    registry.add_action<SetParent>("Transform",
                                   "Puts an object under a new parent or at the root; refuses a parent below the object.");
    registry.add_action<GetParent>("Transform", "Stores an object's parent, or none at the root.");
    registry.add_action<GetChild>("Transform", "Stores an object's child at an index, or none past the last child.");
    registry.add_action<GetChildCount>("Transform", "Stores the number of an object's children, once or every frame.");
}

}  // namespace korvex
