#pragma once
// Sets a named colour property of a material (by default "_EmissionColor") to a colour times a
// brightness, all four channels multiplied as a plain linear factor, so that the stored colour may
// exceed 1. The material is `material` when it holds one; otherwise the renderer of `gameObject`
// gives its own main material (`materialIndex` 0) or element `materialIndex` of its own material
// list, which is read as a copy and written back whole. On entry, and every frame with `everyFrame`.
//
// Failures: an unbound `color` does nothing; an object without a Renderer warns "Missing component:
// Renderer on: <name>" at every fetch; a renderer without a main material logs "Missing Material!",
// whatever the index; an index at or past the end of the list changes nothing, silently; a negative
// index logs an error and changes nothing; a list element that is none logs "Missing Material!".

#include <string_view>

#include "korvex/host/render/renderer.h"
#include "korvex/host/runtime/component_action.h"

namespace korvex {

class SetMaterialHDRColor final : public ComponentAction<Renderer> {
public:
    static constexpr std::string_view kClassName = "SetMaterialHDRColor";
    static constexpr std::string_view kMissingMaterial = "Missing Material!";
    static constexpr std::string_view kDefaultColorName = "_EmissionColor";

    OwnerParam gameObject = OwnerParam::specified();
    /// 0: the renderer's own main material; n >= 1: element n of its own material list.
    IntParam materialIndex{0};
    /// When it holds a material, `gameObject` and `materialIndex` are not used.
    MaterialParam material;
    /// Empty (or none): "_EmissionColor".
    TextParam namedColor{Text::from_utf8(kDefaultColorName)};
    ColorParam color{Color(0, 0, 0, 1)};
    FloatParam brightness{1.0f};
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

    /// One update.
    void DoSetMaterialColor();
};

}  // namespace korvex
