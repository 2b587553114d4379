/*
 * Declares the group's fields and keeps alpha set through set_alpha() within 0 to 1.
 */
#include "korvex/host/ui/canvas_group.h"

#include <algorithm>
#include <cmath>

namespace korvex {

void CanvasGroup::describe(Fields& fields) {
    // The list points straight at alpha_, past set_alpha(), so the range is declared here too.
    fields.add("alpha", alpha_, {.help = "opacity of the group's elements, 0 (hidden) to 1", .min = 0.0, .max = 1.0});
    fields.add("interactable", interactable, {.help = "the group's elements take input"});
    fields.add("blocksRaycasts", blocksRaycasts, {.help = "the group's elements stop screen rays"});
}

// Tested first, since std::clamp would let NaN through.
void CanvasGroup::set_alpha(float alpha) { alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f); }

}  // namespace korvex
