#pragma once
// Reads a component's declared field by name into the value slot of the field's kind, once or
// every frame; see ComponentFieldAction.

#include "korvex/host/actions/object/component_field_action.h"

namespace korvex {

class GetComponentField final : public ComponentFieldAction {
public:
    static constexpr std::string_view kClassName = "GetComponentField";

    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { get(); }

private:
    void get();
};

}  // namespace korvex
