#include "korvex/host/ui/rect_transform.h"

#include <cmath>
#include <string>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene/transform.h"

namespace korvex {

void RectTransform::describe(Fields& fields) {
    fields.add("anchorMin", anchorMin, {.help = "the lower left corner's anchor, as fractions of the parent's rectangle"});
    fields.add("anchorMax", anchorMax, {.help = "the upper right corner's anchor, as fractions of the parent's rectangle"});
    fields.add("pivot", pivot, {.help = "the point the rectangle turns about, as fractions of its own size"});
    fields.add("anchoredPosition", anchoredPosition, {.help = "the pivot's offset from the anchors, in the parent's units"});
    fields.add("sizeDelta", sizeDelta,
               {.help = "what the size adds to the anchors' span (the size, when the anchors meet)"});
}

void RectTransform::describe_state(Fields& fields) {
    // The field list keeps a pointer to its target, so the computed size goes into a member that
    // outlives this call.
    shown_size_ = size();
    fields.add("size", shown_size_, {.help = "the current width and height"});
}

void RectTransform::check_fields(std::vector<FieldProblem>& problems) const {
    auto finite = [&](std::string_view name, Vector2 v) {
        if (std::isfinite(v.x) && std::isfinite(v.y)) return true;
        problems.push_back({name, "expected finite components"});
        return false;
    };
    // Both are checked, so that both are reported.
    const bool min_finite = finite("anchorMin", anchorMin);
    const bool max_finite = finite("anchorMax", anchorMax);
    const bool anchors = min_finite && max_finite;
    finite("pivot", pivot);
    finite("anchoredPosition", anchoredPosition);
    finite("sizeDelta", sizeDelta);
    if (!anchors) return;
    auto fraction = [](float v) { return v >= 0.0f && v <= 1.0f; };
    for (auto [name, v] :
         {std::pair{std::string_view("anchorMin"), anchorMin}, std::pair{std::string_view("anchorMax"), anchorMax}})
        if (!fraction(v.x) || !fraction(v.y)) problems.push_back({name, "expected fractions from 0 to 1"});
    if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y)
        problems.push_back({"anchorMax", "expected anchors at or above anchorMin on both axes"});
}

const RectTransform* RectTransform::look_up_parent_rect() const {
    if (!cached_scene_) cached_scene_ = &game_object().scene();
    // Stored along with the pointer, null included, so that having no parent rectangle is cached
    // too.
    cached_version_ = layout_version(*cached_scene_);
    const Transform* parent = game_object().transform().parent();
    cached_parent_rect_ = parent ? parent->game_object().get_component<RectTransform>() : nullptr;
    return cached_parent_rect_;
}

// Out of line, so that size() inlines one level, not the whole chain of parents.
Vector2 RectTransform::parent_size() const {
    const RectTransform* r = parent_rect();
    return r ? r->size() : Vector2{};
}

void RectTransform::set_size_with_current_anchors(Axis axis, float size) {
    const Vector2 parent = parent_size();
    // Solves the size formula for the delta: a parent 400 wide, anchors from 0.25 to 0.75 and a
    // wanted width of 240 give 240 - 400 * 0.5 = 40.
    if (axis == Axis::Horizontal) sizeDelta.x = size - parent.x * (anchorMax.x - anchorMin.x);
    else sizeDelta.y = size - parent.y * (anchorMax.y - anchorMin.y);
}

}  // namespace korvex
