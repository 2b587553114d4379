#pragma once
// Sits on the fire bolt's particle system and raises the class-wide hit flag when bolt particles
// enter a trigger volume; MagicWandFX reads and clears it.

#include "korvex/host/scene/component.h"

namespace korvex {

class FireBoltCollision final : public Component {
public:
    static constexpr std::string_view kClassName = "FireBoltCollision";

    /// The hit flag: one value for the whole process, shared by every instance and kept across
    /// scenes. Set by any FireBoltCollision, cleared by MagicWandFX.
    inline static bool wandHit = false;
    /// Clears the flag, for hosts and tests that run several scenes in one process.
    static void reset_class_state() { wandHit = false; }

    unsigned passes() const override { return 0; }
    void describe_state(Fields& fields) override;
};

}  // namespace korvex
