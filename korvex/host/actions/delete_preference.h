#pragma once
// Deletes a key from the plain or the checked store; a missing key is no error.

#include "korvex/host/actions/preference_action.h"

namespace korvex {

class DeletePreference final : public PreferenceAction {
public:
    static constexpr std::string_view kClassName = "DeletePreference";

    void describe(Fields& f) override { describe_key_and_store(f); }
    void on_enter() override {
        if (const auto k = key_text()) chosen_store().remove(*k);
        finish();
    }
};

}  // namespace korvex
