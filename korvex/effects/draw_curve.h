#pragma once
// Draws a quadratic Bézier curve through three objects' world positions (start P0, control point
// P1, end P2) as a line on an object of its own, "FSM draw line", on entry and, with
// `everyFrame`, again every frame.
//
// Each entry destroys the line object of the previous one and makes a new one with a line
// renderer in world space. A `material` that is none gives the line the scene's stock material for
// the shader "Particles/Additive" (render/shader_material.h), shared by every line that needs it.
// Each draw sets the colours and widths, sets the position count to `numberOfPoints` when that is
// above 0 (otherwise the line keeps the two positions a new line renderer has, and nothing is
// written), and writes point i for i = 0 .. numberOfPoints - 1 with
//
//     t = float(i) / (float(n) + (-1)); u = 1 - t;
//     point = (P0 * (u * u) + P1 * (t * (u + u))) + P2 * (t * t)      per component,
//
// every product and sum rounded on its own (the build contracts nothing). A curve of one point
// is the point P0 (t = 0, where the formula gives 0 / 0). The per-frame draw neither re-applies the
// material nor re-creates the line; a line object destroyed from elsewhere is not drawn again.
// With `destroyOnExit` the line object is destroyed when the state is left.
//
// Failures: `start`, `middle` and `end` must hold objects whenever the curve is drawn; one that
// does not stops the hook with an unhandled-exception line, after the colours and widths are set.
// Such an entry does not finish, and only `everyFrame` draws again.

#include <string_view>

#include "korvex/host/runtime/action.h"

namespace korvex {

class DrawCurve final : public Action {
public:
    static constexpr std::string_view kClassName = "DrawCurve";
    static constexpr std::string_view kLineObjectName = "FSM draw line";
    static constexpr std::string_view kDefaultShader = "Particles/Additive";

    GameObjectParam start;
    GameObjectParam middle;
    GameObjectParam end;
    MaterialParam material;
    ColorParam startColour{Color(0, 0, 0, 0)};
    ColorParam endColour{Color(1, 1, 1, 1)};
    FloatParam startWidth{0.0f};
    FloatParam endWidth{1.0f};
    IntParam numberOfPoints{10};
    bool everyFrame = false;
    /// Not touched by the reset hook.
    bool destroyOnExit = false;

    DrawCurve();
    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;
    void on_exit() override;

    /// The line object made by the latest entry (none before the first, or once destroyed).
    GameObject* line_object() const { return goLineRenderer.get(); }

private:
    void draw();

    ObjectRef goLineRenderer{};
};

}  // namespace korvex
