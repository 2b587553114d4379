#include "korvex/host/actions/convert/register_convert_actions.h"

#include "korvex/host/actions/convert/bool_to_text.h"
#include "korvex/host/actions/convert/float_to_int.h"
#include "korvex/host/actions/convert/float_to_text.h"
#include "korvex/host/actions/convert/int_to_float.h"
#include "korvex/host/actions/convert/int_to_text.h"
#include "korvex/host/actions/convert/text_to_float.h"
#include "korvex/host/actions/convert/text_to_int.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_convert_actions(Registry& registry) {
    registry.add_action<IntToText>("Convert", "Writes an int as decimal text into a text variable.");
    registry.add_action<FloatToText>("Convert",
                                     "Writes a float as text with fixed decimals or significant digits, the same in "
                                     "every locale.");
    registry.add_action<BoolToText>("Convert", "Writes a bool as one of two texts into a text variable.");
    registry.add_action<TextToInt>("Convert", "Reads a decimal int from a text; sends an event when it is not one.");
    registry.add_action<TextToFloat>("Convert", "Reads a float from a text; sends an event when it is not one.");
    registry.add_action<IntToFloat>("Convert", "Stores an int as a float.");
    registry.add_action<FloatToInt>("Convert",
                                    "Stores a float as an int by a rounding mode; sends an event for NaN or out of range.");
}

}  // namespace korvex
