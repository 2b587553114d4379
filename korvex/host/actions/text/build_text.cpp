#include "korvex/host/actions/text/build_text.h"

#include "korvex/host/actions/text/text_ops.h"

namespace korvex {

void BuildText::describe(Fields& f) {
    f.add("parts", parts, {.help = "texts to join, in order; none reads as empty"});
    f.add("separator", separator, {.help = "put between two parts"});
    f.add("storeResult", storeResult, {.required = true, .help = "text variable that receives the result"});
    f.add("everyFrame", everyFrame, {.help = "build again every frame"});
}

void BuildText::on_enter() {
    build();
    if (!everyFrame) finish();
}

void BuildText::build() {
    scratch_.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) scratch_.append(separator.value().view());
        scratch_.append(parts[i].value().view());
    }
    store_text(storeResult, scratch_);
}

}  // namespace korvex
