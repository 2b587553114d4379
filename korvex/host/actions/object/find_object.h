#pragma once
// Finds an object by name, or by path ("Root/Arm/Hand", "Root/Kid[1]" for the second child named
// Kid, as the log and the dump name objects), into a game object variable, once or every frame;
// sends foundEvent or notFoundEvent (the variable is set to none then). A name is the first object
// of that name in creation order; a text with '/' or a final "[index]" is a path.

#include <string_view>

#include "korvex/host/runtime/action.h"

namespace korvex {

class FindObject final : public Action {
public:
    static constexpr std::string_view kClassName = "FindObject";

    TextParam objectName{Text::empty_text()};
    BoolParam includeInactive{false};
    GameObjectParam storeObject;
    EventParam foundEvent;
    EventParam notFoundEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { find(); }

private:
    void find();
    GameObject* find_path(std::string_view path, bool inactive) const;
};

}  // namespace korvex
