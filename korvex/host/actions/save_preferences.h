#pragma once
// Makes every change to both preference stores durable: once it has run, a killed process keeps them.

#include "korvex/host/runtime/action.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/preference_store.h"

namespace korvex {

class SavePreferences final : public Action {
public:
    static constexpr std::string_view kClassName = "SavePreferences";

    void on_enter() override {
        world().preferences().save();
        world().checked_preferences().save();
        finish();
    }
};

}  // namespace korvex
