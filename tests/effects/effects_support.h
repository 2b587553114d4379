#pragma once
// What the effects tests share: a registry with the host's and this subsystem's classes, and a
// text measurement that counts the measurements it hands on to the real one.

#include <memory>
#include <utility>

#include "common/behaviour_world.h"
#include "korvex/effects/register_effects.h"
#include "korvex/host/backends/text/shaped_text_measurement.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/services/text_measurement.h"

namespace korvex::test {

inline const Registry& effects_registry() { return suite_registry<register_effects>(); }

/// The default measurement, with a count of the measurements asked of it.
class CountingMeasurement final : public TextMeasurement {
public:
    TextLayoutSize measure(const Text& text, const TextStyle& style, float width_limit, float height_limit) override {
        ++count;
        return real_->measure(text, style, width_limit, height_limit);
    }
    void load_font(const std::string& font) override { real_->load_font(font); }
    int count = 0;

private:
    std::unique_ptr<TextMeasurement> real_ = make_shaped_text_measurement();
};

}  // namespace korvex::test
