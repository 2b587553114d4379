#include "korvex/host/actions/arrays/register_array_actions.h"

#include "korvex/host/actions/arrays/array_add.h"
#include "korvex/host/actions/arrays/array_clear.h"
#include "korvex/host/actions/arrays/array_contains.h"
#include "korvex/host/actions/arrays/array_for_each.h"
#include "korvex/host/actions/arrays/array_get.h"
#include "korvex/host/actions/arrays/array_index_of.h"
#include "korvex/host/actions/arrays/array_insert.h"
#include "korvex/host/actions/arrays/array_length.h"
#include "korvex/host/actions/arrays/array_remove_at.h"
#include "korvex/host/actions/arrays/array_remove_value.h"
#include "korvex/host/actions/arrays/array_set.h"
#include "korvex/host/actions/arrays/array_shuffle.h"
#include "korvex/host/actions/arrays/array_sort.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_array_actions(Registry& registry) {
    registry.add_action<ArrayAdd>("Arrays", "Appends a value to an array.");
    registry.add_action<ArrayInsert>("Arrays", "Inserts a value into an array before an index.");
    registry.add_action<ArrayRemoveAt>("Arrays", "Removes the element at an index of an array.");
    registry.add_action<ArrayRemoveValue>("Arrays", "Removes the first element equal to a value, or every one.");
    registry.add_action<ArrayGet>("Arrays", "Reads the element at an index of an array into a variable.");
    registry.add_action<ArraySet>("Arrays", "Replaces the element at an index of an array.");
    registry.add_action<ArrayLength>("Arrays", "Stores the number of elements of an array in an int variable.");
    registry.add_action<ArrayContains>("Arrays", "Tests whether an array holds a value, into a bool and as an event.");
    registry.add_action<ArrayIndexOf>("Arrays", "Stores the index of the first element equal to a value, or -1.");
    registry.add_action<ArrayClear>("Arrays", "Removes every element of an array.");
    registry.add_action<ArraySort>("Arrays", "Sorts an int, float or text array, ascending or descending.");
    registry.add_action<ArrayShuffle>("Arrays",
                                      "Puts an array's elements in a random order from the scene's seeded generator.");
    registry.add_action<ArrayForEach>("Arrays",
                                      "Delivers an array's elements one per entry of its state, with a loop and a "
                                      "finished event.");
}

}  // namespace korvex
