#include "korvex/hierarchy/set_material_hdr_color.h"

#include <string>
#include <vector>

namespace korvex {

void SetMaterialHDRColor::describe(Fields& f) {
    f.add("gameObject", gameObject,
          {.help = "the object whose renderer's material is changed; required unless material is set",
           .required_unless = "material"});
    f.add("materialIndex", materialIndex,
          {.help = "0: the renderer's own main material; n: element n of its own material list"});
    f.add("material", material, {.help = "the material to change instead; when set, gameObject is not used"});
    f.add("namedColor", namedColor, {.help = "the colour property; empty: \"_EmissionColor\""});
    f.add("color", color, {.required = true, .help = "the base colour"});
    f.add("brightness", brightness, {.required = true, .help = "factor applied to all four channels"});
    f.add("everyFrame", everyFrame, {.help = "set the colour again every frame and never finish"});
}

void SetMaterialHDRColor::DoSetMaterialColor() {
    if (color.is_none()) return;
    const float k = brightness.value();
    const Color c = color.value();
    // Alpha is scaled too and nothing is clamped: (0.5, 0.25, 0, 1) with brightness 4 is stored as
    // (2, 1, 0, 4).
    const Color hdr(k * c.r, k * c.g, k * c.b, k * c.a);
    const Text& given = namedColor.value();
    const std::string property = given.empty() ? std::string(kDefaultColorName) : given.to_utf8();

    if (const MaterialRef& m = material.value()) {
        m->colors[property] = hdr;
        return;
    }
    // Must come before cached_component(), which is dereferenced without a check of its own.
    if (!update_cache(resolve(gameObject))) return;
    Renderer& renderer = *cached_component();
    const MaterialRef main = renderer.material();
    if (!main) {
        log_error(kMissingMaterial);
        return;
    }
    const int i = materialIndex.value();
    if (i == 0) {
        main->colors[property] = hdr;
        return;
    }
    if (i < 0) {
        log_error("materialIndex " + std::to_string(i) + " is negative; no material is changed");
        return;
    }
    std::vector<MaterialRef> list = renderer.materials();
    // The index is at least 1 here, so the cast cannot wrap. With three materials, 1 and 2 pass
    // and 3 returns.
    if (static_cast<std::size_t>(i) >= list.size()) return;
    if (!list[static_cast<std::size_t>(i)]) {
        log_error(kMissingMaterial);
        return;
    }
    list[static_cast<std::size_t>(i)]->colors[property] = hdr;
    renderer.set_materials(std::move(list));
}

void SetMaterialHDRColor::on_enter() {
    DoSetMaterialColor();
    if (!everyFrame) finish();
}

void SetMaterialHDRColor::on_update() { DoSetMaterialColor(); }

}  // namespace korvex
