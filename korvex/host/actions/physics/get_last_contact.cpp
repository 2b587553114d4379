#include "korvex/host/actions/physics/get_last_contact.h"

#include "korvex/host/runtime/state_machine.h"

namespace korvex {

void GetLastContact::describe(Fields& f) {
    f.add("storeGameObject", storeGameObject,
          {.help = "game object variable that receives the other object (none once it is destroyed)"});
    f.add("storePoint", storePoint, {.help = "vector variable that receives the deepest point of contact, in world space"});
    f.add("storeNormal", storeNormal,
          {.help = "vector variable that receives the unit normal there, pointing from the other object to this one"});
    f.add("storeTrigger", storeTrigger, {.help = "bool variable that receives whether a trigger was touched"});
    f.add("storeTouching", storeTouching,
          {.help = "bool variable that receives whether the contact began (an enter) rather than ended (an exit)"});
    f.add("noContactEvent", noContactEvent, {.help = "sent when this machine has received no contact event yet"});
    describe_every_frame(f);
}

void GetLastContact::check_params(const Registry&, std::vector<ParamProblem>& problems) const {
    if (storeGameObject.is_none() && storePoint.is_none() && storeNormal.is_none() && storeTrigger.is_none() &&
        storeTouching.is_none())
        problems.push_back({"storeGameObject",
                            "stores nothing: give at least one of storeGameObject, storePoint, "
                            "storeNormal, storeTrigger and storeTouching"});
}

void GetLastContact::run() {
    const Contact& c = machine().last_contact();
    if (!c.received()) {
        send_event(noContactEvent);
        return;
    }
    if (!storeGameObject.is_none()) storeGameObject.set(c.other);
    if (!storePoint.is_none()) storePoint.set(c.point);
    if (!storeNormal.is_none()) storeNormal.set(c.normal);
    if (!storeTrigger.is_none()) storeTrigger.set(c.trigger());
    if (!storeTouching.is_none()) storeTouching.set(c.enter());
}

}  // namespace korvex
