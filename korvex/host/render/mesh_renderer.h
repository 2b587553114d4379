#pragma once
// Draws the mesh of its object's mesh filter with its materials (the Renderer's rules: shared
// materials, own copies on first use). Element i of the material list draws sub-mesh i.

#include <string_view>

#include "korvex/host/render/renderer.h"

namespace korvex {

class MeshRenderer : public Renderer {
public:
    static constexpr std::string_view kClassName = "MeshRenderer";
};

}  // namespace korvex
