#pragma once
// Rebinds the skinned mesh renderer on its object to bones found by name under a skeleton root,
// so that a skinned mesh can be driven by another skeleton whose bones have the same names.
//
// SetBones (run at creation, and again whenever it is called): without a `skeletonRoot` it logs the
// error "Root object is not set!" and leaves the renderer as it was. Otherwise `bones` becomes, index
// for index with `boneNames`, the transform of that name found by ExtensionMethods::FindInChildren
// under the root (the root itself included; the first met depth first wins), or none where no
// transform has the name; then the renderer gets `bones` as its bone list and the root as its root
// bone. An object without a SkinnedMeshRenderer stops SetBones there with an unhandled-exception
// line, after `bones` is filled.
//
// GetBoneNames (while authoring, when the renderer still holds its own bones): `boneNames` becomes the
// names of the renderer's bones in its order, none for a bone that is none; without a renderer it
// does nothing.
//
// Both are published as methods (CallMethod) under the names "SetBones" and "GetBoneNames". The
// three fields are private but stored with the scene.

#include <string_view>
#include <vector>

#include "korvex/host/core/text.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class BoneSetter final : public Component {
public:
    static constexpr std::string_view kClassName = "BoneSetter";
    static constexpr std::string_view kRootNotSet = "Root object is not set!";

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    /// "SetBones()" and "GetBoneNames()", as the authoring tool's context menu labels them.
    void describe_methods(Methods& methods) override;
    void on_created() override { SetBones(); }

    void SetBones();
    void GetBoneNames();

    GameObject* skeleton_root() const { return skeletonRoot.get(); }
    void set_skeleton_root(ObjectRef root) { skeletonRoot = root; }
    const std::vector<Text>& bone_names() const { return boneNames; }
    void set_bone_names(std::vector<Text> names) { boneNames = std::move(names); }
    const std::vector<ObjectRef>& bones() const { return bones_; }

private:
    ObjectRef skeletonRoot;
    std::vector<Text> boneNames;
    std::vector<ObjectRef> bones_;
};

}  // namespace korvex
