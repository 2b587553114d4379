#pragma once
// The base of the actions that test a text for another (contains, starts with, ends with): stores
// the answer in a bool and sends trueEvent or falseEvent, once or every frame. The test is exact,
// code unit by code unit; none reads as empty, and every text contains, starts and ends with the
// empty text.

#include <string_view>

#include "korvex/host/runtime/action.h"

namespace korvex {

class TextMatch : public Action {
public:
    TextParam text{Text::empty_text()};
    TextParam search{Text::empty_text()};
    BoolParam storeResult;
    EventParam trueEvent;
    EventParam falseEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { run(); }

protected:
    virtual bool test(std::u16string_view in, std::u16string_view what) const = 0;

private:
    void run();
};

}  // namespace korvex
