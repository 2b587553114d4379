#pragma once
// Casts a ray from a camera through a screen position into the physics scene: reports a hit with a
// boolean, the object hit and an event, and stores the whole hit record (a miss: the zeroed record)
// as the machine's last ray-cast hit. On entry, then every `repeatInterval`-th frame; 0 casts once
// and finishes.
//
// The camera is chosen once per entry: the camera of the object `camera` names, or the main camera
// when it names none. A camera object without a Camera gives "Missing Camera Component!" and ends
// the action without a cast; so does a missing main camera, with its own error line. A camera
// destroyed while the state is active stops the casts of that entry (docs/spatial.md).

#include <string>
#include <vector>

#include "korvex/host/render/camera.h"
#include "korvex/host/runtime/action.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class RaycastFromScreen final : public Action {
public:
    static constexpr std::string_view kClassName = "RaycastFromScreen";
    static constexpr std::string_view kMissingCamera = "Missing Camera Component!";
    static constexpr std::string_view kNoMainCamera =
        "No main camera: camera names no object and no live camera is marked main; nothing is cast";

    /// The camera's object; none: the main camera.
    OwnerParam camera = OwnerParam::specified();
    /// Screen position in pixels, (0, 0) at the bottom-left corner; z is ignored.
    VectorParam fromScreenPosition;
    /// Length of the ray in world units; exactly 0 switches the cast off, below 0 (or NaN) is unlimited.
    FloatParam distance{100.0f};
    EventParam hitEvent;
    BoolParam storeDidHit;
    /// Written on a hit only.
    GameObjectParam storeHitObject;
    /// 0: once; N >= 1: on entry and every N-th frame after it; negative: on entry only.
    IntParam repeatInterval{1};
    /// Layer numbers to cast against (the layer-list mask).
    std::vector<IntParam> layerMask;
    BoolParam invertMask{false};

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

    /// One cast with the camera chosen on entry.
    void DoRaycastFromScreen();

private:
    /// Frames left until the next cast; set to `repeatInterval` by each cast.
    int repeat = 0;
    /// The camera chosen on entry, held weakly: it reads as none once its object is destroyed.
    ObjectRef cam_object_;
    Camera* _cam = nullptr;
    bool reported_lost_camera_ = false;
};

}  // namespace korvex
