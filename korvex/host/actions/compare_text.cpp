#include "korvex/host/actions/compare_text.h"

namespace korvex {

void CompareText::describe(Fields& f) {
    f.add("textValue1", textValue1, {.required = true, .help = "first text"});
    f.add("textValue2", textValue2, {.required = true, .help = "second text"});
    f.add("equalEvent", equalEvent, {.help = "sent when the texts are equal (none equals only none)"});
    f.add("notEqualEvent", notEqualEvent, {.help = "sent when the texts differ"});
    f.add("everyFrame", everyFrame, {.help = "compare again every frame"});
}

void CompareText::on_enter() {
    compare();
    if (!everyFrame) finish();
}

}  // namespace korvex
