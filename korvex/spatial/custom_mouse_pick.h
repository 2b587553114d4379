#pragma once
// Picks what lies under the mouse: when `screenPosition` lies inside the camera's pixel rectangle,
// casts a ray from the camera through the current mouse position and stores whether something was
// picked, the object, the hit point, the normal and the distance; otherwise (or on a miss) clears
// them. Once on entry, or every frame with `everyFrame`. Can draw the ray as a debug line.
//
// The camera is chosen anew at every pick: the Camera of the object in `camera`, or the main camera
// when it holds none. No main camera, or a camera object that is inactive in itself, ends the pick
// with every output unchanged; a camera object without a Camera does the same after the error line
// "Missing Camera Component!" (once per entry of the state).

#include <string>
#include <vector>

#include "korvex/host/render/camera.h"
#include "korvex/host/runtime/action.h"
#include "korvex/host/services/raycast_hit.h"

namespace korvex {

class CustomMousePick final : public Action {
public:
    static constexpr std::string_view kClassName = "CustomMousePick";
    static constexpr std::string_view kMissingCamera = "Missing Camera Component!";

    CustomMousePick() { rayDistance = FloatParam(100.0f); }

    /// Screen position in pixels, (0, 0) at the bottom-left corner: it decides only whether a pick
    /// happens; the ray goes through the mouse position.
    VectorParam screenPosition;
    /// Length of the ray in world units, handed to the ray cast as it is.
    FloatParam rayDistance{100.0f};
    /// The camera's object; none: the main camera. Not touched by the reset hook.
    GameObjectParam camera;
    /// Written only when the position lies inside the rectangle.
    BoolParam storeDidPickObject;
    GameObjectParam storeGameObject;
    VectorParam storePoint;
    VectorParam storeNormal;
    FloatParam storeDistance;
    /// Layer numbers to pick from (the layer-list mask).
    std::vector<IntParam> layerMask;
    BoolParam invertMask{false};
    /// Draw the ray as a debug line for the frame. Not touched by the reset hook.
    bool debugLine = false;
    /// Not touched by the reset hook.
    ColorParam debugColor;
    /// Pick every frame and never finish.
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

    /// One pick, choosing the camera anew.
    void DoMousePick();

    /// The result of the latest cast.
    const RaycastHit& hit() const { return hit_; }

private:
    RaycastHit hit_;
    bool reported_missing_camera_ = false;
};

}  // namespace korvex
