#pragma once
// A software rendering of a scene through one of its cameras, as a picture:
//
//     Image shot = render_snapshot(world.scene(), *camera, {.width = 320, .height = 180,
//                                  .screen_width = 1920, .screen_height = 1080});
//
// What it draws, in this order (docs/snapshots.md):
//   1. The camera's viewport cleared to kSnapshotBackground (the rest of the picture is black).
//   2. Opaque meshes (mesh renderers with their filters' meshes, skinned mesh renderers with their
//      meshes undeformed), flat-shaded: each triangle in its material's "_Color" (kUnlitGray
//      without one) times the light falling on the triangle's centre, plus the material's
//      "_EmissionColor". No face is culled; a face seen from behind is lit as its front.
//   3. Meshes whose "_Color" has alpha below 1, blended, then line renderers: quads of their
//      world-space widths facing the camera, their colours (times the material's "_Color") and
//      widths running from start to end by distance along the line; depth-tested, not written.
//   4. The interface (interface_painter.h).
// Light: kAmbientLight, plus every live light: directional ones along their forward axis, point
// and spot ones out to their range with a falloff of (1 - d / range)², spot ones inside their
// cone only, each times max(0, n · l). A scene without any light (not even one switched off)
// gets kDefaultLight, a directional light from above the camera's left shoulder.

#include "korvex/host/math/color.h"
#include "korvex/host/raster/image.h"
#include "korvex/host/raster/snapshot_options.h"

namespace korvex {

class Camera;
class Scene;

inline constexpr Color kSnapshotBackground{0.16f, 0.18f, 0.22f, 1.0f};
inline constexpr Color kUnlitGray{0.8f, 0.8f, 0.8f, 1.0f};
inline constexpr float kAmbientLight = 0.25f;
/// Intensity of the light a scene without lights is drawn with.
inline constexpr float kDefaultLight = 0.9f;

/// Throws FontError when a label's font cannot be loaded, std::invalid_argument for a size below 1.
Image render_snapshot(Scene& scene, const Camera& camera, const SnapshotOptions& options);

}  // namespace korvex
