#include "korvex/device/register_device.h"

#include "korvex/device/android_vibrate_advance.h"
#include "korvex/device/application_events_bridge.h"
#include "korvex/device/get_current_day_info.h"
#include "korvex/device/get_current_week_of_year_auto_locale.h"
#include "korvex/device/hash_table_sort_keysfrom_values.h"
#include "korvex/device/input_validator.h"
#include "korvex/device/particle_collision_pm.h"
#include "korvex/device/player_log.h"
#include "korvex/device/ram_usage.h"
#include "korvex/device/ram_use.h"
#include "korvex/device/test_component.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_device(Registry& registry) {
    registry.add_component<ApplicationEventsBridge>(
        "Device",
        "Broadcasts \"APPLICATION QUIT\", \"APPLICATION PAUSE\" (paused and resumed) and \"APPLICATION "
        "FOCUS\" (gained and lost) to every state machine when the application notifies it.");
    registry.add_component<ParticleCollisionPM>(
        "Device",
        "When its particle system hits an object with a rigid body: per collision record, the point in the "
        "shared event data, a force of 10 × the particle's velocity on the body, and \"Hit\" to its own "
        "state machine.");
    registry.add_component<PlayerLog>(
        "Device", "Keeps the latest lines given to AddEvent (at most maxLines - 1) and joins them into guiText.");
    registry.add_component<InputValidator>(
        "Device", "Each frame keeps a text input field's text down to letters of any script, apostrophes and spaces.");
    registry.add_component<TestComponent>(
        "Device",
        "Before its first frame writes \"Captured Log\", \"Captured Warning\" and \"Captured Error\", then "
        "fails with a null reference that the engine logs as unhandled.");
    registry.add_component<HashTableSortKeysfromValues>("Device", "Has no fields and does nothing.");
    registry.add_action<AndroidVibrateAdvance>(
        "Device",
        "Vibrates an Android device once or along a pattern that can repeat, cancels on request, and can "
        "keep the screen awake; elsewhere sends notAndroidEvent and finishes.");
    registry.add_component<RAMUsage>("Device",
                                     "Stores the memory in use, in mebibytes, in currentRAMUsage at every frame update.");
    registry.add_action<RamUse>(
        "ScriptControl", "Copies a RAMUsage component's memory figure of its last frame update into a float variable.");
    registry.add_action<GetCurrentDayInfo>(
        "System", "Stores the English name of the local day of the week and the day of the Gregorian year.");
    registry.add_action<GetCurrentWeekOfYearAutoLocale>(
        "System",
        "Stores the week of the year of the local date under the device locale's calendar, week rule and "
        "first day of the week.");
}

}  // namespace korvex
