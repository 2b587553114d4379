#include "korvex/host/raster/interface_painter.h"

#include <algorithm>
#include <cmath>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/services/service_table.h"
#include "korvex/host/services/text_measurement.h"
#include "korvex/host/ui/canvas_group.h"
#include "korvex/host/ui/rect_transform.h"
#include "korvex/host/ui/text_label.h"

namespace korvex {

namespace {

/// Text larger than this (pixels per em in the picture) is not drawn: its glyphs would outgrow any
/// picture.
constexpr float kLargestDrawnText = 4096.0f;

/// Where a rectangle's children are laid out: its pivot on the screen (pixels, y up), the scale
/// from its own units to screen pixels, its size and pivot, and the alpha down to it.
struct Frame {
    Vector2 origin;
    Vector2 scale{1.0f, 1.0f};
    Vector2 size;
    Vector2 pivot;
    float alpha = 1.0f;
};

class Painter {
public:
    Painter(Rasterizer& raster, const SnapshotOptions& o, ServiceTable& services)
        : raster_(raster),
          services_(services),
          to_x_(static_cast<float>(o.width) / static_cast<float>(o.screen_width)),
          to_y_(static_cast<float>(o.height) / static_cast<float>(o.screen_height)),
          height_(static_cast<float>(o.height)) {}

    /// A canvas root: laid out against an empty rectangle at the screen's centre; its panel is
    /// not drawn (it is the screen), its label is.
    void root(const RectTransform& rect, Vector2 screen_centre) {
        Frame parent;
        parent.origin = screen_centre;
        visit(rect, parent, false);
    }

private:
    void visit(const RectTransform& rect, const Frame& parent, bool panel) {
        const GameObject& object = rect.game_object();
        Frame f;
        const Vector2 parent_min{-parent.pivot.x * parent.size.x, -parent.pivot.y * parent.size.y};
        const Vector2 reference{
            parent_min.x + parent.size.x * (rect.anchorMin.x + (rect.anchorMax.x - rect.anchorMin.x) * rect.pivot.x),
            parent_min.y + parent.size.y * (rect.anchorMin.y + (rect.anchorMax.y - rect.anchorMin.y) * rect.pivot.y)};
        const Vector2 at = reference + rect.anchoredPosition;
        f.origin = {parent.origin.x + parent.scale.x * at.x, parent.origin.y + parent.scale.y * at.y};
        const Vector3 s = object.transform().local_scale();
        f.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
        f.size = rect.size();
        f.pivot = rect.pivot;
        f.alpha = parent.alpha;
        for (const CanvasGroup* g : object.get_components<CanvasGroup>())
            if (g->enabled()) f.alpha *= g->alpha();
        paint(object, f, panel);
        for (const Transform* child : object.transform().children()) {
            const GameObject& c = child->game_object();
            if (!c.active_in_hierarchy()) continue;
            if (const RectTransform* r = c.get_component<RectTransform>(); r && r->enabled()) visit(*r, f, true);
        }
    }

    void paint(const GameObject& object, const Frame& f, bool panel) {
        if (!(f.alpha > 0.0f)) return;
        // The rectangle in screen pixels (y up), then in the picture's (y down).
        const float sx0 = f.origin.x - f.scale.x * f.pivot.x * f.size.x;
        const float sx1 = f.origin.x + f.scale.x * (1.0f - f.pivot.x) * f.size.x;
        const float sy0 = f.origin.y - f.scale.y * f.pivot.y * f.size.y;
        const float sy1 = f.origin.y + f.scale.y * (1.0f - f.pivot.y) * f.size.y;
        const float left = std::min(sx0, sx1) * to_x_, right = std::max(sx0, sx1) * to_x_;
        const float top = height_ - std::max(sy0, sy1) * to_y_, bottom = height_ - std::min(sy0, sy1) * to_y_;
        const float w = right - left, h = bottom - top;
        if (panel && w > 0.0f && h > 0.0f) {
            raster_.fill_rect({left, top, w, h}, faded(kInterfacePanel, f.alpha));
            const Color line = faded(kInterfaceOutline, f.alpha);
            const float t = 1.0f;  // one picture pixel
            raster_.fill_rect({left, top, w, std::min(t, h)}, line);
            if (h > t) raster_.fill_rect({left, bottom - t, w, t}, line);
            if (h > 2 * t) {
                raster_.fill_rect({left, top + t, std::min(t, w), h - 2 * t}, line);
                if (w > t) raster_.fill_rect({right - t, top + t, t, h - 2 * t}, line);
            }
        }
        const TextLabel* label = object.get_component<TextLabel>();
        if (!label || !label->enabled() || label->text().view().empty()) return;
        TextStyle style = label->style();
        // The text at the picture's scale: its size and wrapping width scale with the rectangle.
        const float scale = std::fabs(f.scale.y) * to_y_;
        style.size *= scale;
        if (!(style.size >= 0.5f && style.size <= kLargestDrawnText)) return;
        TextMeasurement& text = services_.get<TextMeasurement>();
        const TextBitmap bitmap = text.render(label->text(), style, w);
        // The laid-out block sits in the middle of the rectangle, so that padding shows evenly.
        const TextLayoutSize block = text.measure(label->text(), style, w, TextMeasurement::kUnlimited);
        const float x = left + (w - block.width) * 0.5f, y = top + (h - block.height) * 0.5f;
        raster_.blend_coverage(bitmap, static_cast<int>(std::lround(x)) + bitmap.left,
                               static_cast<int>(std::lround(y)) + bitmap.top, faded(kInterfaceText, f.alpha));
    }

    static Color faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

    Rasterizer& raster_;
    ServiceTable& services_;
    float to_x_, to_y_, height_;
};

}  // namespace

void paint_interface(Scene& scene, Rasterizer& raster, const SnapshotOptions& options, ServiceTable& services) {
    Painter painter(raster, options, services);
    const Vector2 centre{static_cast<float>(options.screen_width) * 0.5f, static_cast<float>(options.screen_height) * 0.5f};
    for (const GameObject* object : scene.objects()) {
        if (!object->active_in_hierarchy()) continue;
        const RectTransform* rect = object->get_component<RectTransform>();
        if (!rect || !rect->enabled()) continue;
        const Transform* parent = object->transform().parent();
        if (parent && parent->game_object().get_component<RectTransform>()) continue;  // drawn from its root
        painter.root(*rect, centre);
    }
}

}  // namespace korvex
