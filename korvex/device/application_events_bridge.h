#pragma once
// Turns the application's notifications into events broadcast by name to every running state
// machine: "APPLICATION QUIT" when it quits, "APPLICATION PAUSE" when it is paused and again when it
// is resumed, "APPLICATION FOCUS" when it gains focus and again when it loses it. Which way a pause
// or focus change went is not passed on; a machine that needs it reads it itself
// (WatchApplication, say).

#include <span>
#include <string_view>

#include "korvex/host/scene/component.h"

namespace korvex {

class ApplicationEventsBridge final : public Component {
public:
    static constexpr std::string_view kClassName = "ApplicationEventsBridge";
    static constexpr std::string_view kQuitEvent = "APPLICATION QUIT";
    static constexpr std::string_view kPauseEvent = "APPLICATION PAUSE";
    static constexpr std::string_view kFocusEvent = "APPLICATION FOCUS";
    static constexpr std::string_view kEvents[] = {kQuitEvent, kPauseEvent, kFocusEvent};

    // Only the notifications, which reach every started component whatever its passes.
    unsigned passes() const override { return 0; }
    std::span<const std::string_view> sent_events() const override { return kEvents; }
    void on_application_quit() override;
    void on_application_pause(bool paused) override;
    void on_application_focus(bool focused) override;
};

}  // namespace korvex
