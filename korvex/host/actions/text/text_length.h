#pragma once
// Counts the characters of a text into an int variable, once or every frame. A character is a
// code point: a pair of surrogates counts once. None counts as empty.

#include "korvex/host/runtime/action.h"

namespace korvex {

class TextLength final : public Action {
public:
    static constexpr std::string_view kClassName = "TextLength";

    TextParam text{Text::empty_text()};
    IntParam storeResult;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { count(); }

private:
    void count();
};

}  // namespace korvex
