#pragma once
// Joins parts (constants or variables) with a separator into a text variable, once or every frame.

#include <string>
#include <vector>

#include "korvex/host/runtime/action.h"

namespace korvex {

class BuildText final : public Action {
public:
    static constexpr std::string_view kClassName = "BuildText";

    std::vector<TextParam> parts;
    TextParam separator{Text::empty_text()};
    TextParam storeResult;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { build(); }

private:
    void build();
    // Built here first, since a part may be the result variable itself; kept between builds so
    // that a text that does not grow allocates nothing.
    std::u16string scratch_;
};

}  // namespace korvex
