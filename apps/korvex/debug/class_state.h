#pragma once
// Values that a behaviour class keeps for the whole process rather than per world (the fire
// bolt's class-wide hit flag). A world built again for a replay must find them as a fresh process
// does, or the replay would start from what a later frame left there; and two worlds stepped in
// turn on one thread (the run and its checkpoint) each keep their own while the other runs.

namespace korvex::cli {

struct ClassState {
    bool wand_hit = false;
};

/// The class-wide values as they are now.
ClassState capture_class_state();
void restore_class_state(const ClassState& state);
/// Sets every class-wide value back to its start.
inline void reset_class_state() { restore_class_state(ClassState{}); }

}  // namespace korvex::cli
