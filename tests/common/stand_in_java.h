#pragma once
// The real JVM that the Java bridge's tests run against, with the stand-in classes of tests/java/ on
// its class path: the player class with its currentActivity, the activity's system services (a
// recording vibrator, a thrower) and the records the vibrator keeps, read back through JNI.

#include <jni.h>

#include <string>
#include <vector>

#include "korvex/host/backends/jni/java_vm_library.h"
#include "korvex/host/backends/jni/jni_java_bridge.h"

namespace korvex::test {

/// The build's libjvm and the compiled stand-ins.
inline JavaVmSettings stand_in_java() { return {.library = KORVEX_JVM_LIBRARY, .class_path = KORVEX_JAVA_CLASSES}; }

/// This thread's environment of the process's VM, which the first call starts (JNI_CreateJavaVM).
inline JNIEnv* stand_in_env() { return jni_env_of(process_java_vm(stand_in_java())); }

/// The calls the recording vibrator has had since the last take, oldest first, as it spells them:
/// "cancel", "vibrate(500)", "vibrate([0, 100, 50], -1)".
inline std::vector<std::string> take_vibrator_calls() {
    JNIEnv* env = stand_in_env();
    jclass cls = env->FindClass("com/korvex/standin/RecordingVibrator");
    jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
    auto calls = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, take));
    std::vector<std::string> out;
    for (jsize i = 0; i < env->GetArrayLength(calls); ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(calls, i));
        const char* utf = env->GetStringUTFChars(s, nullptr);
        out.emplace_back(utf);
        env->ReleaseStringUTFChars(s, utf);
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(calls);
    env->DeleteLocalRef(cls);
    return out;
}

}  // namespace korvex::test
