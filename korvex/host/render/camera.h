#pragma once
// A camera: a perspective (vertical field of view) or orthographic (half height) view from its
// object along the object's forward axis (+Z), between a near and a far plane, drawn into a
// viewport given as a fraction of the screen. Screen positions are in pixels with (0, 0) at the
// bottom-left corner of the screen.
//
//     Camera* camera = Camera::main(world.services());
//     Ray ray = camera->screen_point_to_ray(world.input().mouse_position());

#include <vector>

#include "korvex/host/math/ray.h"
#include "korvex/host/math/rect.h"
#include "korvex/host/scene/component.h"

namespace korvex {

class ServiceTable;

class Camera final : public Component {
public:
    static constexpr std::string_view kClassName = "Camera";

    /// The main camera: of the live cameras (enabled, on an active object) with `main` set, the one
    /// that went live first (for a loaded scene: the first in file order); nullptr when there is none.
    static Camera* main(const ServiceTable& services);

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;
    void on_enabled() override;
    void on_disabled() override;

    /// The viewport in pixels: the normalised rectangle times the screen size, clipped to the screen.
    Rect pixel_rect() const;
    /// The ray from the near plane through a screen point in pixels (z is ignored): its origin lies
    /// on the near plane and its direction is unit length. Points outside the viewport give rays
    /// outside the view. The camera's scale is ignored.
    Ray screen_point_to_ray(Vector3 pixel) const;
    /// Width over height of the pixel rectangle (1 when it is empty).
    float aspect() const;

    bool orthographic = false;
    /// Perspective: the vertical field of view in degrees, 0 < fov < 180.
    float field_of_view = 60.0f;
    /// Orthographic: half the view's height in world units, above 0.
    float orthographic_size = 5.0f;
    /// Distances along the view axis, 0 < near < far.
    float near_plane = 0.3f;
    float far_plane = 1000.0f;
    /// The viewport as fractions of the screen: x and y of the bottom-left corner, width, height.
    float viewport_x = 0.0f;
    float viewport_y = 0.0f;
    float viewport_width = 1.0f;
    float viewport_height = 1.0f;
    /// A candidate for the main camera.
    bool is_main = false;
};

/// The live cameras of a world in the order they went live; the service behind Camera::main.
class CameraList {
public:
    void add(Camera& camera) { cameras_.push_back(&camera); }
    void remove(Camera& camera) { std::erase(cameras_, &camera); }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    Camera* main() const {
        for (Camera* c : cameras_)
            if (c->is_main) return c;
        return nullptr;
    }

private:
    std::vector<Camera*> cameras_;
};

}  // namespace korvex
