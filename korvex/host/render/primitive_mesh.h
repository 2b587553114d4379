#pragma once
// The built-in meshes that scene files name without defining them ("mesh": "cube"), each made
// fresh on request, centred on the origin:
//
// - "cube": edges of 1, 24 vertices (4 per face, so that every face has its own normals and
//   texture coordinates 0..1), 12 triangles;
// - "sphere": radius 0.5, 24 segments around the y axis and 16 rings from pole to pole, the seam
//   repeated for its texture coordinates (425 vertices, 720 triangles);
// - "plane": 10 by 10 in the x-z plane facing +y, 10 by 10 cells (121 vertices, 200 triangles);
// - "quad": 1 by 1 in the x-y plane facing -z (4 vertices, 2 triangles).
//
// Triangles wind so that (b - a) x (c - a) points along the face's normal. One sub-mesh each.

#include <span>
#include <string_view>

#include "korvex/host/render/mesh.h"

namespace korvex {

/// The names, sorted.
std::span<const std::string_view> primitive_mesh_names();
/// A new mesh of the primitive, named `name`; nullptr for a name that is not one of them.
MeshRef make_primitive_mesh(std::string_view name);

}  // namespace korvex
