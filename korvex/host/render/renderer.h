#pragma once
// A renderer: the materials an object is drawn with. Its authored list holds shared materials,
// assets that any number of renderers may use; element 0 is the main material. Reading the
// renderer's own materials (`material()`, `materials()`) gives this object copies of its own,
// made from the shared ones on first use and added to the scene's assets, so that a change to
// them shows on this object only:
//
//     Renderer& r = *object.get_component<Renderer>();
//     r.material()->colors["_EmissionColor"] = {4, 2, 0, 4};   // copies "Glow" to "Glow (Instance)"
//     std::vector<MaterialRef> list = r.materials();            // a copy of the list
//     list[2]->colors["_Color"] = {1, 0, 0, 1};
//     r.set_materials(std::move(list));                        // written back whole
//
// Other renderers (line renderers, meshes) derive from this class and keep its material rules.

#include <string>
#include <vector>

#include "korvex/host/scene/component.h"
#include "korvex/host/values/asset.h"

namespace korvex {

class Renderer : public Component {
public:
    static constexpr std::string_view kClassName = "Renderer";
    /// What a material's own copy is named: the shared material's name followed by this.
    static constexpr std::string_view kInstanceSuffix = " (Instance)";

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;

    /// The shared main material (element 0 of the list); nullptr when the list is empty or its
    /// first element is none.
    MaterialRef shared_material() const { return materials_.empty() ? nullptr : materials_.front(); }
    /// Replaces element 0 (appends one to an empty list).
    void set_shared_material(MaterialRef material);
    /// The list as it stands, shared or own elements alike, without copying anything.
    const std::vector<MaterialRef>& shared_materials() const { return materials_; }
    void set_shared_materials(std::vector<MaterialRef> materials);

    /// This object's own main material, copied from the shared one on first use; nullptr when
    /// there is no main material.
    MaterialRef material();
    /// Puts `material` in element 0 as this object's own material (no copy is made of it).
    void set_material(MaterialRef material);
    /// A copy of the list of own materials: every element not yet this object's own is copied
    /// first (none stays none). Changing the returned vector changes nothing until it is given
    /// back with set_materials.
    std::vector<MaterialRef> materials();
    /// Assigns the whole list; its elements count as this object's own.
    void set_materials(std::vector<MaterialRef> materials);

    /// Whether `material` is a copy that this renderer made or was given as its own.
    bool owns(const MaterialRef& material) const;

private:
    /// This object's own copy of element i, made when it is still shared.
    MaterialRef own(std::size_t i);

    std::vector<MaterialRef> materials_;
    /// The elements that are this object's own (copies it made, or lists written back); held
    /// strongly so that no other material can take a freed one's address.
    std::vector<MaterialRef> own_;
};

}  // namespace korvex
