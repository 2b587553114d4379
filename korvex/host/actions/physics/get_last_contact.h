#pragma once
// Reads the last contact event its machine received ("COLLISION ENTER", "COLLISION EXIT",
// "TRIGGER ENTER" or "TRIGGER EXIT"): the other object, the point of contact and the normal there,
// pointing from the other object towards the machine's own, into variables; once or every frame.
// Before the first contact it stores nothing and sends noContactEvent.

#include <string_view>

#include "korvex/host/actions/repeating_action.h"
#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

class GetLastContact final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "GetLastContact";

    GameObjectParam storeGameObject;
    VectorParam storePoint;
    VectorParam storeNormal;
    BoolParam storeTrigger;
    BoolParam storeTouching;
    EventParam noContactEvent;

    void describe(Fields& f) override;
    void check_params(const Registry& registry, std::vector<ParamProblem>& problems) const override;

private:
    void run() override;
};

}  // namespace korvex
