#include "korvex/effects/register_effects.h"

#include "korvex/effects/canvas_group_fade_in_out.h"
#include "korvex/effects/res_scale_script.h"
#include "korvex/effects/tmp_scaler.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_effects(Registry& registry) {
    registry.add_component<CanvasGroupFadeInOut>(
        "Effects", "Each time it is enabled, fades a canvas group in, holds it, fades it out while shrinking its "
                   "object to a target scale, and deactivates the object.");
    registry.add_component<TMPScaler>(
        "Effects", "Sizes its object's interface rectangle to a label's text whenever the text or the size changed, "
                   "within limits and with padding, on the axes it controls.");
    registry.add_component<ResScaleScript>(
        "Effects", "Resizes the scalable render buffers by a width and a height factor before its first frame.");
}

}  // namespace korvex
