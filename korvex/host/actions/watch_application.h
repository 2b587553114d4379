#pragma once
// Watches the application's pause and focus state while its state is active: stores both, and
// sends an event each time one changes. It never finishes.

#include "korvex/host/runtime/action.h"

namespace korvex {

class WatchApplication final : public Action {
public:
    static constexpr std::string_view kClassName = "WatchApplication";

    EventParam pauseEvent;
    EventParam resumeEvent;
    EventParam focusLostEvent;
    EventParam focusGainedEvent;
    BoolParam storePaused;
    BoolParam storeFocused;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

private:
    void store();
    bool paused_ = false;
    bool focused_ = true;
};

}  // namespace korvex
