#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "korvex/host/values/layer_mask.h"

namespace korvex {
namespace {

struct MaskCase {
    const char* name;
    std::vector<int> layers;
    bool invert;
    int expected;
};

const MaskCase kCases[] = {
    {"empty gives every layer but 2", {}, false, -5},
    {"empty inverted gives every layer", {}, true, -1},
    {"layers 0 and 3", {0, 3}, false, 9},
    {"layers 0 and 3 inverted", {0, 3}, true, ~9},
    {"duplicates set one bit", {4, 4, 4}, false, 16},
    {"layer 31 is the sign bit", {31}, false, INT_MIN},
    {"every layer inverted is empty, so the default",
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
     true,
     -5},
    {"layers wrap mod 32", {32, 35}, false, 9},
    {"negative layers wrap like a shift count", {-1, -32}, false, static_cast<int>(0x80000001u)},
    {"extreme values", {INT_MIN, INT_MAX}, false, static_cast<int>(0x80000001u)},
};

TEST(LayerListMask, Table) {
    for (const MaskCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layer_list_mask(c.layers, c.invert), c.expected);

        Array array(Kind::Int);
        for (int layer : c.layers) array.push_back(layer);
        EXPECT_EQ(layer_list_mask(array, c.invert), c.expected);

        std::vector<IntParam> params(c.layers.begin(), c.layers.end());
        EXPECT_EQ(layer_list_mask(params, c.invert), c.expected);
    }
}

TEST(LayerListMask, RejectsAnArrayOfAnotherKind) {
    Array floats(Kind::Float);
    floats.push_back(1.0f);
    EXPECT_THROW(layer_list_mask(floats, false), std::invalid_argument);
}

}  // namespace
}  // namespace korvex
