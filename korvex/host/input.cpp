#include "korvex/host/input.h"

#include <algorithm>
#include <stdexcept>

namespace korvex {

namespace {
std::vector<std::string_view> make_key_names() {
    static const std::vector<std::string> storage = [] {
        std::vector<std::string> k;
        for (char c = 'a'; c <= 'z'; ++c) k.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c) k.emplace_back(1, c);
        for (const char* n : {"space", "return",     "escape",      "tab",       "backspace",  "delete",   "insert",
                              "home",  "end",        "page up",     "page down", "up",         "down",     "left",
                              "right", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt"})
            k.emplace_back(n);
        for (int i = 1; i <= 12; ++i) k.push_back("f" + std::to_string(i));
        return k;
    }();
    return std::vector<std::string_view>(storage.begin(), storage.end());
}

void check_mouse_button(int button) {
    if (button < 0 || button >= Input::kMouseButtons)
        throw std::out_of_range("mouse button " + std::to_string(button) + " is outside 0.." +
                                std::to_string(Input::kMouseButtons - 1));
}

void check_key(std::string_view name) {
    if (!Input::is_key(name)) throw std::invalid_argument("unknown key \"" + std::string(name) + "\"");
}
}  // namespace

const std::vector<std::string_view>& Input::key_names() {
    static const std::vector<std::string_view> names = make_key_names();
    return names;
}

bool Input::is_key(std::string_view name) {
    const auto& names = key_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A button that was never pressed has no entry and reads as false, as does an unknown name;
// queries don't throw.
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

bool Input::mapped_source_held(const ButtonMapping& m) const {
    for (const auto& k : m.keys)
        if (key(k)) return true;
    for (int b : m.mouse_buttons)
        if (mouse_button(b)) return true;
    return false;
}

// Must run after each change to a key or mouse button. Buttons without a mapping are not touched.
void Input::refresh_mapped() {
    for (const auto& [name, m] : mappings_) {
        auto it = buttons_.find(name);
        const bool now = mapped_source_held(m);
        if (it == buttons_.end()) {
            // An entry is made only once a source is held; a missing one already reads as
            // released.
            if (!now) continue;
            it = buttons_.emplace(name, ButtonState{}).first;
        }
        // With Fire1 pressed by name and left ctrl let go, this is true || false: the button stays
        // held and notes no up edge.
        it->second.set(it->second.by_name || now);
    }
}

void Input::press(std::string_view name) {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), ButtonState{}).first;
    // Set even when a mapped key already holds the button, so that letting go of the key does not
    // end the press by name.
    it->second.by_name = true;
    it->second.set(true);
}

void Input::release(std::string_view name) {
    auto it = buttons_.find(name);
    // A button that is not held cannot have by_name set, because set() is always given true while
    // by_name is, so nothing is left to clear.
    if (it == buttons_.end() || !it->second.held) return;
    it->second.by_name = false;
    const ButtonMapping* m = mapping(name);
    // Mapped sources can keep the button held: with mouse button 0 still down, releasing Fire1 by
    // name gives no up edge.
    it->second.set(m && mapped_source_held(*m));
}

bool Input::key(std::string_view name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.held;
}

bool Input::key_down(std::string_view name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.down;
}

bool Input::key_up(std::string_view name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.up;
}

void Input::press_key(std::string_view name) {
    check_key(name);
    auto it = keys_.find(name);
    if (it == keys_.end()) it = keys_.emplace(std::string(name), State{}).first;
    it->second.set(true);
    refresh_mapped();
}

void Input::release_key(std::string_view name) {
    check_key(name);
    auto it = keys_.find(name);
    // A valid key that was never pressed has nothing to release and gets no up edge.
    if (it == keys_.end()) return;
    it->second.set(false);
    refresh_mapped();
}

bool Input::mouse_button(int button) const { return button >= 0 && button < kMouseButtons && mouse_buttons_[button].held; }

bool Input::mouse_button_down(int button) const {
    return button >= 0 && button < kMouseButtons && mouse_buttons_[button].down;
}

bool Input::mouse_button_up(int button) const { return button >= 0 && button < kMouseButtons && mouse_buttons_[button].up; }

void Input::press_mouse_button(int button) {
    check_mouse_button(button);
    mouse_buttons_[button].set(true);
    refresh_mapped();
}

void Input::release_mouse_button(int button) {
    check_mouse_button(button);
    mouse_buttons_[button].set(false);
    refresh_mapped();
}

void Input::declare_button(std::string_view name) {
    // Declaring a name again changes nothing, so a mapping set since then is not put back to the
    // default.
    if (is_declared(name)) return;
    declared_.emplace_back(name);
    // A mapping set before the declaration wins over the default.
    if (!mapping(name))
        if (const ButtonMapping* d = default_mapping(name)) set_mapping(name, *d);
}

bool Input::is_declared(std::string_view name) const {
    for (const auto& d : declared_)
        if (d == name) return true;
    return false;
}

void Input::set_mapping(std::string_view name, ButtonMapping mapping) {
    // Both checks come before the store, so a throw leaves the old mapping and the button's state
    // as they were.
    for (const auto& k : mapping.keys) check_key(k);
    for (int b : mapping.mouse_buttons) check_mouse_button(b);
    mappings_.insert_or_assign(std::string(name), std::move(mapping));
    // What the new mapping's sources hold now counts at once; an edge shows this frame.
    auto it = buttons_.find(name);
    // The parameter was moved from and hides the method of the same name, so the stored mapping is
    // read through this->.
    const bool now = mapped_source_held(*this->mapping(name));
    if (it == buttons_.end()) {
        if (!now) return;
        it = buttons_.emplace(std::string(name), ButtonState{}).first;
    }
    it->second.set(it->second.by_name || now);
}

const ButtonMapping* Input::mapping(std::string_view name) const {
    auto it = mappings_.find(name);
    return it == mappings_.end() ? nullptr : &it->second;
}

// The table is static, so the returned pointer stays valid; set_mapping() works on a copy and
// cannot alter the defaults.
const ButtonMapping* Input::default_mapping(std::string_view name) {
    static const std::map<std::string, ButtonMapping, std::less<>> defaults = {
        {"Fire1", {{"left ctrl"}, {0}}},
        {"Fire2", {{"left alt"}, {1}}},
        {"Fire3", {{"left shift"}, {2}}},
        {"Jump", {{"space"}, {}}},
    };
    auto it = defaults.find(name);
    return it == defaults.end() ? nullptr : &it->second;
}

// Held states and by_name carry over to the next frame. A press and release within one frame leave
// down and up both set until here, so a quick tap is still seen.
void Input::end_frame() {
    for (auto& [name, b] : buttons_) b.down = b.up = false;
    for (auto& [name, k] : keys_) k.down = k.up = false;
    for (auto& m : mouse_buttons_) m.down = m.up = false;
}

}  // namespace korvex
