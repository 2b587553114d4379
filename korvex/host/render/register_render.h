#pragma once

namespace korvex {

class Registry;

/// The camera.
void register_render(Registry& registry);

}  // namespace korvex
