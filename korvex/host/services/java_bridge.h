#pragma once
// The Java bridge: the calls into a Java VM that the Android behaviours make. Classes and objects are
// held by JavaRef, an owned global reference. Methods are called by name and JNI type signature,
// looked up once per object and kept there; a caller that calls one often looks it up once itself
// (method()) and calls it by its JavaMethod handle.
//
//     JavaBridge& java = world.services().get<JavaBridge>();
//     JavaRef player = java.find_class("com/korvex/player/KorvexPlayer");
//     JavaRef activity = java.static_object_field(player, "currentActivity", "Landroid/app/Activity;");
//     JavaRef vibrator = java.call_object(activity, "getSystemService", Text::from_utf8("vibrator"));
//     java.call_void(vibrator, "vibrate", std::int64_t{500});
//
// Failures throw JavaError: a class, field or method that is not there, a Java exception thrown by
// the call (its class and message), a call on a null object, or no VM to reach. The default
// (backends/jni/) reaches the process's VM on Android; elsewhere it loads libjvm when first used.
// Everything runs on the thread that calls, which must be the main thread.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "korvex/host/core/text.h"

namespace korvex {

/// A failure of the Java bridge. For a Java exception, java_class() is its class
/// ("java.lang.IllegalStateException") and java_message() its message (empty when it has none);
/// what() reads "Java exception java.lang.IllegalStateException in vibrate(J)V: no vibrator".
class JavaError : public std::runtime_error {
public:
    JavaError(const std::string& what, std::string java_class = {}, std::string java_message = {})
        : std::runtime_error(visible_nuls(what)),
          java_class_(std::move(java_class)),
          java_message_(std::move(java_message)) {}
    const std::string& java_class() const { return java_class_; }
    const std::string& java_message() const { return java_message_; }

private:
    /// `text` with each NUL written as "\x00", as messages show control characters: what() is a C
    /// string, which would end at a Java message's first NUL. java_message() keeps the text as it is.
    static std::string visible_nuls(const std::string& text) {
        std::string out;
        out.reserve(text.size());
        for (char c : text) {
            if (c == '\0') out += "\\x00";
            else out += c;
        }
        return out;
    }

    std::string java_class_;
    std::string java_message_;
};

/// What a backend keeps for one global reference; released when the last JavaRef to it goes.
class JavaHandle {
public:
    virtual ~JavaHandle() = default;
};

/// A Java class or object, held by a global reference that copies share; the last copy releases
/// it. An empty JavaRef is Java's null.
class JavaRef {
public:
    JavaRef() = default;
    explicit JavaRef(std::shared_ptr<JavaHandle> handle) : handle_(std::move(handle)) {}
    explicit operator bool() const { return handle_ != nullptr; }
    /// For the backend that made it.
    JavaHandle* handle() const { return handle_.get(); }

private:
    std::shared_ptr<JavaHandle> handle_;
};

/// A method of one object, looked up by JavaBridge::method: called through its handle, it needs no
/// lookup. It is for the object it was looked up on (and that object's copies) only.
class JavaMethod {
public:
    /// The argument lists the calls take.
    enum class Shape { None, Long, LongArrayInt, Other };

    JavaMethod() = default;
    JavaMethod(const void* id, const JavaHandle* owner, std::string name, std::string signature)
        : id_(id), owner_(owner), name_(std::move(name)), signature_(std::move(signature)) {
        shape_ = signature_ == "()V"      ? Shape::None
                 : signature_ == "(J)V"   ? Shape::Long
                 : signature_ == "([JI)V" ? Shape::LongArrayInt
                                          : Shape::Other;
    }
    explicit operator bool() const { return id_ != nullptr; }
    /// For the backend that made it: its method ID and the object it belongs to.
    const void* id() const { return id_; }
    const JavaHandle* owner() const { return owner_; }
    Shape shape() const { return shape_; }
    const std::string& name() const { return name_; }
    const std::string& signature() const { return signature_; }

private:
    const void* id_ = nullptr;
    const JavaHandle* owner_ = nullptr;
    std::string name_;
    std::string signature_;
    Shape shape_ = Shape::Other;
};

class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    /// The class by its name in JNI form ("com/korvex/player/KorvexPlayer").
    virtual JavaRef find_class(std::string_view name) = 0;
    /// The value of a static object field of `cls`, whose type has JNI signature `signature`
    /// ("Landroid/app/Activity;"); empty when the field holds null.
    virtual JavaRef static_object_field(const JavaRef& cls, std::string_view name, std::string_view signature) = 0;

    /// `object.method(text)`, a method of signature (Ljava/lang/String;)Ljava/lang/Object; by default;
    /// the result, empty for null. A none text is passed as null.
    virtual JavaRef call_object(const JavaRef& object, std::string_view method, const Text& argument,
                                std::string_view signature = "(Ljava/lang/String;)Ljava/lang/Object;") = 0;

    /// The method `name` of signature `signature` of `object`'s class, for the calls below; looked
    /// up on the first request and kept with the object, which the reference stays valid with.
    virtual const JavaMethod& method(const JavaRef& object, std::string_view name, std::string_view signature) = 0;
    /// `object.method()`: a ()V method of `object`. A method of another object or signature throws.
    virtual void call_void(const JavaRef& object, const JavaMethod& method) = 0;
    /// `object.method(value)`: a (J)V method.
    virtual void call_void(const JavaRef& object, const JavaMethod& method, std::int64_t value) = 0;
    /// `object.method(new long[]{values...}, index)`: a ([JI)V method; an empty span is an empty array.
    virtual void call_void(const JavaRef& object, const JavaMethod& method, std::span<const std::int64_t> values,
                           std::int32_t index) = 0;

    // The same by name, looking the method up (once per object).
    void call_void(const JavaRef& object, std::string_view name) { call_void(object, method(object, name, "()V")); }
    void call_void(const JavaRef& object, std::string_view name, std::int64_t value) {
        call_void(object, method(object, name, "(J)V"), value);
    }
    void call_void(const JavaRef& object, std::string_view name, std::span<const std::int64_t> values, std::int32_t index) {
        call_void(object, method(object, name, "([JI)V"), values, index);
    }
};

/// Where the default bridge finds a Java VM when the process has none (desktop builds).
struct JavaVmSettings {
    /// libjvm's path; empty: $JAVA_HOME/lib/server/libjvm.so when JAVA_HOME is set, else the path
    /// this build was configured with (KORVEX_JVM_LIBRARY). A VM already running in the process is
    /// used as it is.
    std::string library;
    /// The class path of a VM that the bridge starts (folders and jars, separated by ':'); empty:
    /// no class path at all, so that only the JDK's own classes load (never the working folder's).
    std::string class_path;
};

}  // namespace korvex
