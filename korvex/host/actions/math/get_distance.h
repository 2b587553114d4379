#pragma once
// Stores the world distance between two objects' positions, once or every frame. A target that is
// not set or was destroyed leaves the result as it was, with one error line per entry.

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class GetDistance final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "GetDistance";

    OwnerParam gameObject;
    GameObjectParam target;
    FloatParam storeDistance;

    void describe(Fields& f) override;
    void on_enter() override {
        missing_logged_ = false;
        RepeatingAction::on_enter();
    }

private:
    void run() override;
    bool missing_logged_ = false;
};

}  // namespace korvex
