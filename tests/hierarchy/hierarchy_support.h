#pragma once
// What the hierarchy tests share: a registry with the host's and this subsystem's classes, and a
// fixture with a fresh world per case, objects built in code and one machine whose actions the
// cases configure.

#include "common/behaviour_world.h"
#include "korvex/hierarchy/register_hierarchy.h"

namespace korvex::test {

inline const Registry& hierarchy_registry() { return suite_registry<register_hierarchy>(); }

class HierarchyWorld : public DriverWorld {
protected:
    HierarchyWorld() : DriverWorld(hierarchy_registry()) {}
};

}  // namespace korvex::test
