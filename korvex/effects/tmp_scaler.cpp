#include "korvex/effects/tmp_scaler.h"

#include <cstring>
#include <string_view>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/ui/rect_transform.h"
#include "korvex/host/ui/text_label.h"

namespace korvex {

namespace {
/// The square of 1e-5 in single precision: sizes closer than this count as equal.
constexpr float kSameSizeSquared = 9.9999994e-11f;

// Compares squared distances, which needs no root. A difference of 0.000005 on one axis gives
// 2.5e-11 and counts as equal; 0.00002 gives 4e-10 and counts as changed. A NaN makes the test
// false, so it also counts as changed.
bool same_size(Vector2 a, Vector2 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy < kSameSizeSquared;
}

/// Exact comparison of two strings (none equals none only), by length and then as bytes.
bool same_text(const Text& a, const Text& b) {
    if (a.is_none() != b.is_none()) return false;
    const std::u16string_view x = a.view(), y = b.view();
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(char16_t)) == 0);
}

// The lower limit is tested first, so with crossed limits a value below lo still gets lo: 5 with
// lo 10 and hi 8 gives 10, while 12 gives 8.
float clamp_to(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
}  // namespace

// The numbers must stay those of Mode, since controls() tests them as bits.
const EnumType& TMPScaler::mode_type() {
    static const EnumType t{"TMPScaler.Mode", {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Both", 3}}};
    return t;
}

void TMPScaler::describe(Fields& fields) {
    fields.add("text", text, {.help = "the object whose TextLabel is measured"});
    fields.add("padding", padding,
               {.help = "added to the clamped text size; taken off the current size on an axis "
                        "not controlled"});
    fields.add("maxSize", maxSize, {.help = "upper limits of the text size (\"Infinity\" for none)"});
    fields.add("minSize", minSize, {.help = "lower limits of the text size"});
    fields.add("controlAxes", controlAxes, mode_type(), {.help = "the axes whose size the component sets"});
}

void TMPScaler::describe_state(Fields& fields) {
    fields.add("lastText", lastText.for_fields(), {.help = "the label's string at the last update"});
    fields.add("lastSize", lastSize, {.help = "the rectangle's size after the last update"});
    fields.add("forceRefresh", forceRefresh, {.help = "the next frame updates even when nothing changed"});
}

void TMPScaler::check_fields(std::vector<FieldProblem>& problems) const {
    if (!game_object().get_component<RectTransform>())
        problems.push_back({"", "TMPScaler sizes the RectTransform of its object, and this object has none"});
}

void TMPScaler::check_references(std::vector<FieldProblem>& problems) const {
    if (const GameObject* g = text.get(); g && !g->get_component<TextLabel>())
        problems.push_back({"text", "object \"" + g->name() + "\" has no TextLabel"});
}

void TMPScaler::describe_methods(Methods& methods) {
    methods.add("Refresh", [this] { Refresh(); });
}

// The flag is set even when nothing is found, so an object without a rectangle is searched only
// once.
RectTransform* TMPScaler::look_up_rect() const {
    rect_ = game_object().get_component<RectTransform>();
    rect_looked_up_ = true;
    return rect_;
}

// The reference is noted before the search, so a failed search is not repeated until text names
// something else. The match is dropped because the noted version belongs to the former label.
void TMPScaler::look_up_label() const {
    label_ref_ = text;
    GameObject* g = text.get();
    label_ = g ? g->get_component<TextLabel>() : nullptr;
    matched_ = false;
}

// Needs a rectangle when the axis is not controlled; on_update checks for one first. With width
// 200 and padding 10, both horizontal limits are then 190.
float TMPScaler::MinX() const { return controls(Mode::Horizontal) ? minSize.x : rect()->width() - padding.x; }
float TMPScaler::MinY() const { return controls(Mode::Vertical) ? minSize.y : rect()->height() - padding.y; }
float TMPScaler::MaxX() const { return controls(Mode::Horizontal) ? maxSize.x : rect()->width() - padding.x; }
float TMPScaler::MaxY() const { return controls(Mode::Vertical) ? maxSize.y : rect()->height() - padding.y; }

bool TMPScaler::strings_match(const TextLabel& l) {
    if (!same_text(l.text(), lastText)) return false;
    note_text_match(l);
    return true;
}

void TMPScaler::note_text_match(const TextLabel& l) {
    matched_label_version_ = l.text_version();
    matched_last_version_ = lastText.version();
    matched_ = true;
}

void TMPScaler::on_update() {
    RectTransform* r = rect();
    const TextLabel* l = label();
    if (!r || !l) return;
    // The strings were equal when last compared (or lastText was copied); while neither version
    // has moved since, they still are.
    const bool same_string =
        (matched_ && l->text_version() == matched_label_version_ && lastText.version() == matched_last_version_) ||
        strings_match(*l);
    // lastSize differs also when something else resized the rectangle, so the fitted size is then
    // set again.
    if (same_string && same_size(lastSize, r->size()) && !forceRefresh) return;
    lastText = l->text();
    // A write to either string from here on moves its version, so the next frame compares them.
    note_text_match(*l);
    // The upper limits act as the space the text may fill, so a narrower width can change the
    // height that comes back.
    const Vector2 preferred = l->preferred_values(MaxX(), MaxY());
    const float min_x = MinX(), max_x = MaxX(), min_y = MinY(), max_y = MaxY();
    // Padding comes on top of the limit: a preferred width of 340 with limits 0 to 300 and padding
    // 10 gives 310.
    const float w = clamp_to(preferred.x, min_x, max_x) + padding.x;
    const float h = clamp_to(preferred.y, min_y, max_y) + padding.y;
    if (controls(Mode::Horizontal)) r->set_size_with_current_anchors(RectTransform::Axis::Horizontal, w);
    if (controls(Mode::Vertical)) r->set_size_with_current_anchors(RectTransform::Axis::Vertical, h);
    // Read back after both writes, so that the size set here does not look like a change in the
    // next frame.
    lastSize = r->size();
    forceRefresh = false;
}

}  // namespace korvex
