#pragma once
// Joins the elements of a text array with a separator into a text variable, once or every frame.
// None elements read as empty; an empty array gives an empty text.

#include <string>

#include "korvex/host/runtime/action.h"

namespace korvex {

class JoinText final : public Action {
public:
    static constexpr std::string_view kClassName = "JoinText";

    ArrayParam array{Kind::Text};
    TextParam separator{Text::from_utf8(",")};
    TextParam storeResult;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { join(); }

private:
    void join();
    std::u16string scratch_;
};

}  // namespace korvex
