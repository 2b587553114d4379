#include "korvex/hierarchy/create_object_parent_reset.h"

#include "korvex/host/math/quaternion.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

void CreateObjectParentReset::describe(Fields& f) {
    f.add("template", template_, {.help = "the object to clone; none creates nothing"});
    f.add("parent", parent, {.help = "the object to put the clone under; none leaves it without a parent"});
    f.add("outputObject", outputObject, {.required = true, .help = "receives the clone"});
    f.add("rotation", rotation, {.help = "local rotation of the clone, Euler angles in degrees"});
    f.add("position", position, {.help = "local position of the clone"});
    f.add("scale", scale, {.help = "local scale of the clone"});
    f.add("objectName", objectName, {.help = "new name of the clone; empty keeps \"<template> (Clone)\""});
}

void CreateObjectParentReset::on_enter() {
    // Without a present template, outputObject keeps whatever it held before.
    if (GameObject* original = template_.value().get()) {
        GameObject* under = parent.value().get();
        // The scene clones straight under the parent at the template's world placement, which is
        // cloning and then parenting with the world placement kept; the clone's hooks then run
        // once, with the parent's active state.
        GameObject& c = original->scene().clone(*original, under ? &under->transform() : nullptr);
        outputObject.set(ObjectRef(&c));
        Transform& t = c.transform();
        // These three writes replace the placement the clone was created with. With the reset
        // values, a clone under a parent sits at the parent's origin, unrotated and at the
        // parent's scale, wherever the template stands.
        t.set_local_rotation(Quaternion::euler(rotation.value()));
        t.set_local_position(position.value());
        t.set_local_scale(scale.value());
        if (!objectName.value().is_none_or_empty()) c.set_name(objectName.value().to_utf8());
    }
    // Reached with or without a clone, so a missing template does not hold up the state.
    finish();
}

}  // namespace korvex
