#pragma once

namespace korvex {

class Registry;

/// The camera, the light and the renderer.
void register_render(Registry& registry);

}  // namespace korvex
