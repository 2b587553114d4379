#pragma once
// Draws a scene's interface over a picture: every interface rectangle of an active object as a
// translucent panel with an outline, and each text label's text in its rectangle, each faded by
// the alpha of the canvas groups on its object and the objects above it. Canvas roots (a
// rectangle without one above it) are the screen itself: their panel is not drawn (a label on one is); the screen's centre is
// their anchor point. Rectangles follow their objects' local scale (about the pivot) but not
// their rotation. Labels are white, their lines left-aligned in a block centred in the rectangle and
// wrapped at its width when word wrapping is on; the text service draws their glyphs.

#include "korvex/host/raster/rasterizer.h"
#include "korvex/host/raster/snapshot_options.h"

namespace korvex {

class Scene;
class ServiceTable;

/// Colours of the drawn interface, before the canvas groups' alpha.
inline constexpr Color kInterfacePanel{1.0f, 1.0f, 1.0f, 0.08f};
inline constexpr Color kInterfaceOutline{1.0f, 1.0f, 1.0f, 0.45f};
inline constexpr Color kInterfaceText{1.0f, 1.0f, 1.0f, 1.0f};

/// Labels are drawn with the table's TextMeasurement, made at the first label (so a scene without
/// text does not load the text libraries). Throws FontError when a label's font cannot be loaded.
void paint_interface(Scene& scene, Rasterizer& raster, const SnapshotOptions& options, ServiceTable& services);

}  // namespace korvex
