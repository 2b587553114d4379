// How the runner ends in address sanitizer builds after it ran a Java VM (run --platform android).
// LeakSanitizer's exit-time check faults on the VM's threads, so such a process ends right after
// its output is flushed, without that check; every other run keeps the full leak check.

#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "korvex/host/backends/jni/java_vm_state.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVEX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEX_ADDRESS_SANITIZER 1
#endif
#endif

namespace korvex::cli {

int end_process(int status) {
#if defined(KORVEX_ADDRESS_SANITIZER)
    if (java_vm_reached()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
#endif
    return status;
}

}  // namespace korvex::cli
