#include "korvex/spatial/custom_mouse_pick.h"

#include <limits>

#include "korvex/host/input.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/services/physics_queries.h"
#include "korvex/host/values/layer_mask.h"

namespace korvex {

void CustomMousePick::describe(Fields& f) {
    f.add("screenPosition", screenPosition,
          {.required = true, .help = "screen position in pixels; a pick happens only inside the camera's rectangle"});
    f.add("rayDistance", rayDistance, {.required = true, .help = "length of the ray in world units"});
    f.add("camera", camera, {.help = "the camera's object; none: the main camera"});
    f.add("storeDidPickObject", storeDidPickObject, {.help = "whether the ray hit an object"});
    f.add("storeGameObject", storeGameObject, {.help = "the object picked; none when nothing is"});
    f.add("storePoint", storePoint, {.help = "world position of the hit; (0, 0, 0) when nothing is picked"});
    f.add("storeNormal", storeNormal, {.help = "surface normal at the hit; (0, 0, 0) when nothing is picked"});
    f.add("storeDistance", storeDistance,
          {.help = "distance from the ray's origin to the hit; +infinity when nothing is picked"});
    f.add("layerMask", layerMask, {.help = "layer numbers to pick from; empty: every layer but 2"});
    f.add("invertMask", invertMask, {.help = "pick from every layer except those in layerMask"});
    f.add("debugLine", debugLine, {.help = "draw the ray as a debug line"});
    f.add("debugColor", debugColor, {.help = "colour of the debug line"});
    f.add("everyFrame", everyFrame, {.help = "pick every frame and never finish"});
}

void CustomMousePick::on_enter() {
    // Allows the missing-camera line again for this entry; the flag then keeps a pick repeated
    // every frame from logging it each time.
    reported_missing_camera_ = false;
    DoMousePick();
    // Runs even when the pick ended early for want of a camera, so a single pick never leaves the
    // state waiting.
    if (!everyFrame) finish();
}

void CustomMousePick::on_update() { DoMousePick(); }

void CustomMousePick::DoMousePick() {
    // Chosen anew at every pick, so a change of `camera` or of the main camera shows at once.
    Camera* camera_comp = nullptr;
    if (GameObject* object = camera.value().get()) {
        camera_comp = object->get_component<Camera>();
        if (!camera_comp) {
            if (!reported_missing_camera_) log_error(kMissingCamera);
            reported_missing_camera_ = true;
            return;
        }
    } else {
        camera_comp = Camera::main(world().services());
        if (!camera_comp) return;
    }
    if (!camera_comp->game_object().active_self()) return;

    const Rect rect = camera_comp->pixel_rect();
    const Vector3 p = screenPosition.value();
    // Comparisons with NaN are false, so a NaN coordinate counts as outside.
    if (rect.x <= p.x && p.x < rect.x + rect.width && rect.y <= p.y && p.y < rect.y + rect.height) {
        const Ray ray = camera_comp->screen_point_to_ray(world().input().mouse_position());
        const float length = rayDistance.value();
        hit_ = world().physics().raycast(ray, length, layer_list_mask(layerMask, invertMask.value()));
        if (debugLine) world().draw_line(ray.origin, ray.direction * length, debugColor.value());
        storeDidPickObject.set(hit_.has_collider());
        if (hit_.has_collider()) {
            storeGameObject.set(hit_.game_object());
            storeDistance.set(hit_.distance);
            storePoint.set(hit_.point);
            storeNormal.set(hit_.normal);
            return;
        }
    }
    storeGameObject.set(ObjectRef());
    storeDistance.set(std::numeric_limits<float>::infinity());
    storePoint.set(Vector3::zero());
    storeNormal.set(Vector3::zero());
}

}  // namespace korvex
