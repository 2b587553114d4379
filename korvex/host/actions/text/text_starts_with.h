#pragma once
// Tests whether a text starts with another; see TextMatch.

#include "korvex/host/actions/text/text_match.h"

namespace korvex {

class TextStartsWith final : public TextMatch {
public:
    static constexpr std::string_view kClassName = "TextStartsWith";

protected:
    bool test(std::u16string_view in, std::u16string_view what) const override { return in.starts_with(what); }
};

}  // namespace korvex
