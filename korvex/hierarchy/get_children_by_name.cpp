#include "korvex/hierarchy/get_children_by_name.h"

#include <string>

#include "korvex/host/scene/game_object.h"

namespace korvex {

void GetChildrenByName::describe(Fields& f) {
    f.add("gameObject", gameObject, {.required = true, .help = "the parent whose direct children are searched"});
    f.add("childName", childName, {.help = "the name to look for, exactly (case-sensitive)"});
    f.add("storeResult", storeResult, {.required = true, .help = "receives the children found, in child order"});
}

Array GetChildrenByName::AddToFsmArray(const Array& array, GameObject& item) {
    Array grown = array;
    grown.push_back(Scalar(ObjectRef(&item)));
    return grown;
}

void GetChildrenByName::on_enter() {
    if (GameObject* object = resolve(gameObject)) {
        Array& result = storeResult.array();
        result.resize(0);
        // Names are UTF-8; the wanted name is compared in that form. None matches no child, and
        // text that does not survive the round trip (an unpaired surrogate) matches none either.
        const Text& wanted = childName.value();
        const std::string name = wanted.to_utf8();
        const bool comparable = !wanted.is_none() && Text::from_utf8(name) == wanted;
        const auto& children = object->transform().children();
        for (std::size_t i = 0; comparable && i < children.size(); ++i) {
            GameObject& child = children[i]->game_object();
            if (child.name() != name) continue;
            // Appending in place gives the array AddToFsmArray would build, without copying it
            // per match; the commit per match is kept.
            result.push_back(Scalar(ObjectRef(&child)));
            result.commit();
        }
    }
    finish();
}

}  // namespace korvex
