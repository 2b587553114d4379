/*
 * Keeps two lists: the materials drawn with, and a record of those that belong to this object.
 * Reading through material() or materials() swaps shared elements for copies in place; the setters
 * for own materials record what they are given, so that later reads don't copy it again. Nothing
 * is taken out of the record, so a material that is replaced and later put back still counts as
 * own.
 */
#include "korvex/host/render/renderer.h"

#include <algorithm>
#include <memory>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

void Renderer::describe(Fields& fields) {
    fields.add("materials", materials_,
               {.help = "the materials by name; the first is the main material; the dump shows own copies as "
                        "\"<name> (Instance)\""});
}

void Renderer::set_shared_material(MaterialRef material) {
    if (materials_.empty()) materials_.push_back(std::move(material));
    else materials_.front() = std::move(material);
}

void Renderer::set_shared_materials(std::vector<MaterialRef> materials) { materials_ = std::move(materials); }

bool Renderer::owns(const MaterialRef& material) const {
    return material && std::find(own_.begin(), own_.end(), material) != own_.end();
}

MaterialRef Renderer::own(std::size_t i) {
    MaterialRef& slot = materials_[i];
    if (!slot || owns(slot)) return slot;
    auto copy = std::make_shared<Material>(*slot);
    copy->name = slot->name + std::string(kInstanceSuffix);
    // The copy is a scene asset like the shared one, so that the dump shows it.
    game_object().scene().add_asset(copy);
    own_.push_back(copy);
    slot = std::move(copy);
    return slot;
}

MaterialRef Renderer::material() { return materials_.empty() ? nullptr : own(0); }

void Renderer::set_material(MaterialRef material) {
    if (material && !owns(material)) own_.push_back(material);
    set_shared_material(std::move(material));
}

std::vector<MaterialRef> Renderer::materials() {
    // Copies are made per slot: one shared material in slots 0 and 1 becomes two separate copies.
    for (std::size_t i = 0; i < materials_.size(); ++i) own(i);
    return materials_;
}

void Renderer::set_materials(std::vector<MaterialRef> materials) {
    // Recording comes before the move, which takes the list's contents away; a material listed
    // twice is recorded once.
    for (const MaterialRef& m : materials)
        if (m && !owns(m)) own_.push_back(m);
    materials_ = std::move(materials);
}

}  // namespace korvex
