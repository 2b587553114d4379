#include "korvex/effects/bone_setter.h"

#include <stdexcept>
#include <string>

#include "korvex/effects/extension_methods.h"
#include "korvex/host/render/skinned_mesh_renderer.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/scene/object_path.h"

namespace korvex {

void BoneSetter::describe(Fields& fields) {
    fields.add("skeletonRoot", skeletonRoot,
               {.help = "root of the skeleton whose bones the renderer is bound to",
                .unset_warning = "SetBones logs \"Root object is not set!\" and binds nothing"});
    fields.add("boneNames", boneNames, {.help = "the bone names, in the renderer's bone order"});
    fields.add("bones", bones_,
               {.help = "the bones SetBones found, index for index with boneNames; none where no "
                        "transform has the name"});
}

void BoneSetter::describe_methods(Methods& methods) {
    methods.add("SetBones", [this] { SetBones(); });
    methods.add("GetBoneNames", [this] { GetBoneNames(); });
}

void BoneSetter::SetBones() {
    GameObject* root = skeletonRoot.get();
    if (!root) {
        world().log().error(kRootNotSet);
        return;
    }
    std::vector<ObjectRef> found(boneNames.size());
    for (std::size_t i = 0; i < boneNames.size(); ++i) {
        // A none name (a bone that was none when the names were read) matches no transform.
        if (boneNames[i].is_none()) continue;
        if (Transform* t = ExtensionMethods::FindInChildren(root->transform(), boneNames[i].to_utf8()))
            found[i] = t->game_object().ref();
    }
    bones_ = found;
    auto* renderer = game_object().get_component<SkinnedMeshRenderer>();
    if (!renderer) throw std::logic_error("BoneSetter: \"" + object_path(game_object()) + "\" has no SkinnedMeshRenderer");
    renderer->set_bones(std::move(found));
    renderer->set_root_bone(root->ref());
}

void BoneSetter::GetBoneNames() {
    const auto* renderer = game_object().get_component<SkinnedMeshRenderer>();
    if (!renderer) return;
    std::vector<Text> names;
    names.reserve(renderer->bones().size());
    for (const ObjectRef& bone : renderer->bones()) names.push_back(bone ? Text::from_utf8(bone->name()) : Text::none());
    boneNames = std::move(names);
}

}  // namespace korvex
