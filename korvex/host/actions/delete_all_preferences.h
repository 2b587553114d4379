#pragma once
// Deletes every key of the plain or the checked store.

#include "korvex/host/actions/preference_action.h"

namespace korvex {

class DeleteAllPreferences final : public Action {
public:
    static constexpr std::string_view kClassName = "DeleteAllPreferences";

    PreferenceAction::Store store = PreferenceAction::Store::plain;

    void describe(Fields& f) override {
        f.add("store", store, PreferenceAction::store_type(), {.help = "plain or checked"});
    }
    void on_enter() override {
        PreferenceAction::store_of(world(), store).remove_all();
        finish();
    }
};

}  // namespace korvex
