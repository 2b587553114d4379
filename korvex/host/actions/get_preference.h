#pragma once
// Reads a key of the plain or the checked store into exactly one of textResult, intResult and
// floatResult. A missing key, a value of another kind or one that fails its check writes the
// matching default (when it is given; otherwise the result keeps its value) and sends missingEvent.

#include "korvex/host/actions/preference_action.h"

namespace korvex {

class GetPreference final : public PreferenceAction {
public:
    static constexpr std::string_view kClassName = "GetPreference";

    TextParam textResult;
    IntParam intResult;
    FloatParam floatResult;
    TextParam textDefault;
    IntParam intDefault;
    FloatParam floatDefault;
    EventParam foundEvent;
    EventParam missingEvent;

    void describe(Fields& f) override;
    void on_enter() override;

private:
    void read();
};

}  // namespace korvex
