#pragma once
// The process's one Java VM (JNI allows one per process), reached when the Java bridge first needs
// it. On Android it is the VM that runs the application, found with JNI_GetCreatedJavaVMs among the
// process's own symbols; it is never created here. Elsewhere libjvm is loaded on demand (dlopen,
// like libcurl) from JavaVmSettings::library, else $JAVA_HOME/lib/server/libjvm.so, else the path
// this build was configured with (KORVEX_JVM_LIBRARY); a VM already running in the process is
// used, else one is started with the settings' class path. The VM lives until the process ends.

#include <jni.h>

#include <string>

#include "korvex/host/services/java_bridge.h"

namespace korvex {

/// The JNI version the bridge asks for.
inline constexpr jint kJniVersion = JNI_VERSION_1_8;

/// The VM, started or found on the first call (once, from any thread). Throws JavaError naming the
/// library when it cannot be loaded or a VM cannot be started; a later call tries again.
JavaVM* process_java_vm(const JavaVmSettings& settings);

/// The VM when one has been reached through process_java_vm, else nullptr; loads nothing.
JavaVM* reached_java_vm();

/// The calling thread's JNI environment of `vm`, attaching the thread when it is not yet.
JNIEnv* jni_env_of(JavaVM* vm);

/// The libjvm path that `settings` lead to, as the header comment says (desktop builds).
std::string jvm_library_path(const JavaVmSettings& settings);

}  // namespace korvex
