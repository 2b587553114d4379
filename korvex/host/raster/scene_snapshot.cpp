#include "korvex/host/raster/scene_snapshot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "korvex/host/raster/interface_painter.h"
#include "korvex/host/raster/rasterizer.h"
#include "korvex/host/render/camera.h"
#include "korvex/host/render/light.h"
#include "korvex/host/render/line_renderer.h"
#include "korvex/host/render/mesh_filter.h"
#include "korvex/host/render/mesh_renderer.h"
#include "korvex/host/render/skinned_mesh_renderer.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene/scene_host.h"
#include "korvex/host/services/service_table.h"

namespace korvex {

namespace {

/// How many pictures' worth of pixels one line renderer may visit.
constexpr std::uint64_t kLinePixelsPerPicture = 16;

// A light reduced to what light_at() reads. The forward vector is the unit direction in which the
// light travels, so a surface is lit when its normal points against it. Directional lights use
// only that and the colour.
struct LiveLight {
    Light::Type type;
    Vector3 position;
    Vector3 forward;
    Color color;  // times the intensity
    float range;
    // Kept as a cosine so that the cone test is a plain comparison of dot products: a narrower
    // cone has a larger value, and a point is inside when its own cosine is not below this one.
    float cos_half_angle;
};

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

/// The material's colour property, or `fallback`.
Color material_color(const Material* m, const char* property, Color fallback) {
    if (!m) return fallback;
    const auto it = m->colors.find(property);
    return it == m->colors.end() ? fallback : it->second;
}

class SceneSnapshot {
public:
    // The pose is read once here, so the camera must not move between construction and render().
    // Only its position and rotation are taken; a scale on its transform has no effect on the
    // view.
    SceneSnapshot(Scene& scene, const Camera& camera, const SnapshotOptions& o)
        : scene_(scene),
          options_(o),
          viewport_(viewport_of(camera, o)),
          raster_(o.width, o.height, covers(viewport_, o) ? kSnapshotBackground : Color{0, 0, 0, 1}) {
        const Transform& t = camera.transform();
        eye_ = t.position();
        rotation_ = t.rotation();
        to_camera_ = rotation_.inverse();
        forward_ = rotation_ * Vector3::forward();
        orthographic_ = camera.orthographic;
        RasterView view;
        view.orthographic = camera.orthographic;
        view.field_of_view = camera.field_of_view;
        view.orthographic_size = camera.orthographic_size;
        view.near_plane = camera.near_plane;
        view.far_plane = camera.far_plane;
        view.viewport = viewport_;
        raster_.set_view(view);
        // A viewport that covers the picture was already filled with the background when raster_
        // was built. Otherwise the picture began black and only the viewport's part is filled now,
        // which needs set_view() to have run first.
        if (!covers(viewport_, o)) raster_.clear_viewport(kSnapshotBackground);
        gather_lights();
    }

    Image render() {
        const std::vector<GameObject*> objects = scene_.objects();  // a copy: nothing here may change the list
        // Opaque surfaces must all be in the depth buffer before anything blends, because blended
        // triangles test depth but do not write it. Among blended ones the order of objects and
        // components decides how overlapping colours mix.
        for (bool blended : {false, true})
            for (GameObject* object : objects) {
                if (!object->active_in_hierarchy()) continue;
                for (const auto& c : object->components()) {
                    if (!c->enabled()) continue;
                    if (auto* mr = dynamic_cast<MeshRenderer*>(c.get())) {
                        // The renderer holds only materials here; the geometry comes from a filter
                        // on the same object, and without one nothing is drawn.
                        const MeshFilter* filter = object->get_component<MeshFilter>();
                        if (filter) draw_mesh(*object, filter->shared_mesh().get(), *mr, blended);
                    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(c.get())) {
                        draw_mesh(*object, sr->shared_mesh().get(), *sr, blended);
                    } else if (auto* lr = dynamic_cast<LineRenderer*>(c.get()); lr && blended) {
                        draw_line(*object, *lr);
                    }
                }
            }
        // Comes after both passes because the interface lies over the scene and ignores depth.
        paint_interface(scene_, raster_, options_, scene_.host().services());
        // Moves the picture out and leaves the rasterizer empty, so render() can be called once
        // per SceneSnapshot.
        return raster_.take();
    }

private:
    /// The camera's viewport in screen pixels (y up) as the picture's (y down).
    static PixelRect viewport_of(const Camera& camera, const SnapshotOptions& o) {
        const Rect r = camera.pixel_rect();
        const float sx = static_cast<float>(o.width) / static_cast<float>(o.screen_width);
        const float sy = static_cast<float>(o.height) / static_cast<float>(o.screen_height);
        // The top edge is the picture's height minus the scaled upper edge of the camera's
        // rectangle. For a 320 by 180 picture of a 1920 by 1080 screen, the upper half (y 540,
        // height 540) gets y = 180 - 1080 / 6 = 0 and height 90.
        return {r.x * sx, static_cast<float>(o.height) - (r.y + r.height) * sy, r.width * sx, r.height * sy};
    }
    static bool covers(const PixelRect& v, const SnapshotOptions& o) {
        return v.x <= 0.0f && v.y <= 0.0f && v.x + v.width >= static_cast<float>(o.width) &&
               v.y + v.height >= static_cast<float>(o.height);
    }

