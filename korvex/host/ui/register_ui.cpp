/*
 * Adds the interface component types to the registry under "Interface", each with a one-line
 * description.
 */
#include "korvex/host/ui/register_ui.h"

#include "korvex/host/runtime/registry.h"
#include "korvex/host/ui/canvas_group.h"
#include "korvex/host/ui/rect_transform.h"
#include "korvex/host/ui/text_input_field.h"
#include "korvex/host/ui/text_label.h"

namespace korvex {

void register_ui(Registry& registry) {
    // The component type is given only as the template argument, so its header has to be included
    // above; a further component needs both an include and a call.
    registry.add_component<RectTransform>(
        "Interface", "An interface rectangle: anchors in its parent's rectangle, a pivot, an offset and a size delta.");
    registry.add_component<CanvasGroup>("Interface", "A group of interface elements with one alpha and input switches.");
    registry.add_component<TextLabel>(
        "Interface", "A text label: a string in a font at a size, word-wrapped or not; it measures its preferred size.");
    registry.add_component<TextInputField>("Interface", "A text input field: the text typed into it.");
}

}  // namespace korvex
