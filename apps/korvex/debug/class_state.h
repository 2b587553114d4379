#pragma once
// Values that a behaviour class keeps for the whole process rather than per world (the fire
// bolt's class-wide hit flag). A world built again for a replay must find them as a fresh process
// does, or the replay would start from what a later frame left there.

namespace korvex::cli {

/// Sets every class-wide value back to its start.
void reset_class_state();

}  // namespace korvex::cli
