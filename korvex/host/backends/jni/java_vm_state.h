#pragma once
// Whether this process has reached a Java VM, for callers that must not include jni.h (the runner,
// test programs): a process that ran a VM ends differently under the address sanitizer.

namespace korvex {

/// True once the Java bridge has found or started the process's VM (java_vm_library.h).
bool java_vm_reached();

}  // namespace korvex
