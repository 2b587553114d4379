#include "korvex/hierarchy/register_hierarchy.h"

#include "korvex/hierarchy/activate_children.h"
#include "korvex/hierarchy/create_object_parent_reset.h"
#include "korvex/hierarchy/deactivate_game_objects_in_array.h"
#include "korvex/hierarchy/get_children_by_name.h"
#include "korvex/hierarchy/set_material_hdr_color.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_hierarchy(Registry& registry) {
    registry.add_action<ActivateChildren>(
        "GameObject",
        "Activates or deactivates an object's children down to a depth; can switch them back on "
        "leaving the state.");
    registry.add_action<DeactivateGameObjectsInArray>("GameObject",
                                                      "Deactivates every scene object held in an array variable.");
    registry.add_action<GetChildrenByName>(
        "Arrays", "Collects the direct children of an object that bear a name into an array, in child order.");
    registry.add_action<CreateObjectParentReset>(
        "Custom Actions",
        "Clones a template under a parent, sets its local rotation, position and scale, and "
        "renames it.");
    registry.add_action<SetMaterialHDRColor>(
        "Material",
        "Sets a material's colour property, by default the emission colour, to a colour times a "
        "brightness that may exceed 1; on entry or every frame.");
}

}  // namespace korvex
