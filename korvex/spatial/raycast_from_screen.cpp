#include "korvex/spatial/raycast_from_screen.h"

#include <limits>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/services/physics_queries.h"
#include "korvex/host/values/layer_mask.h"
#include "korvex/spatial/repeat_interval.h"

namespace korvex {

void RaycastFromScreen::describe(Fields& f) {
    f.add("camera", camera, {.help = "the camera's object; none: the main camera"});
    f.add("fromScreenPosition", fromScreenPosition, {.help = "screen position in pixels, (0, 0) at the bottom-left corner"});
    f.add("distance", distance, {.help = "length of the ray; 0: no cast; below 0: unlimited"});
    f.add("hitEvent", hitEvent, {.help = "sent when the ray hits an object"});
    f.add("storeDidHit", storeDidHit, {.help = "true on a hit, false on a miss"});
    f.add("storeHitObject", storeHitObject, {.help = "receives the object hit; kept on a miss"});
    f.add("repeatInterval", repeatInterval, {.help = "0: cast once and finish; N: on entry and every N-th frame after it"});
    f.add("layerMask", layerMask, {.help = "layer numbers to cast against; empty: every layer but 2"});
    f.add("invertMask", invertMask, {.help = "cast against every layer except those in layerMask"});
}

void RaycastFromScreen::on_enter() {
    reported_lost_camera_ = false;
    cam_object_ = ObjectRef();
    _cam = nullptr;
    if (GameObject* object = resolve(camera)) {
        Camera* component = object->get_component<Camera>();
        if (!component) {
            log_error(kMissingCamera);
            finish();
            return;
        }
        cam_object_ = object->ref();
        _cam = component;
    } else if (Camera* main = Camera::main(world().services())) {
        cam_object_ = main->game_object().ref();
        _cam = main;
    } else {
        log_error(kNoMainCamera);
        finish();
        return;
    }
    DoRaycastFromScreen();
    if (repeatInterval.value() == 0) finish();
}

void RaycastFromScreen::on_update() {
    repeat = count_down_frames(repeat);
    if (repeat == 0) DoRaycastFromScreen();
}

void RaycastFromScreen::DoRaycastFromScreen() {
    // Refilled before the checks below, so a distance of 0 or a lost camera only skips this turn.
    // With an interval of 2, the next two updates give 1 and 0, and the second tries again.
    repeat = repeatInterval.value();
    const float length = distance.value();
    if (length == 0.0f) return;
    // cam_object_ is asked first because _cam is a plain pointer and does not become null when the
    // camera's object is destroyed.
    if (!cam_object_.present() || !_cam) {
        if (!reported_lost_camera_) log_error("the camera chosen on entry was destroyed; nothing is cast");
        reported_lost_camera_ = true;
        return;
    }
    const Vector3 p = fromScreenPosition.value();
    // Written as a test for above 0 so that NaN, for which the comparison is false, takes the
    // unlimited branch.
    const float max_distance = length > 0.0f ? length : std::numeric_limits<float>::infinity();
    const Ray ray = _cam->screen_point_to_ray(p);
    const int mask = layer_list_mask(layerMask, invertMask.value());
    const RaycastHit hit = world().physics().raycast(ray, max_distance, mask);
    // The record and the outputs are stored before hitEvent is sent, so whatever reacts to the
    // event finds the values of this cast.
    machine().last_raycast_hit() = hit;
    storeDidHit.set(hit.has_collider());
    if (hit.has_collider()) {
        storeHitObject.set(hit.game_object());
        send_event(hitEvent);
    }
}

}  // namespace korvex
