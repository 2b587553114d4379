// Leak checking in address sanitizer builds of the runner, which may run a Java VM (run --platform
// android). LeakSanitizer cannot walk the thread-local storage of the VM's threads (its tracer
// faults there), so it does not use TLS as a root; and what the VM keeps until the process ends is
// the VM's, not a leak. Unused in other builds.

extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\n"; }
