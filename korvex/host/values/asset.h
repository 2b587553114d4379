#pragma once
// Engine objects that are not scene objects: assets such as materials, owned by the scene.

#include <map>
#include <memory>
#include <string>

#include "korvex/host/math/color.h"

namespace korvex {

class Asset {
public:
    explicit Asset(std::string asset_name) : name(std::move(asset_name)) {}
    virtual ~Asset() = default;
    std::string name;
};

/// A material: the name of the shader it draws with (empty: none named) and named colour
/// properties such as "_Color" or "_EmissionColor".
class Material : public Asset {
public:
    using Asset::Asset;
    Material(std::string asset_name, std::string shader_name)
        : Asset(std::move(asset_name)), shader(std::move(shader_name)) {}
    bool has_color(const std::string& property) const { return colors.count(property) != 0; }
    std::string shader;
    std::map<std::string, Color> colors;
};

using AssetRef = std::shared_ptr<Asset>;
using MaterialRef = std::shared_ptr<Material>;

}  // namespace korvex
