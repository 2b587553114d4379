#pragma once
// The scene's stock material for a shader: what a renderer draws with when a behaviour names only
// a shader. One per shader and scene, named after the shader, with no colour properties; made on
// first use and kept among the scene's assets, so that every renderer asking for it shares it.

#include <string_view>

#include "korvex/host/values/asset.h"

namespace korvex {

class Scene;

/// The scene's material named `shader` that uses the shader `shader`, made and added on first use.
MaterialRef shader_material(Scene& scene, std::string_view shader);

}  // namespace korvex
