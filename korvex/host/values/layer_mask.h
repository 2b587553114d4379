#pragma once
// The layer-list mask: a 32-bit physics layer mask built from a list of layer numbers.

#include <cstdint>
#include <span>

#include "korvex/host/values/param.h"
#include "korvex/host/values/value.h"

namespace korvex {

/// Layer 2 is skipped by ray casts by default; a mask that comes out empty selects every other layer.
inline constexpr int kDefaultLayerMask = -5;

/// Sets bit (layer mod 32) for each layer in order, complements all 32 bits when `invert` is set,
/// and turns an empty result into kDefaultLayerMask. Negative layers wrap like the shift count
/// does (-1 selects layer 31). The result is the mask's bit pattern as a signed 32-bit value.
int layer_list_mask(std::span<const int> layers, bool invert);
/// Throws std::invalid_argument for an array whose elements are not ints.
int layer_list_mask(const Array& layers, bool invert);
/// Reads each parameter's value (an unbound one reads as its constant).
int layer_list_mask(std::span<const IntParam> layers, bool invert);

}  // namespace korvex
