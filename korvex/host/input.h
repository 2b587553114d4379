#pragma once
// Mouse and virtual-button state for the frame. A headless run drives it from the scene's input
// script; an embedding engine writes it from its own input system.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/math/vector3.h"

namespace korvex {

class Input {
public:
    /// Screen position in pixels, z = 0.
    Vector3 mouse_position() const { return mouse_; }
    void set_mouse_position(Vector3 p) { mouse_ = p; }

    /// Held down this frame.
    bool button(std::string_view name) const;
    /// Went down this frame.
    bool button_down(std::string_view name) const;
    /// Went up this frame.
    bool button_up(std::string_view name) const;
    void press(std::string_view name);
    void release(std::string_view name);
    /// Clears the this-frame edges; the world calls it at the end of each frame.
    void end_frame();

    /// The button names a scene declares (settings "buttons"), in declaration order; the loader
    /// refuses other names in the input script and in actions' constant button names.
    void declare_button(std::string_view name);
    const std::vector<std::string>& declared_buttons() const { return declared_; }
    bool is_declared(std::string_view name) const;

    /// The application's state as its last pause and focus notifications left it
    /// (World::notify_pause, notify_focus): running and focused until told otherwise.
    bool paused() const { return paused_; }
    bool focused() const { return focused_; }
    void set_paused(bool paused) { paused_ = paused; }
    void set_focused(bool focused) { focused_ = focused; }

private:
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    Vector3 mouse_;
    std::map<std::string, ButtonState, std::less<>> buttons_;
    std::vector<std::string> declared_;
    bool paused_ = false;
    bool focused_ = true;
};

}  // namespace korvex
