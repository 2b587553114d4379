#pragma once
// An interface rectangle: its place and size relative to the rectangle of its parent object, as
// anchors (fractions of the parent's rectangle that its corners follow), a pivot, an offset and a
// size delta (what the size adds to the anchors' span):
//
//     size = parent size * (anchorMax - anchorMin) + sizeDelta        per axis
//
// With both anchors at one point the size is the size delta; with anchors (0, 0) and (1, 1) the
// rectangle stretches with its parent and the size delta is how much larger it is. The parent size
// is that of the RectTransform on the parent object; an object with none above it (a canvas root)
// measures its anchors against an empty rectangle, so that its size is its size delta.
//
//     RectTransform& r = *object.get_component<RectTransform>();
//     r.set_size_with_current_anchors(RectTransform::Axis::Horizontal, 240);
//     Vector2 size = r.size();

#include <cstdint>
#include <vector>

#include "korvex/host/math/vector2.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

class RectTransform final : public Component {
public:
    static constexpr std::string_view kClassName = "RectTransform";

    enum class Axis { Horizontal = 0, Vertical = 1 };

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    /// The current size, as `size`.
    void describe_state(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;

    /// The rectangle's current width and height.
    Vector2 size() const {
        const Vector2 parent = parent_size();
        return {parent.x * (anchorMax.x - anchorMin.x) + sizeDelta.x, parent.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    }
    float width() const { return size().x; }
    float height() const { return size().y; }
    /// The size of the parent's rectangle: (0, 0) without a RectTransform on the parent object.
    Vector2 parent_size() const;
    /// Makes the size along `axis` equal to `size` by changing the size delta, keeping the anchors
    /// (and the pivot and offset) as they are.
    void set_size_with_current_anchors(Axis axis, float size);

    // The members are laid out by use, not in the authored order (describe() gives that): size()
    // reads the anchors, the size delta and the parent cache, which lie together after the rest.

    /// The point the rectangle turns and scales about, as a fraction of its own size.
    Vector2 pivot{0.5f, 0.5f};
    /// The pivot's offset from the anchors' reference point, in the parent's units.
    Vector2 anchoredPosition{0.0f, 0.0f};

private:
    Vector2 shown_size_;  // for describe_state

public:
    /// Fractions of the parent's rectangle, each component in [0, 1], min at most max.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    /// What the size adds to the span of the anchors.
    Vector2 sizeDelta{100.0f, 100.0f};

private:
    /// The RectTransform of the parent object, or nullptr. Cached until the scene's hierarchy
    /// (an object created, destroyed, re-parented or renamed) or structure (a component attached)
    /// changes, so that a pointer into a destroyed object is never used; checking the cache reads
    /// the scene's counters only, not the objects above.
    const RectTransform* parent_rect() const {
        if (cached_scene_ && layout_version(*cached_scene_) == cached_version_) return cached_parent_rect_;
        return look_up_parent_rect();
    }
    const RectTransform* look_up_parent_rect() const;
    /// The sum of the scene's structure and hierarchy versions: both only grow, so the sum stays
    /// the same exactly while neither changes.
    static std::uint64_t layout_version(const Scene& scene) { return scene.structure_version() + scene.hierarchy_version(); }

    mutable const Scene* cached_scene_ = nullptr;
    mutable const RectTransform* cached_parent_rect_ = nullptr;
    mutable std::uint64_t cached_version_ = 0;
};

}  // namespace korvex
