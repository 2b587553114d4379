#pragma once
// Splits a text at each occurrence of a separator into a text array (committed), once or every
// frame. An empty separator splits into characters, keeping surrogate pairs whole; an empty text
// gives an empty array; two separators side by side give an empty element between them.

#include "korvex/host/runtime/action.h"

namespace korvex {

class SplitText final : public Action {
public:
    static constexpr std::string_view kClassName = "SplitText";

    TextParam text{Text::empty_text()};
    TextParam separator{Text::from_utf8(",")};
    ArrayParam storeArray{Kind::Text};
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { split(); }

private:
    void split();
};

}  // namespace korvex
