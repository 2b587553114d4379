#include "korvex/host/actions/text/split_text.h"

#include <string>

#include "korvex/host/actions/text/text_ops.h"

namespace korvex {

void SplitText::describe(Fields& f) {
    f.add("text", text, {.required = true, .help = "text to split"});
    f.add("separator", separator, {.help = "text between the pieces; empty: split into characters"});
    f.add("storeArray", storeArray, {.required = true, .help = "text array that receives the pieces"});
    f.add("everyFrame", everyFrame, {.help = "split again every frame"});
}

void SplitText::on_enter() {
    split();
    if (!everyFrame) finish();
}

void SplitText::split() {
    // Copied first: the text may be an element of the array it is split into.
    const std::u16string source(text.value().view());
    const std::u16string sep(separator.value().view());
    Array& out = storeArray.array();
    out.clear();
    const std::u16string_view s = source;
    if (sep.empty()) {
        for (std::size_t i = 0, n; i < s.size(); i += n) {
            n = first_character_size(s.substr(i));
            out.push_back(Text(s.substr(i, n)));
        }
    } else if (!s.empty()) {
        std::size_t from = 0;
        for (std::size_t at; (at = s.find(sep, from)) != std::u16string_view::npos; from = at + sep.size())
            out.push_back(Text(s.substr(from, at - from)));
        out.push_back(Text(s.substr(from)));
    }
    out.commit();
}

}  // namespace korvex
