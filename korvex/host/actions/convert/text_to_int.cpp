#include "korvex/host/actions/convert/text_to_int.h"

#include "korvex/host/actions/convert/number_text.h"

namespace korvex {

void TextToInt::describe(Fields& f) {
    f.add("textValue", textValue, {.required = true, .help = "the text to read"});
    f.add("storeResult", storeResult, {.required = true, .help = "int variable that receives the number"});
    f.add("errorEvent", errorEvent, {.help = "sent when the text is not an int; the variable stays"});
    describe_every_frame(f);
}

void TextToInt::run() {
    const std::string text = textValue.value().to_utf8();
    if (const auto n = parse_int_text(text)) {
        storeResult.set(*n);
        return;
    }
    if (errorEvent.is_none()) log_warning("\"" + text + "\" is not an int: variable unchanged");
    send_event(errorEvent);
}

}  // namespace korvex
