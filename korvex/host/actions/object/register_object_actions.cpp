#include "korvex/host/actions/object/register_object_actions.h"

#include "korvex/host/actions/object/compare_objects.h"
#include "korvex/host/actions/object/destroy_object.h"
#include "korvex/host/actions/object/find_object.h"
#include "korvex/host/actions/object/get_active.h"
#include "korvex/host/actions/object/get_component_field.h"
#include "korvex/host/actions/object/set_active.h"
#include "korvex/host/actions/object/set_component_field.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_object_actions(Registry& registry) {
    registry.add_action<DestroyObject>(
        "GameObject", "Destroys an object and its descendants at the end of the frame, optionally after a delay.");
    registry.add_action<FindObject>("GameObject", "Finds an object by name or path into a game object variable.");
    registry.add_action<SetActive>("GameObject", "Activates or deactivates an object.");
    registry.add_action<GetActive>("GameObject", "Reads whether an object is active, into a bool and as an event.");
    registry.add_action<CompareObjects>("GameObject", "Tests whether two game object values are the same object.");
    registry.add_action<GetComponentField>(
        "GameObject", "Reads a component's declared field by name, checked against the catalog at load.");
    registry.add_action<SetComponentField>(
        "GameObject", "Writes a component's declared field by name, checked against the catalog at load.");
}

}  // namespace korvex
