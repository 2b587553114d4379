#pragma once
// Sets the text of the TextLabel on an object, once on entry or every frame. A none text sets the
// label to none (a label that shows nothing). An object without a TextLabel warns "Missing
// component: TextLabel on: <name>" at every fetch and changes nothing.

#include <string_view>

#include "korvex/host/runtime/component_action.h"
#include "korvex/host/ui/text_label.h"

namespace korvex {

class SetLabelText final : public ComponentAction<TextLabel> {
public:
    static constexpr std::string_view kClassName = "SetLabelText";

    OwnerParam gameObject;
    TextParam text{Text::empty_text()};
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("gameObject", gameObject, {.required = true, .help = "the object carrying the TextLabel"});
        f.add("text", text, {.help = "the text to show"});
        f.add("everyFrame", everyFrame, {.help = "repeat every frame"});
    }
    void on_enter() override {
        apply();
        if (!everyFrame) finish();
    }
    void on_update() override { apply(); }

private:
    void apply() {
        if (update_cache(resolve(gameObject))) cached_component()->set_text(text.value());
    }
};

}  // namespace korvex
