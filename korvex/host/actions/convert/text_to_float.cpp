#include "korvex/host/actions/convert/text_to_float.h"

#include "korvex/host/actions/convert/number_text.h"

namespace korvex {

void TextToFloat::describe(Fields& f) {
    f.add("textValue", textValue, {.required = true, .help = "the text to read"});
    f.add("storeResult", storeResult, {.required = true, .help = "float variable that receives the number"});
    f.add("errorEvent", errorEvent, {.help = "sent when the text is not a finite float; the variable stays"});
    describe_every_frame(f);
}

void TextToFloat::run() {
    const std::string text = textValue.value().to_utf8();
    if (const auto n = parse_float_text(text)) {
        storeResult.set(*n);
        return;
    }
    if (errorEvent.is_none()) log_warning("\"" + text + "\" is not a number: variable unchanged");
    send_event(errorEvent);
}

}  // namespace korvex
