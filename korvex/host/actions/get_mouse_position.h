#pragma once
// Reads the mouse position of the frame's input, in screen pixels, into a vector and floats; once
// or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class GetMousePosition final : public Action {
public:
    static constexpr std::string_view kClassName = "GetMousePosition";

    VectorParam storeVector;
    FloatParam storeX;
    FloatParam storeY;
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("storeVector", storeVector, {.help = "vector variable that receives (x, y, 0) in pixels"});
        f.add("storeX", storeX, {.help = "float variable that receives x in pixels from the left"});
        f.add("storeY", storeY, {.help = "float variable that receives y in pixels from the bottom"});
        f.add("everyFrame", everyFrame, {.help = "read again every frame"});
    }
    void on_enter() override {
        read();
        if (!everyFrame) finish();
    }
    void on_update() override { read(); }

private:
    void read();
};

}  // namespace korvex
