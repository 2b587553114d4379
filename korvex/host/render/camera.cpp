#include "korvex/host/render/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/services/service_table.h"
#include "korvex/host/services/world_settings.h"

namespace korvex {

Camera* Camera::main(const ServiceTable& services) {
    const CameraList* list = services.find<CameraList>();
    return list ? list->main() : nullptr;
}

// The field names here must match those in check_fields(), which names the field each problem
// belongs to.
void Camera::describe(Fields& fields) {
    fields.add("orthographic", orthographic, {.help = "an orthographic view instead of a perspective one"});
    fields.add("fieldOfView", field_of_view, {.help = "perspective: vertical field of view in degrees"});
    fields.add("orthographicSize", orthographic_size, {.help = "orthographic: half the view's height in world units"});
    fields.add("nearPlane", near_plane, {.help = "distance of the near plane, above 0"});
    fields.add("farPlane", far_plane, {.help = "distance of the far plane, beyond the near plane"});
    fields.add("viewportX", viewport_x, {.help = "left edge of the viewport, as a fraction of the screen width"});
    fields.add("viewportY", viewport_y, {.help = "bottom edge of the viewport, as a fraction of the screen height"});
    fields.add("viewportWidth", viewport_width, {.help = "viewport width, as a fraction of the screen width"});
    fields.add("viewportHeight", viewport_height, {.help = "viewport height, as a fraction of the screen height"});
    fields.add("main", is_main, {.help = "a candidate for the main camera"});
}

void Camera::check_fields(std::vector<FieldProblem>& problems) const {
    auto number = [](float v) { return std::to_string(v); };
    if (!(field_of_view > 0.0f && field_of_view < 180.0f))
        problems.push_back(
            {"fieldOfView", "expected a field of view above 0 and below 180 degrees, got " + number(field_of_view)});
    if (!(orthographic_size > 0.0f))
        problems.push_back({"orthographicSize", "expected a size above 0, got " + number(orthographic_size)});
    if (!(near_plane > 0.0f)) problems.push_back({"nearPlane", "expected a distance above 0, got " + number(near_plane)});
    if (!(far_plane > near_plane))
        problems.push_back({"farPlane", "expected a distance beyond the near plane (" + number(near_plane) + "), got " +
                                            number(far_plane)});
    if (!(viewport_width >= 0.0f))
        problems.push_back({"viewportWidth", "expected a width of 0 or more, got " + number(viewport_width)});
    if (!(viewport_height >= 0.0f))
        problems.push_back({"viewportHeight", "expected a height of 0 or more, got " + number(viewport_height)});
}

void Camera::on_enabled() { world().services().get<CameraList>().add(*this); }

void Camera::on_disabled() {
    if (auto* list = world().services().find<CameraList>()) list->remove(*this);
}

Rect Camera::pixel_rect() const {
    const WorldSettings& s = world().settings();
    const float w = static_cast<float>(s.screen_width);
    const float h = static_cast<float>(s.screen_height);
    // NaN is caught first because std::clamp would let it through.
    auto clip = [](float v, float hi) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, hi); };
    const float x0 = clip(viewport_x * w, w);
    const float y0 = clip(viewport_y * h, h);
    // Both edges are clipped, not the width, so a part off the screen is cut away. On a 1920
    // screen, x -0.25 with width 0.5 runs from 0 to 480, not to 960.
    const float x1 = clip((viewport_x + viewport_width) * w, w);
    const float y1 = clip((viewport_y + viewport_height) * h, h);
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

float Camera::aspect() const {
    const Rect r = pixel_rect();
    // An empty viewport counts as square, which avoids dividing by zero.
    return r.width > 0.0f && r.height > 0.0f ? r.width / r.height : 1.0f;
}

Ray Camera::screen_point_to_ray(Vector3 pixel) const {
    const Rect r = pixel_rect();
    // Normalised device coordinates: -1 at the viewport's left and bottom edges, +1 at the others.
    const float nx = r.width > 0.0f ? (pixel.x - r.x) / r.width * 2.0f - 1.0f : 0.0f;
    // A viewport without height aims at its middle. Pixels outside the viewport are not clipped
    // and give values beyond -1 to 1.
    const float ny = r.height > 0.0f ? (pixel.y - r.y) / r.height * 2.0f - 1.0f : 0.0f;
    const float a = r.width > 0.0f && r.height > 0.0f ? r.width / r.height : 1.0f;
    const Transform& t = transform();
    const Vector3 position = t.position();
    const Quaternion rotation = t.rotation();
    Ray ray;
    // Orthographic rays are parallel: the pixel moves only the origin, which lies on the near
    // plane.
    if (orthographic) {
        const Vector3 local(nx * orthographic_size * a, ny * orthographic_size, near_plane);
        ray.origin = position + rotation * local;
        ray.direction = (rotation * Vector3::forward()).normalized();
    } else {
        // Half the view's height at distance 1. At 60 degrees it is about 0.577, so with a near
        // plane of 0.3 the top edge lies about 0.173 above the axis.
        const float half = std::tan(field_of_view * 0.5f * std::numbers::pi_v<float> / 180.0f);
        const Vector3 local(nx * half * a * near_plane, ny * half * near_plane, near_plane);
        const Vector3 offset = rotation * local;
        ray.origin = position + offset;
        const float length = offset.magnitude();
        // The direction runs from the camera through the point on the near plane; a zero offset
        // falls back to straight ahead.
        ray.direction = length > 0.0f ? offset / length : rotation * Vector3::forward();
    }
    return ray;
}

}  // namespace korvex
