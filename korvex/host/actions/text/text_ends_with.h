#pragma once
// Tests whether a text ends with another; see TextMatch.

#include "korvex/host/actions/text/text_match.h"

namespace korvex {

class TextEndsWith final : public TextMatch {
public:
    static constexpr std::string_view kClassName = "TextEndsWith";

protected:
    bool test(std::u16string_view in, std::u16string_view what) const override { return in.ends_with(what); }
};

}  // namespace korvex
