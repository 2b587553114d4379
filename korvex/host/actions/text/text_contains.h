#pragma once
// :u16string_view::npos:Tests whether a text contains another; see TextMatch.

#include "korvex/host/actions/text/text_match.h"

namespace korvex {

class TextContains final : public TextMatch {
public:
    static constexpr std::string_view kClassName = "TextContains";

protected:
    bool test(std::u16string_view in, std::u16string_view what) const override {
        return in.find(what) != std::u16string_view::npos;
    }
};

}  // namespace korvex
