#include "korvex/host/actions/text/format_text.h"

#include "korvex/host/actions/text/text_ops.h"
#include "korvex/host/core/outside_text.h"

namespace korvex {

void FormatText::describe(Fields& f) {
    f.add("format", format, {.required = true, .help = "text with placeholders {0}, {1}…; {{ and }} for braces"});
    f.add("arguments", arguments, {.help = "the texts that fill {0}, {1}…, in order"});
    f.add("storeResult", storeResult, {.required = true, .help = "text variable that receives the result"});
    f.add("errorEvent", errorEvent, {.help = "sent when a placeholder has no argument or a brace is unmatched"});
    f.add("everyFrame", everyFrame, {.help = "format again every frame"});
}

void FormatText::on_enter() {
    last_error_.clear();
    run();
    if (!everyFrame) finish();
}

void FormatText::run() {
    const std::string error = fill(format.value().view(), arguments, scratch_);
    store_text(storeResult, scratch_);
    if (error.empty()) {
        last_error_.clear();
        return;
    }
    if (error != last_error_) log_error(error);
    last_error_ = error;
    send_event(errorEvent);
}

void FormatText::check_params(const Registry&, std::vector<ParamProblem>& problems) const {
    if (format.is_bound()) return;
    std::u16string out;
    if (std::string error = fill(format.value().view(), arguments, out); !error.empty())
        problems.push_back({"format", std::move(error)});
}

std::string FormatText::fill(std::u16string_view fmt, const std::vector<TextParam>& args, std::u16string& out) {
    out.clear();
    std::string error;
    auto fail = [&](std::string message) {
        if (error.empty()) error = "format " + quote_outside(utf16_to_utf8(fmt)) + ": " + std::move(message);
    };
    std::size_t i = 0;
    while (i < fmt.size()) {
        const char16_t c = fmt[i];
        if (c == u'}') {
            if (i + 1 < fmt.size() && fmt[i + 1] == u'}') i += 2;
            else {
                fail("a '}' at " + std::to_string(i) + " closes no placeholder (write }} for a brace)");
                ++i;
            }
            out.push_back(u'}');
            continue;
        }
        if (c != u'{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == u'{') {
            out.push_back(u'{');
            i += 2;
            continue;
        }
        // A placeholder: digits up to '}'. Up to 9 digits, so the index cannot overflow.
        std::size_t j = i + 1;
        std::size_t index = 0;
        while (j < fmt.size() && j - i <= 9 && fmt[j] >= u'0' && fmt[j] <= u'9') index = index * 10 + (fmt[j++] - u'0');
        if (j == i + 1 || j >= fmt.size() || fmt[j] != u'}') {
            fail("a '{' at " + std::to_string(i) + " opens no placeholder {0}, {1}… (write {{ for a brace)");
            out.push_back(u'{');
            ++i;
            continue;
        }
        if (index >= args.size()) {
            fail("placeholder {" + std::to_string(index) + "} has no argument (" + std::to_string(args.size()) + " given)");
            out.append(fmt.substr(i, j + 1 - i));
        } else {
            out.append(args[index].value().view());
        }
        i = j + 1;
    }
    return error;
}

}  // namespace korvex
