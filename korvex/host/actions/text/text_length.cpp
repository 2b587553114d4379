#include "korvex/host/actions/text/text_length.h"

#include "korvex/host/actions/text/text_ops.h"

namespace korvex {

void TextLength::describe(Fields& f) {
    f.add("text", text, {.required = true, .help = "text to measure"});
    f.add("storeResult", storeResult, {.required = true, .help = "int variable that receives the number of characters"});
    f.add("everyFrame", everyFrame, {.help = "count again every frame"});
}

void TextLength::on_enter() {
    count();
    if (!everyFrame) finish();
}

void TextLength::count() { storeResult.set(count_characters(text.value().view())); }

}  // namespace korvex
