#include "korvex/host/actions/get_mouse_position.h"

#include "korvex/host/input.h"
#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

void GetMousePosition::read() {
    const Vector3 p = world().input().mouse_position();
    if (!storeVector.is_none()) storeVector.set(p);
    if (!storeX.is_none()) storeX.set(p.x);
    if (!storeY.is_none()) storeY.set(p.y);
}

}  // namespace korvex
