#include "korvex/host/actions/physics/body_action.h"

namespace korvex {

const EnumType& BodyAction::space_type() {
    static const EnumType type{"BodySpace", {{"world", 0}, {"self", 1}}};
    return type;
}

}  // namespace korvex
