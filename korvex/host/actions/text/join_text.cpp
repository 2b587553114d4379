#include "korvex/host/actions/text/join_text.h"

#include "korvex/host/actions/text/text_ops.h"

namespace korvex {

void JoinText::describe(Fields& f) {
    f.add("array", array, {.required = true, .help = "text array to join"});
    f.add("separator", separator, {.help = "put between two elements"});
    f.add("storeResult", storeResult, {.required = true, .help = "text variable that receives the result"});
    f.add("everyFrame", everyFrame, {.help = "join again every frame"});
}

void JoinText::on_enter() {
    join();
    if (!everyFrame) finish();
}

void JoinText::join() {
    const Array& a = array.array();
    scratch_.clear();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i > 0) scratch_.append(separator.value().view());
        scratch_.append(a.get<Text>(i).view());
    }
    store_text(storeResult, scratch_);
}

}  // namespace korvex
