#include "korvex/spatial/register_spatial.h"

#include "korvex/host/runtime/registry.h"
#include "korvex/spatial/convert_string_to_vector3.h"
#include "korvex/spatial/vector3_operator_advanced.h"

namespace korvex {

void register_spatial(Registry& registry) {
    registry.add_action<Vector3OperatorAdvanced>(
        "Vector3", "Applies one of thirteen operations to two vectors and stores a vector or a float, in the "
                   "per-frame, late or fixed-step hook.");
    registry.add_action<ConvertStringToVector3>(
        "Convert", "Reads a vector out of text with a format in which [x], [y] and [z] stand for the numbers.");
    registry.add_enum(Vector3OperatorAdvanced::vector3_operation_type());
    registry.add_enum(Vector3OperatorAdvanced::update_hook_selector_type());
}

}  // namespace korvex
