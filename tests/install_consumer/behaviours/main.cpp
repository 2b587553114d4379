// Builds a machine in code whose action reads the date from the engine's own clock, runs a frame and
// prints what the action stored.

#include <cstdio>
#include <memory>

#include "korvex/device/get_current_day_info.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/services/clock.h"
#include "korvex/host/world.h"
#include "korvex/register_everything.h"

namespace {

/// The engine's clock: always noon on 1 March 2024, UTC.
class EngineClock final : public korvex::Clock {
public:
    korvex::Ticks utc_ticks() const override { return korvex::from_civil(2024, 3, 1, 12); }
    korvex::Ticks local_ticks() const override { return utc_ticks(); }
};

}  // namespace

int main() {
    korvex::Registry registry;
    korvex::register_everything(registry);
    korvex::World world(registry);
    world.set_clock(std::make_unique<EngineClock>());

    auto& machine = world.scene().create("Calendar").add_component<korvex::StateMachine>();
    machine.set_name("Main");
    korvex::Variable& day = machine.add_variable(korvex::Variable("day", korvex::Kind::Text));
    korvex::Variable& of_year = machine.add_variable(korvex::Variable("ofYear", korvex::Kind::Int));
    auto& read = machine.add_action<korvex::GetCurrentDayInfo>(machine.add_state("Read"));
    read.dayOfWeek.bind(&day);
    read.dayOfYear.bind(&of_year);
    world.step();
    std::printf("%s, day %d of the year\n", day.get<korvex::Text>().to_utf8().c_str(), of_year.get<int>());
    return 0;
}
