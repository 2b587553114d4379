#pragma once
// The frame counter of the actions with a repeat interval (LeadTarget, RaycastFromScreen): each
// computation sets it to the interval, each per-frame hook counts it down and computes at 0.

namespace korvex {

/// One frame less, wrapping like a 32-bit integer: a negative interval counts down forever
/// (about 2^32 frames before it would reach 0) and never overflows.
inline int count_down_frames(int frames) { return static_cast<int>(static_cast<unsigned>(frames) - 1u); }

}  // namespace korvex
