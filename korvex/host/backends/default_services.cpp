#include "korvex/host/backends/default_services.h"

#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

#include "korvex/host/backends/bullet/bullet_physics_world.h"
#include "korvex/host/backends/curl/curl_web_service.h"
#include "korvex/host/backends/icu/icu_calendar_system.h"
#include "korvex/host/backends/jni/jni_java_bridge.h"
#include "korvex/host/backends/sqlite/sqlite_preference_store.h"
#include "korvex/host/backends/system/allocator_memory_statistics.h"
#include "korvex/host/backends/text/shaped_text_measurement.h"
#include "korvex/host/services/calendar_system.h"
#include "korvex/host/services/clock.h"
#include "korvex/host/services/device_locale.h"
#include "korvex/host/services/memory_statistics.h"
#include "korvex/host/services/service_table.h"

namespace korvex {

namespace {

/// The clock and locale of the settings pinned so far, which were checked when they were pinned.
CalendarSystem::Made made_from_pins(const ServiceTable& services) {
    const CalendarSystem& calendar = services.get<CalendarSystem>();
    auto made = calendar.make(calendar.pinned());
    if (auto* problems = std::get_if<std::vector<TimeSettingProblem>>(&made))
        throw std::runtime_error("the clock and the locale cannot be made: " + problems->front().message);
    return std::move(std::get<CalendarSystem::Made>(made));
}

}  // namespace

void set_default_services(ServiceTable& services, FrameHooks& hooks, Log& log) {
    services.set_default<WebService>([&hooks] { return make_default_web_service(hooks); });
    services.set_default<PreferenceStore>([] { return open_preference_store(":memory:"); });
    services.set_default<ChecksummedPreferenceStore>([&log] { return open_checksummed_preference_store(":memory:", log); });
    services.set_default<CalendarSystem>([&log] { return make_icu_calendar_system(&log); });
    // The clock and the locale come from the environment, or from what a run pinned.
    services.set_default<Clock>([&services] { return made_from_pins(services).clock; });
    services.set_default<DeviceLocale>([&services] { return made_from_pins(services).locale; });
    services.set_default<MemoryStatistics>([] { return make_allocator_memory_statistics(); });
    services.set_default<PhysicsWorld>([] { return make_bullet_physics_world(); });
    services.set_default<TextMeasurement>([] { return make_shaped_text_measurement(); });
    services.set_default<JavaBridge>([] { return make_jni_java_bridge(); });
}

std::unique_ptr<MemoryStatistics> make_default_memory_statistics() { return make_allocator_memory_statistics(); }

}  // namespace korvex
