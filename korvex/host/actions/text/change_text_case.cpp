#include "korvex/host/actions/text/change_text_case.h"

namespace korvex {

const EnumType& ChangeTextCase::case_type() {
    static const EnumType type{"TextCase", {{"upper", 0}, {"lower", 1}}};
    return type;
}

void ChangeTextCase::describe(Fields& f) {
    f.add("text", text, {.required = true, .help = "text to change"});
    f.add("toCase", toCase, case_type(), {.help = "upper or lower"});
    f.add("storeResult", storeResult, {.required = true, .help = "text variable that receives the result"});
    f.add("everyFrame", everyFrame, {.help = "change again every frame"});
}

void ChangeTextCase::on_enter() {
    change();
    if (!everyFrame) finish();
}

void ChangeTextCase::change() {
    map_case(text.value().view(), toCase, scratch_);
    store_text(storeResult, scratch_);
}

}  // namespace korvex
