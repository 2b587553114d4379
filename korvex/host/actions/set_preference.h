#pragma once
// Writes one value under a key in the plain or the checked store: exactly one of textValue,
// intValue and floatValue is given. The value is durable after the next SavePreferences.

#include "korvex/host/actions/preference_action.h"

namespace korvex {

class SetPreference final : public PreferenceAction {
public:
    static constexpr std::string_view kClassName = "SetPreference";

    TextParam textValue;
    IntParam intValue;
    FloatParam floatValue;

    void describe(Fields& f) override;
    void on_enter() override;

private:
    void write();
};

}  // namespace korvex
