#include "korvex/host/actions/text/text_match.h"

namespace korvex {

void TextMatch::describe(Fields& f) {
    f.add("text", text, {.required = true, .help = "text to look in"});
    f.add("search", search, {.required = true, .help = "text to look for"});
    f.add("storeResult", storeResult, {.help = "bool variable that receives the answer"});
    f.add("trueEvent", trueEvent, {.help = "sent when the answer is yes"});
    f.add("falseEvent", falseEvent, {.help = "sent when the answer is no"});
    f.add("everyFrame", everyFrame, {.help = "test again every frame"});
}

void TextMatch::on_enter() {
    run();
    if (!everyFrame) finish();
}

void TextMatch::run() {
    const bool yes = test(text.value().view(), search.value().view());
    if (!storeResult.is_none()) storeResult.set(yes);
    send_event(yes ? trueEvent : falseEvent);
}

}  // namespace korvex