    void gather_lights() {
        bool any = false;  // a scene with lights, even all off, is not given the default one
        for (const GameObject* object : scene_.objects()) {
            for (const Light* l : object->get_components<Light>()) {
                any = true;
                if (!l->enabled() || !object->active_in_hierarchy()) continue;
                const Transform& t = object->transform();
                // The spot angle spans the whole cone, so it is halved before the cosine: 60
                // degrees gives 30, stored as about 0.866. The clamp keeps the half angle below 90
                // degrees.
                const float half = std::clamp(l->spot_angle, 0.0f, 179.0f) * 0.5f * std::numbers::pi_v<float> / 180.0f;
                lights_.push_back({l->type, t.position(), (t.rotation() * Vector3::forward()).normalized(),
                                   l->color * l->intensity, l->range, std::cos(half)});
            }
        }
        if (any) return;
        const Vector3 down = -(rotation_ * Vector3::up());
        const Vector3 right = rotation_ * Vector3::right();
        // The light travels forwards, down and to the right, hence from the upper left behind the
        // view. For an unrotated camera this is about (0.38, -0.53, 0.76). It turns with the
        // camera.
        const Vector3 along = (forward_ + down * 0.7f + right * 0.5f).normalized();
        lights_.push_back({Light::Type::directional, eye_, along, Color{1, 1, 1, 1} * kDefaultLight, 0.0f, 0.0f});
    }

    /// The light that falls on a surface at `p` facing `n` (unit).
    Color light_at(Vector3 p, Vector3 n) const {
        // The sum is not capped: ambient 0.25 plus the default light at 0.9 gives 1.15 on a face
        // square to it. Alpha stays 1 and draw_mesh() does not use it.
        Color sum{kAmbientLight, kAmbientLight, kAmbientLight, 1.0f};
        for (const LiveLight& l : lights_) {
            float amount = 0.0f;
            if (l.type == Light::Type::directional) {
                amount = std::max(0.0f, Vector3::dot(n, -l.forward));
            } else {
                const Vector3 to = l.position - p;
                const float d = to.magnitude();
                // Written as a negation so that a NaN distance is skipped too. A point exactly at
                // the light is skipped because the direction below divides by d.
                if (!(d < l.range) || d <= 0.0f) continue;
                const Vector3 dir = to / d;
                if (l.type == Light::Type::spot && Vector3::dot(-dir, l.forward) < l.cos_half_angle) continue;
                // Falls to zero at the edge of the range without a jump: at 5 units from a light
                // of range 10 it is 0.5 * 0.5 = 0.25.
                const float falloff = (1.0f - d / l.range) * (1.0f - d / l.range);
                amount = falloff * std::max(0.0f, Vector3::dot(n, dir));
            }
            sum.r += l.color.r * amount;
            sum.g += l.color.g * amount;
            sum.b += l.color.b * amount;
        }
        return sum;
    }

    Vector3 view_of(Vector3 world) const { return to_camera_ * (world - eye_); }

    /// Towards the camera from `p`: the view direction reversed for orthographic views.
    Vector3 toward_eye(Vector3 p) const { return orthographic_ ? -forward_ : eye_ - p; }

