#pragma once
// The real services a world starts with. The one place that names the backends: the world calls it
// once, and a host replaces any of them through the world's service table before the scene runs.

namespace korvex {

class FrameHooks;
class Log;
class ServiceTable;

/// Gives each slot its default factory: libcurl for the web (polled through `hooks`), in-memory
/// SQLite for both preference stores (the checked store's warnings go to `log`), the system clock,
/// Bullet for the physics world, HarfBuzz, FreeType and ICU for text measurement, JNI for the Java
/// bridge (the process's VM on Android, else libjvm as java_vm_library.h says).
/// Nothing is made until first use.
void set_default_services(ServiceTable& services, FrameHooks& hooks, Log& log);

}  // namespace korvex
