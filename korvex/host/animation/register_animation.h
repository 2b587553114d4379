#pragma once

namespace korvex {

class Registry;

/// The animation player.
void register_animation(Registry& registry);

}  // namespace korvex