    void draw_mesh(const GameObject& object, const Mesh* mesh, const Renderer& renderer, bool blended) {
        // The check has to come before the loops below, which use the triangle indices on world_
        // and view_ without testing them.
        if (!mesh || mesh->check()) return;  // a mesh with bad indices is not drawn
        const Matrix4x4 m = object.transform().local_to_world();
        world_.resize(mesh->vertices.size());
        view_.resize(mesh->vertices.size());
        for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
            world_[i] = m.multiply_point3x4(mesh->vertices[i]);
            view_[i] = view_of(world_[i]);
        }
        const std::vector<MaterialRef>& materials = renderer.shared_materials();
        for (std::size_t s = 0; s < mesh->submeshes.size(); ++s) {
            // A submesh beyond the end of the material list gets no material, so it falls back to
            // kUnlitGray, whose alpha of 1 puts it in the opaque pass.
            const Material* material = s < materials.size() ? materials[s].get() : nullptr;
            const Color base = material_color(material, "_Color", kUnlitGray);
            // The pass is chosen per submesh, so one mesh can be drawn partly in each. An alpha of
            // exactly 1 counts as opaque.
            if ((base.a < 1.0f) != blended) continue;
            const Color glow = material_color(material, "_EmissionColor", {0, 0, 0, 0});
            const std::vector<Mesh::Index>& tris = mesh->submeshes[s];
            // Adding to t rather than subtracting from size() avoids unsigned wrap-around on an
            // empty list. Leftover indices are ignored: 7 of them give two triangles.
            for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
                const Vector3 a = world_[tris[t]], b = world_[tris[t + 1]], c = world_[tris[t + 2]];
                Vector3 n = Vector3::cross(b - a, c - a);
                const float length = n.magnitude();
                // Triangles without area have no normal, and NaN or infinite ones no usable one;
                // both are dropped before the division.
                if (!(length > 0.0f) || !std::isfinite(length)) continue;
                n = n / length;
                const Vector3 centre = (a + b + c) / 3.0f;
                // Turns the normal to the viewer's side, so winding does not affect the lighting.
                // Only the sign matters, so toward_eye() need not return a unit vector.
                if (Vector3::dot(n, toward_eye(centre)) < 0.0f) n = -n;
                const Color lit = light_at(centre, n);
                // The glow is added after lighting, so it shows in the dark as well; its alpha is
                // ignored. One colour goes to all three corners, which gives the flat shading.
                const Color col{base.r * lit.r + glow.r, base.g * lit.g + glow.g, base.b * lit.b + glow.b, base.a};
                raster_.draw_triangle({RasterVertex{view_[tris[t]], col}, RasterVertex{view_[tris[t + 1]], col},
                                       RasterVertex{view_[tris[t + 2]], col}},
                                      blended ? Rasterizer::kBlended : Rasterizer::kOpaque);
            }
        }
    }

    void draw_line(const GameObject& object, const LineRenderer& line) {
        const std::vector<Vector3>& positions = line.positions();
        if (positions.size() < 2) return;
        const Matrix4x4 m = object.transform().local_to_world();
        world_.resize(positions.size());
        std::vector<float> along(positions.size(), 0.0f);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            world_[i] = line.use_world_space() ? positions[i] : m.multiply_point3x4(positions[i]);
            if (i > 0) along[i] = along[i - 1] + Vector3::distance(world_[i - 1], world_[i]);
        }
        const float total = along.back();
        const Color tint = material_color(line.shared_material().get(), "_Color", {1, 1, 1, 1});
        const auto at = [&](std::size_t i, float& width) {
            const float f = total > 0.0f ? along[i] / total : 0.0f;
            width = line.start_width() + (line.end_width() - line.start_width()) * f;
            const Color s = line.start_color(), e = line.end_color();
            return times(Color{s.r + (e.r - s.r) * f, s.g + (e.g - s.g) * f, s.b + (e.b - s.b) * f, s.a + (e.a - s.a) * f},
                         tint);
        };
        // A line visits at most kLinePixelsPerPicture pictures' worth of pixels: a wide line of a
        // million points would otherwise take minutes; its segments past the bound are left out.
        raster_.limit_pixels(kLinePixelsPerPicture * static_cast<std::uint64_t>(raster_.width()) *
                             static_cast<std::uint64_t>(raster_.height()));
        for (std::size_t i = 0; i + 1 < positions.size() && !raster_.pixels_refused(); ++i) {
            const Vector3 p0 = world_[i], p1 = world_[i + 1];
            const Vector3 dir = p1 - p0;
            if (!(dir.sqr_magnitude() > 0.0f)) continue;
            float w0 = 0, w1 = 0;
            const Color c0 = at(i, w0), c1 = at(i + 1, w1);
            const Vector3 s0 = Vector3::cross(dir, toward_eye(p0)).normalized() * (w0 * 0.5f);
            const Vector3 s1 = Vector3::cross(dir, toward_eye(p1)).normalized() * (w1 * 0.5f);
            const RasterVertex a0{view_of(p0 - s0), c0}, b0{view_of(p0 + s0), c0};
            const RasterVertex a1{view_of(p1 - s1), c1}, b1{view_of(p1 + s1), c1};
            raster_.draw_triangle({a0, b0, b1}, Rasterizer::kBlended);
            raster_.draw_triangle({a0, b1, a1}, Rasterizer::kBlended);
        }
        raster_.unlimit_pixels();
    }

    Scene& scene_;
    SnapshotOptions options_;
    // Must stay declared before raster_: members are initialised in declaration order, and
    // raster_'s initialiser reads the viewport to pick its background.
    PixelRect viewport_;
    Rasterizer raster_;
    Vector3 eye_;
    Quaternion rotation_;
    Quaternion to_camera_;
    Vector3 forward_;
    bool orthographic_ = false;
    std::vector<LiveLight> lights_;
    // Reused from draw to draw to save allocations. draw_mesh() fills both, draw_line() only
    // world_, so nothing may rely on their contents after a draw.
    std::vector<Vector3> world_, view_;
};

}  // namespace

// Builds a new snapshot for each call, so no lights, pose or depth carry over from an earlier
// picture.
Image render_snapshot(Scene& scene, const Camera& camera, const SnapshotOptions& options) {
    return SceneSnapshot(scene, camera, options).render();
}

}  // namespace korvex
