#pragma once
// Base of TextToInt and TextToFloat: reads a number from a text into a variable of T; a text that
// is not such a number leaves the variable as it was and sends errorEvent (a warning line when
// there is none).

#include <optional>
#include <string>
#include <string_view>

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

template <class T>
class TextToNumber : public RepeatingAction {
public:
    TextParam textValue{Text::empty_text()};
    Param<T> storeResult;
    EventParam errorEvent;

protected:
    /// Declares textValue, storeResult, errorEvent and everyFrame.
    void describe_number(Fields& f, std::string_view result_help, std::string_view error_help) {
        f.add("textValue", textValue, {.required = true, .help = "the text to read"});
        f.add("storeResult", storeResult, {.required = true, .help = result_help});
        f.add("errorEvent", errorEvent, {.help = error_help});
        describe_every_frame(f);
    }
    /// Stores what `parse` reads from the text; otherwise the error rule, the warning saying that
    /// the text "is not " followed by `not_a`.
    void read_number(std::optional<T> (*parse)(std::string_view), std::string_view not_a) {
        const std::string text = textValue.value().to_utf8();
        if (const auto n = parse(text)) {
            storeResult.set(*n);
            return;
        }
        if (errorEvent.is_none()) log_warning("\"" + text + "\" is not " + std::string(not_a) + ": variable unchanged");
        send_event(errorEvent);
    }
};

}  // namespace korvex
