#include "korvex/host/backends/jni/java_vm_library.h"
#include "korvex/host/backends/jni/java_vm_state.h"

#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "korvex/host/core/on_demand_library.h"

#ifndef KORVEX_JVM_LIBRARY
#define KORVEX_JVM_LIBRARY "/usr/lib/jvm/default-java/lib/server/libjvm.so"
#endif

namespace korvex {

namespace {

/// A class path entry that is neither a folder nor a jar, and that nobody but the system can replace.
constexpr const char* kNoClassPath = "/dev/null";

using GetCreatedJavaVMs = jint (*)(JavaVM**, jsize, jsize*);
using CreateJavaVM = jint (*)(JavaVM**, void**, void*);

// Held across the whole search or start, so it also guards the static library inside reach.
std::mutex vm_mutex;
// Null until reach succeeds, and not changed after that.
std::atomic<JavaVM*> the_vm{nullptr};

/// The VM that runs in the process already, if any.
JavaVM* created_vm(GetCreatedJavaVMs get_created) {
    JavaVM* vm = nullptr;
    jsize count = 0;
    // Having no VM is no error to JNI: the call succeeds with a count of 0.
    if (get_created(&vm, 1, &count) != JNI_OK || count < 1) return nullptr;
    return vm;
}

#if defined(__ANDROID__)

JavaVM* reach(const JavaVmSettings&) {
    // The application's VM; its runtime exports the lookup to the process.
    auto get_created = reinterpret_cast<GetCreatedJavaVMs>(::dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    if (!get_created) {
        // The handle is left open, because the function found through it is called later.
        if (void* helper = ::dlopen("libnativehelper.so", RTLD_NOW | RTLD_LOCAL))
            get_created = reinterpret_cast<GetCreatedJavaVMs>(::dlsym(helper, "JNI_GetCreatedJavaVMs"));
    }
    if (!get_created) throw JavaError("the Java bridge finds no JNI_GetCreatedJavaVMs in this process");
    JavaVM* vm = created_vm(get_created);
    if (!vm) throw JavaError("the Java bridge finds no Java VM running in this process");
    return vm;
}

#else

/// The VM takes the process's first thread (the one main() runs on) to have a Java thread's stack,
/// 1 MB, whether it starts the VM there or the thread attaches later, and puts its guard pages that
/// far down: the rest of that thread's stack, 8 MB as most systems limit it, faults at first touch.
/// Asking for Java threads' stacks as large as the system lets the first thread's be keeps the
/// guard pages at its real end. Empty when the limit is no more than the VM's default.
std::string first_thread_stack_option() {
    constexpr rlim_t kJavaDefaultStack = rlim_t{1} << 20;  // the VM's own, on 64-bit Linux
    constexpr rlim_t kJavaLargestStack = rlim_t{1} << 30;  // the most it accepts
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0) return {};
    const rlim_t size = limit.rlim_cur == RLIM_INFINITY ? kJavaLargestStack : std::min(limit.rlim_cur, kJavaLargestStack);
    if (size <= kJavaDefaultStack) return {};
    return "-Xss" + std::to_string(size / 1024) + "k";
}

JavaVM* reach(const JavaVmSettings& settings) {
    const std::string path = jvm_library_path(settings);
    if (path.empty()) throw JavaError("the Java bridge has no Java VM configured: set JavaVmSettings::library or JAVA_HOME");
    // Kept loaded for the process: the VM it starts never ends.
    static std::unique_ptr<OnDemandLibrary> library;
    if (!library) {
        try {
            library = std::make_unique<OnDemandLibrary>(path, "the Java bridge");
        } catch (const std::runtime_error& e) {
            throw JavaError(e.what());
        }
    }
    GetCreatedJavaVMs get_created;
    CreateJavaVM create;
    try {
        library->resolve(get_created, "JNI_GetCreatedJavaVMs");
        library->resolve(create, "JNI_CreateJavaVM");
    } catch (const std::runtime_error& e) {
        throw JavaError(e.what());
    }
    if (JavaVM* vm = created_vm(get_created)) return vm;

    // One option string per setting, so that a class path cannot add options of its own. -Xrs
    // leaves the host's own handling of SIGINT and SIGTERM alone. Without a class path the VM is
    // given one that holds no classes: Java's default, and an empty class path alike, mean the
    // working folder, so that a class planted where the process happens to run would be loaded.
    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + (settings.class_path.empty() ? std::string(kNoClassPath) : settings.class_path));
    texts.push_back("-Xrs");
    if (std::string size = first_thread_stack_option(); !size.empty()) texts.push_back(std::move(size));
    std::vector<JavaVMOption> options;
    for (std::string& t : texts) options.push_back(JavaVMOption{t.data(), nullptr});
    JavaVMInitArgs args{};
    args.version = kJniVersion;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    void* env = nullptr;
    const jint status = create(&vm, &env, &args);
    if (status != JNI_OK || !vm)
        throw JavaError("the Java bridge could not start a Java VM from " + path + " (JNI error " + std::to_string(status) +
                        ")");
    return vm;
}

#endif

}  // namespace

std::string jvm_library_path(const JavaVmSettings& settings) {
    if (!settings.library.empty()) return settings.library;
    // An empty JAVA_HOME counts as unset and leads on to the built-in path.
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) return std::string(home) + "/lib/server/libjvm.so";
    return KORVEX_JVM_LIBRARY;
}

JavaVM* process_java_vm(const JavaVmSettings& settings) {
    if (JavaVM* vm = the_vm.load(std::memory_order_acquire)) return vm;
    const std::lock_guard lock(vm_mutex);
    // Another thread may have published the VM while this one waited for the lock; the lock
    // already gives the ordering, so a relaxed load is enough.
    if (JavaVM* vm = the_vm.load(std::memory_order_relaxed)) return vm;
    JavaVM* vm = reach(settings);
    // The release pairs with the acquire loads, so a thread that sees the pointer also sees the
    // finished VM.
    the_vm.store(vm, std::memory_order_release);
    return vm;
}

JavaVM* reached_java_vm() { return the_vm.load(std::memory_order_acquire); }

bool java_vm_reached() { return reached_java_vm() != nullptr; }

JNIEnv* jni_env_of(JavaVM* vm) {
    // Cached per thread: the hot path of every call.
    thread_local JavaVM* cached_vm = nullptr;
    thread_local JNIEnv* cached_env = nullptr;
    if (cached_vm == vm && cached_env) return cached_env;
    void* env = nullptr;
    jint status = vm->GetEnv(&env, kJniVersion);
    if (status == JNI_EDETACHED) status = vm->AttachCurrentThread(&env, nullptr);
    if (status != JNI_OK || !env)
        throw JavaError("the Java bridge cannot attach this thread to the Java VM (JNI error " + std::to_string(status) +
                        ")");
    cached_vm = vm;
    cached_env = static_cast<JNIEnv*>(env);
    return cached_env;
}

}  // namespace korvex
