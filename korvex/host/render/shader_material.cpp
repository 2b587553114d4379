/*
 * Searches the scene's assets before making a material, so the asset list itself serves as the
 * cache. Name and shader must both match; a like-named material with another shader is passed
 * over.
 */
#include "korvex/host/render/shader_material.h"

#include <memory>
#include <string>

#include "korvex/host/scene/scene.h"

namespace korvex {

MaterialRef shader_material(Scene& scene, std::string_view shader) {
    for (const AssetRef& a : scene.assets())
        if (auto m = std::dynamic_pointer_cast<Material>(a); m && m->name == shader && m->shader == shader) return m;
    auto m = std::make_shared<Material>(std::string(shader), std::string(shader));
    scene.add_asset(m);
    return m;
}

}  // namespace korvex
