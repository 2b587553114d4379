#pragma once
// Writes the value slot of a component field's kind into that field by name, once or every frame;
// a number outside the field's declared range is refused with an error. See ComponentFieldAction.

#include "korvex/host/actions/object/component_field_action.h"

namespace korvex {

class SetComponentField final : public ComponentFieldAction {
public:
    static constexpr std::string_view kClassName = "SetComponentField";

    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { put(); }

private:
    void put();
};

}  // namespace korvex
