#pragma once
// Replaces every occurrence of a text in another, left to right without overlaps, into a text
// variable, once or every frame. An empty search text replaces nothing.

#include <string>

#include "korvex/host/runtime/action.h"

namespace korvex {

class ReplaceText final : public Action {
public:
    static constexpr std::string_view kClassName = "ReplaceText";

    TextParam text{Text::empty_text()};
    TextParam search{Text::empty_text()};
    TextParam replacement{Text::empty_text()};
    TextParam storeResult;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { replace(); }

private:
    void replace();
    std::u16string scratch_;
};

}  // namespace korvex
