#include "korvex/effects/draw_curve.h"

#include <stdexcept>
#include <string>

#include "korvex/host/render/line_renderer.h"
#include "korvex/host/render/shader_material.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

namespace {

// The position is read anew at each call, so with everyFrame the curve follows objects that move.
// The argument which is used only in the error text.
Vector3 world_position(const GameObjectParam& p, std::string_view which) {
    const GameObject* g = p.value().get();
    if (!g) throw std::invalid_argument("DrawCurve: \"" + std::string(which) + "\" holds no object");
    return g->transform().position();
}

/// One component of curve point t, in the order of operations that fixes the rounding.
float curve(float p0, float p1, float p2, float t, float u) {
    // At t = u = 0.5 the weights are 0.25, 0.5 and 0.25, so p0 = 0, p1 = 10, p2 = 0 gives 5: the
    // curve is pulled towards the control point without reaching it.
    const float uu = u * u;
    const float tuu = t * (u + u);
    const float tt = t * t;
    const float a = p0 * uu;
    const float b = p1 * tuu;
    const float c = p2 * tt;
    const float ab = a + b;
    return ab + c;
}

}  // namespace

// Gives a newly made action the same widths and point count that on_reset sets, so the two places
// have to be changed together.
DrawCurve::DrawCurve() {
    startWidth = FloatParam(0.0f);
    endWidth = FloatParam(1.0f);
    numberOfPoints = IntParam(10);
}

void DrawCurve::describe(Fields& f) {
    f.add("start", start, {.required = true, .help = "the curve's first point P0 is this object's world position"});
    f.add("middle", middle, {.required = true, .help = "the control point P1, which pulls the curve towards it"});
    f.add("end", end, {.required = true, .help = "the curve's last point P2"});
    f.add("material", material,
          {.help = "material of the line; none: the scene's stock material for the shader \"Particles/Additive\""});
    f.add("startColour", startColour, {.help = "colour at the start of the line"});
    f.add("endColour", endColour, {.help = "colour at the end of the line"});
    f.add("startWidth", startWidth, {.help = "width at the start of the line"});
    f.add("endWidth", endWidth, {.help = "width at the end of the line"});
    f.add("numberOfPoints", numberOfPoints,
          {.help = "points of the line; 0 or less keeps the new line's two positions and writes none; 1 is P0"});
    f.add("everyFrame", everyFrame, {.help = "recompute and redraw every frame, and do not finish"});
    f.add("destroyOnExit", destroyOnExit, {.help = "destroy the line object when the state is left"});
}

void DrawCurve::on_enter() {
    Scene& scene = world().scene();
    // A line that is already gone, for instance through destroyOnExit, resolves to null here and
    // is not destroyed a second time.
    if (GameObject* previous = goLineRenderer.get()) scene.destroy(*previous);
    GameObject& line_object = scene.create(std::string(kLineObjectName));
    goLineRenderer = line_object.ref();
    auto& line = line_object.add_component<LineRenderer>();
    line.set_use_world_space(true);
    if (const MaterialRef& m = material.value()) line.set_shared_material(m);
    else line.set_shared_material(shader_material(scene, kDefaultShader));
    draw();
    if (!everyFrame) finish();
}

// An entry whose draw failed has not finished, but only everyFrame draws again.
void DrawCurve::on_update() {
    if (everyFrame) draw();
}

void DrawCurve::on_exit() {
    if (!destroyOnExit) return;
    if (GameObject* g = goLineRenderer.get()) world().scene().destroy(*g);
}

void DrawCurve::draw() {
    GameObject* g = goLineRenderer.get();
    LineRenderer* line = g ? g->get_component<LineRenderer>() : nullptr;
    if (!line) return;
    line->set_start_color(startColour.value());
    line->set_end_color(endColour.value());
    line->set_start_width(startWidth.value());
    line->set_end_width(endWidth.value());
    const int n = numberOfPoints.value();
    if (n > 0) line->set_position_count(n);
    const Vector3 p0 = world_position(start, "start");
    const Vector3 p1 = world_position(middle, "middle");
    const Vector3 p2 = world_position(end, "end");
    const float last = static_cast<float>(n) + (-1.0f);
    for (int i = 0; i < n; ++i) {
        const float t = n == 1 ? 0.0f : static_cast<float>(i) / last;
        const float u = 1.0f - t;
        line->set_position(i, {curve(p0.x, p1.x, p2.x, t, u), curve(p0.y, p1.y, p2.y, t, u), curve(p0.z, p1.z, p2.z, t, u)});
    }
}

}  // namespace korvex
