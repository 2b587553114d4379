#pragma once
// The real services a world starts with. The one place that names the backends: the world calls it
// once, and a host replaces any of them through the world's service table before the scene runs.

#include <memory>

namespace korvex {

class FrameHooks;
class Log;
class MemoryStatistics;
class ServiceTable;

/// Gives each slot its default factory: libcurl for the web (polled through `hooks`), in-memory
/// SQLite for both preference stores (the checked store's warnings go to `log`), ICU's time zones
/// and locales (the calendar system, and the clock and device locale it makes from the environment
/// or from pinned settings), the C library allocator's statistics for memory, Bullet for the
/// physics world, HarfBuzz, FreeType and ICU for text measurement, JNI for the Java bridge (the
/// process's VM on Android, else libjvm as java_vm_library.h says).
/// Nothing is made until first use.
void set_default_services(ServiceTable& services, FrameHooks& hooks, Log& log);

/// The default memory statistics on their own, for the memory budget's readings while the table's
/// slot was never asked for (so that the dump, which shows the slot once made, stays the same).
std::unique_ptr<MemoryStatistics> make_default_memory_statistics();

}  // namespace korvex
