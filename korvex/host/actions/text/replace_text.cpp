#include "korvex/host/actions/text/replace_text.h"

#include "korvex/host/actions/text/text_ops.h"

namespace korvex {

void ReplaceText::describe(Fields& f) {
    f.add("text", text, {.required = true, .help = "text to replace in"});
    f.add("search", search, {.required = true, .help = "text to replace; empty: nothing is replaced"});
    f.add("replacement", replacement, {.help = "text put in its place"});
    f.add("storeResult", storeResult, {.required = true, .help = "text variable that receives the result"});
    f.add("everyFrame", everyFrame, {.help = "replace again every frame"});
}

void ReplaceText::on_enter() {
    replace();
    if (!everyFrame) finish();
}

void ReplaceText::replace() {
    const std::u16string_view source = text.value().view();
    const std::u16string_view find = search.value().view();
    const std::u16string_view with = replacement.value().view();
    scratch_.clear();
    if (find.empty()) {
        scratch_.assign(source);
    } else {
        std::size_t from = 0;
        for (std::size_t at; (at = source.find(find, from)) != std::u16string_view::npos; from = at + find.size()) {
            scratch_.append(source.substr(from, at - from));
            scratch_.append(with);
        }
        scratch_.append(source.substr(from));
    }
    store_text(storeResult, scratch_);
}

}  // namespace korvex
