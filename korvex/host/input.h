#pragma once
// Mouse, keyboard and virtual-button state for the frame. A headless run drives it from the scene's
// input script; an embedding engine writes it from its own input system.
//
// A virtual button ("Fire1") is held while it is pressed by name or while any key or mouse button
// mapped to it is held; it goes down when the first of these begins and up when the last ends:
//
//     input.declare_button("Fire1");          // mapped to left ctrl and mouse button 0 by default
//     input.press_mouse_button(0);            // Fire1 goes down
//     input.press_key("left ctrl");           // still held; no second edge
//     input.release_mouse_button(0);          // still held by the key

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/math/vector3.h"

namespace korvex {

/// The keys and mouse buttons that press a virtual button.
struct ButtonMapping {
    /// Key names as key_names() lists them.
    std::vector<std::string> keys;
    /// Mouse buttons, 0 to Input::kMouseButtons - 1 (0 left, 1 right, 2 middle).
    std::vector<int> mouse_buttons;
    friend bool operator==(const ButtonMapping&, const ButtonMapping&) = default;
};

class Input {
public:
    static constexpr int kMouseButtons = 7;

    /// Screen position in pixels, z = 0.
    Vector3 mouse_position() const { return mouse_; }
    void set_mouse_position(Vector3 p) { mouse_ = p; }

    // Virtual buttons.
    /// Held down this frame.
    bool button(std::string_view name) const;
    /// Went down this frame.
    bool button_down(std::string_view name) const;
    /// Went up this frame.
    bool button_up(std::string_view name) const;
    /// Presses or releases the button by name; its mapped keys and mouse buttons hold it apart.
    void press(std::string_view name);
    void release(std::string_view name);

    // Keys, by the names key_names() lists ("a", "left ctrl", "space", "f1").
    bool key(std::string_view name) const;
    bool key_down(std::string_view name) const;
    bool key_up(std::string_view name) const;
    /// Throws std::invalid_argument for a name that is not a key.
    void press_key(std::string_view name);
    void release_key(std::string_view name);
    /// Every key name, in a fixed order; each is lower case.
    static const std::vector<std::string_view>& key_names();
    static bool is_key(std::string_view name);

    // Mouse buttons, 0 to kMouseButtons - 1.
    bool mouse_button(int button) const;
    bool mouse_button_down(int button) const;
    bool mouse_button_up(int button) const;
    /// Throws std::out_of_range outside 0..kMouseButtons - 1.
    void press_mouse_button(int button);
    void release_mouse_button(int button);

    /// Clears the this-frame edges; the world calls it at the end of each frame.
    void end_frame();

    /// The button names a scene declares (settings "buttons"), in declaration order; the loader
    /// refuses other names in the input script and in actions' constant button names. A button
    /// declared for the first time takes its default mapping, when it has one.
    void declare_button(std::string_view name);
    const std::vector<std::string>& declared_buttons() const { return declared_; }
    bool is_declared(std::string_view name) const;

    /// Replaces the keys and mouse buttons that press `name` (an empty mapping: none do). Throws
    /// std::invalid_argument for an unknown key and std::out_of_range for a mouse button outside
    /// the range.
    void set_mapping(std::string_view name, ButtonMapping mapping);
    /// The button's mapping; nullptr when it has none.
    const ButtonMapping* mapping(std::string_view name) const;
    /// The mapping a declared button starts with: "Fire1" left ctrl and mouse button 0, "Fire2"
    /// left alt and mouse button 1, "Fire3" left shift and mouse button 2, "Jump" space; nullptr
    /// for other names.
    static const ButtonMapping* default_mapping(std::string_view name);

    /// The application's state as its last pause and focus notifications left it
    /// (World::notify_pause, notify_focus): running and focused until told otherwise.
    bool paused() const { return paused_; }
    bool focused() const { return focused_; }
    void set_paused(bool paused) { paused_ = paused; }
    void set_focused(bool focused) { focused_ = focused; }

private:
    struct State {
        bool held = false;
        bool down = false;
        bool up = false;
        /// Moves `held` to `now`, noting the edge.
        void set(bool now) {
            if (now && !held) down = true;
            if (!now && held) up = true;
            held = now;
        }
    };
    struct ButtonState : State {
        bool by_name = false;
    };
    /// Recomputes the held state of every mapped button from its sources.
    void refresh_mapped();
    bool mapped_source_held(const ButtonMapping& m) const;

    Vector3 mouse_;
    std::map<std::string, ButtonState, std::less<>> buttons_;
    std::map<std::string, State, std::less<>> keys_;
    State mouse_buttons_[kMouseButtons];
    std::map<std::string, ButtonMapping, std::less<>> mappings_;
    std::vector<std::string> declared_;
    bool paused_ = false;
    bool focused_ = true;
};

}  // namespace korvex
