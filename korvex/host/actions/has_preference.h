#pragma once
// Tests whether a key holds a value in the plain or the checked store (in the checked store, one
// that passes its check) and sends trueEvent or falseEvent.

#include "korvex/host/actions/preference_action.h"

namespace korvex {

class HasPreference final : public PreferenceAction {
public:
    static constexpr std::string_view kClassName = "HasPreference";

    EventParam trueEvent;
    EventParam falseEvent;
    /// Receives the answer when given.
    BoolParam hasResult;

    void describe(Fields& f) override {
        describe_key_and_store(f);
        f.add("trueEvent", trueEvent, {.help = "sent when the key holds a value"});
        f.add("falseEvent", falseEvent, {.help = "sent when it does not"});
        f.add("hasResult", hasResult, {.help = "bool variable that receives the answer"});
    }
    void on_enter() override {
        if (const auto k = key_text()) {
            const bool has = chosen_store().has(*k);
            if (!hasResult.is_none()) hasResult.set(has);
            send_event(has ? trueEvent : falseEvent);
        }
        finish();
    }
};

}  // namespace korvex
