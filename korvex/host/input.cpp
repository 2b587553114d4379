#include "korvex/host/input.h"

namespace korvex {

bool Input::button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}

bool Input::button_down(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}

bool Input::button_up(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

void Input::press(std::string_view name) {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), ButtonState{}).first;
    if (!it->second.held) it->second.down = true;
    it->second.held = true;
}

void Input::release(std::string_view name) {
    auto it = buttons_.find(name);
    if (it == buttons_.end() || !it->second.held) return;
    it->second.held = false;
    it->second.up = true;
}

void Input::declare_button(std::string_view name) {
    if (!is_declared(name)) declared_.emplace_back(name);
}

bool Input::is_declared(std::string_view name) const {
    for (const auto& d : declared_)
        if (d == name) return true;
    return false;
}

void Input::end_frame() {
    for (auto& [name, b] : buttons_) b.down = b.up = false;
}

}  // namespace korvex
