#pragma once
// Upper-cases or lower-cases a text into a text variable, once or every frame, with Unicode's full
// case mapping and no locale's special rules: "ß" becomes "SS", "İ" becomes "i̇", whatever the device's
// language.

#include <string>

#include "korvex/host/actions/text/text_ops.h"
#include "korvex/host/runtime/action.h"

namespace korvex {

class ChangeTextCase final : public Action {
public:
    static constexpr std::string_view kClassName = "ChangeTextCase";

    /// Members "upper", "lower".
    static const EnumType& case_type();

    TextParam text{Text::empty_text()};
    TextCase toCase = TextCase::upper;
    TextParam storeResult;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { change(); }

private:
    void change();
    std::u16string scratch_;
};

}  // namespace korvex
