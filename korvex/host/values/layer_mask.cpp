#include "korvex/host/values/layer_mask.h"

#include <stdexcept>
#include <string>

namespace korvex {

namespace {
// Unsigned arithmetic keeps bit 31 well defined; the wrap to 0..31 matches a shift by the low five bits.
std::uint32_t layer_bit(int layer) {
    const int bit = ((layer % 32) + 32) % 32;
    return std::uint32_t{1} << bit;
}

int finish(std::uint32_t mask, bool invert) {
    if (invert) mask = ~mask;
    if (mask == 0) return kDefaultLayerMask;
    return static_cast<int>(mask);  // two's complement: bit 31 becomes the sign
}
}  // namespace

int layer_list_mask(std::span<const int> layers, bool invert) {
    std::uint32_t mask = 0;
    for (const int layer : layers) mask |= layer_bit(layer);
    return finish(mask, invert);
}

int layer_list_mask(const Array& layers, bool invert) {
    if (layers.element() != Kind::Int)
        throw std::invalid_argument("layer list must be an int array, not a " + std::string(kind_name(layers.element())) +
                                    " array");
    std::uint32_t mask = 0;
    for (const Scalar& s : layers.items()) mask |= layer_bit(std::get<int>(s));
    return finish(mask, invert);
}

int layer_list_mask(std::span<const IntParam> layers, bool invert) {
    std::uint32_t mask = 0;
    for (const IntParam& p : layers) mask |= layer_bit(p.value());
    return finish(mask, invert);
}

}  // namespace korvex
