#include "korvex/host/backends/default_services.h"

#include <memory>

#include "korvex/host/backends/bullet/bullet_physics_world.h"
#include "korvex/host/backends/curl/curl_web_service.h"
#include "korvex/host/backends/jni/jni_java_bridge.h"
#include "korvex/host/backends/sqlite/sqlite_preference_store.h"
#include "korvex/host/backends/text/shaped_text_measurement.h"
#include "korvex/host/services/clock.h"
#include "korvex/host/services/service_table.h"

namespace korvex {

void set_default_services(ServiceTable& services, FrameHooks& hooks, Log& log) {
    services.set_default<WebService>([&hooks] { return make_default_web_service(hooks); });
    services.set_default<PreferenceStore>([] { return open_preference_store(":memory:"); });
    services.set_default<ChecksummedPreferenceStore>(
        [&log] { return open_checksummed_preference_store(":memory:", log); });
    services.set_default<Clock>([] { return std::make_unique<SystemClock>(); });
    services.set_default<PhysicsWorld>([] { return make_bullet_physics_world(); });
    services.set_default<TextMeasurement>([] { return make_shaped_text_measurement(); });
    services.set_default<JavaBridge>([] { return make_jni_java_bridge(); });
}

}  // namespace korvex
