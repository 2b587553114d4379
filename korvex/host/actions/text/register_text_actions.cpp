#include "korvex/host/actions/text/register_text_actions.h"

#include "korvex/host/actions/text/build_text.h"
#include "korvex/host/actions/text/change_text_case.h"
#include "korvex/host/actions/text/format_text.h"
#include "korvex/host/actions/text/join_text.h"
#include "korvex/host/actions/text/replace_text.h"
#include "korvex/host/actions/text/split_text.h"
#include "korvex/host/actions/text/text_contains.h"
#include "korvex/host/actions/text/text_ends_with.h"
#include "korvex/host/actions/text/text_length.h"
#include "korvex/host/actions/text/text_starts_with.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_text_actions(Registry& registry) {
    registry.add_action<BuildText>("Text", "Joins parts (constants or variables) with a separator into a text variable.");
    registry.add_action<FormatText>("Text", "Fills the placeholders {0}, {1}… of a format with texts into a text variable.");
    registry.add_action<TextLength>("Text", "Counts the characters of a text into an int variable.");
    registry.add_action<TextContains>("Text", "Tests whether a text contains another, into a bool and as an event.");
    registry.add_action<TextStartsWith>("Text", "Tests whether a text starts with another, into a bool and as an event.");
    registry.add_action<TextEndsWith>("Text", "Tests whether a text ends with another, into a bool and as an event.");
    registry.add_action<ReplaceText>("Text", "Replaces every occurrence of a text in another into a text variable.");
    registry.add_action<ChangeTextCase>(
        "Text", "Upper-cases or lower-cases a text (Unicode, locale-independent) into a text variable.");
    registry.add_action<SplitText>("Text", "Splits a text at a separator into a text array.");
    registry.add_action<JoinText>("Text", "Joins the elements of a text array with a separator into a text variable.");
}

}  // namespace korvex
