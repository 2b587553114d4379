#pragma once
// The default Java bridge, over JNI. Nothing is loaded until the first call, which reaches the
// process's VM (java_vm_library.h: the application's on Android; elsewhere libjvm, loaded on demand,
// and a VM started with the settings' class path unless one runs already).
//
// Each JavaRef it hands out owns a JNI global reference and keeps the methods looked up on it, so
// that calling the same method on the same object again does no lookup in the VM. Every call checks for a
// pending Java exception and turns it into a JavaError with the exception's class and message.

#include <memory>

#include "korvex/host/services/java_bridge.h"

namespace korvex {

class JniJavaBridge final : public JavaBridge {
public:
    explicit JniJavaBridge(JavaVmSettings settings = {}) : settings_(std::move(settings)) {}

    JavaRef find_class(std::string_view name) override;
    JavaRef static_object_field(const JavaRef& cls, std::string_view name, std::string_view signature) override;
    JavaRef call_object(const JavaRef& object, std::string_view method, const Text& argument,
                        std::string_view signature = "(Ljava/lang/String;)Ljava/lang/Object;") override;
    const JavaMethod& method(const JavaRef& object, std::string_view name, std::string_view signature) override;
    void call_void(const JavaRef& object, const JavaMethod& method) override;
    void call_void(const JavaRef& object, const JavaMethod& method, std::int64_t value) override;
    void call_void(const JavaRef& object, const JavaMethod& method, std::span<const std::int64_t> values,
                   std::int32_t index) override;
    using JavaBridge::call_void;

    const JavaVmSettings& settings() const { return settings_; }

private:
    JavaVmSettings settings_;
};

std::unique_ptr<JavaBridge> make_jni_java_bridge(JavaVmSettings settings = {});

/// The JNI global reference (a jobject) behind a JavaRef of this bridge, for code that calls JNI
/// itself; nullptr for null.
void* jni_object(const JavaRef& ref);

}  // namespace korvex
