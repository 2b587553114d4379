#include "korvex/host/backends/jni/jni_java_bridge.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "korvex/host/backends/jni/java_vm_library.h"

namespace korvex {

namespace {

// Spans of std::int64_t are handed to JNI as jlong arrays by a pointer cast, which needs equal
// sizes.
static_assert(sizeof(jlong) == sizeof(std::int64_t) && sizeof(jint) == sizeof(std::int32_t));
// UTF-16 text crosses in both directions by the same kind of cast.
static_assert(sizeof(jchar) == sizeof(char16_t));

/// One global reference and the methods looked up on it.
class JniRef final : public JavaHandle {
public:
    // Takes over `global`: the destructor deletes it, so the caller must not.
    JniRef(JavaVM* vm, jobject global, std::string class_name) : vm_(vm), ref_(global), class_name_(std::move(class_name)) {}
    // A copy would delete the same global reference twice.
    JniRef(const JniRef&) = delete;
    JniRef& operator=(const JniRef&) = delete;
    ~JniRef() override {
        // A thread that is not attached (or a VM on its way down) cannot release it; the VM keeps it.
        void* env = nullptr;
        // GetEnv is asked directly because jni_env_of would attach the thread and can throw, which
        // a destructor must not do.
        if (vm_->GetEnv(&env, kJniVersion) == JNI_OK) static_cast<JNIEnv*>(env)->DeleteGlobalRef(ref_);
    }

    jobject get() const { return ref_; }
    /// The JNI name a class was found by; empty for other objects.
    const std::string& class_name() const { return class_name_; }

    /// Each in its own allocation, so that references to them stay valid as the list grows.
    std::vector<std::unique_ptr<JavaMethod>> methods;

private:
    // The VM pointer is kept instead of an environment, since it is valid on every thread and the
    // last owner may let go on any of them.
    JavaVM* vm_;
    jobject ref_;
    std::string class_name_;
};

// The cast relies on the handle being a JniRef, as make_ref creates it; a reference from another
// kind of bridge must not get here. A null reference gives a null object.
jobject object_of(const JavaRef& ref) { return ref ? static_cast<const JniRef*>(ref.handle())->get() : nullptr; }

std::string utf8_of(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize n = env->GetStringLength(s);
    std::u16string units(static_cast<std::size_t>(n), u'\0');
    // The UTF-16 units are copied and converted here because JNI's own UTF functions give modified
    // UTF-8, which writes characters beyond U+FFFF as two encoded surrogates.
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(units.data()));
    return utf16_to_utf8(units);
}

/// A String-returning no-argument method of `object` (getName, getMessage); empty when anything fails.
std::string string_method(JNIEnv* env, jobject object, const char* owner, const char* method) {
    std::string out;
    jclass cls = env->FindClass(owner);
    if (cls) {
        if (jmethodID id = env->GetMethodID(cls, method, "()Ljava/lang/String;")) {
            auto s = static_cast<jstring>(env->CallObjectMethod(object, id));
            // After an exception the returned value means nothing, so it is not read.
            if (!env->ExceptionCheck()) out = utf8_of(env, s);
            // A thread attached from native code has no Java frame whose return would free local
            // references, so they are deleted by hand here and below.
            if (s) env->DeleteLocalRef(s);
        }
        env->DeleteLocalRef(cls);
    }
    // Drops whatever the lookups or the call left pending. This serves error messages, so a second
    // failure must not hide the first; a caller has to take its own exception off the thread
    // beforehand.
    if (env->ExceptionCheck()) env->ExceptionClear();
    return out;
}

/// "com.korvex.tests.StandInVibrator", the class of `object`, for messages.
std::string class_name_of(JNIEnv* env, jobject object) {
    jclass cls = env->GetObjectClass(object);
    // The class is itself an object of java.lang.Class, so getName is called on it like on any
    // other object.
    std::string name = string_method(env, cls, "java/lang/Class", "getName");
    env->DeleteLocalRef(cls);
    return name.empty() ? "?" : name;
}

// The exception as plain text, free of JNI references. The class is empty when none was pending,
// and the message is empty when Java gives none.
struct PendingException {
    std::string java_class;
    std::string message;
};

/// Takes the pending Java exception off the thread.
PendingException take_exception(JNIEnv* env) {
    PendingException out;
    jthrowable t = env->ExceptionOccurred();
    // The local reference survives the clear, and the clear has to come before the lines below,
    // which call Java methods.
    env->ExceptionClear();
    if (!t) return out;
    out.java_class = class_name_of(env, t);
    out.message = string_method(env, t, "java/lang/Throwable", "getMessage");
    env->DeleteLocalRef(t);
    return out;
}

/// A lookup that failed ("Java class x not found"), with the exception the VM gave as the cause.
[[noreturn]] void throw_lookup_failure(PendingException e, const std::string& what) {
    std::string text = what;
    // Gives for example "Java class x not found (java.lang.NoClassDefFoundError: x)"; with no
    // exception the parentheses are left out. The text is complete before the strings are moved
    // into the error.
    if (!e.java_class.empty()) text += " (" + e.java_class + (e.message.empty() ? "" : ": " + e.message) + ")";
    throw JavaError(text, std::move(e.java_class), std::move(e.message));
}

/// Throws a JavaError for the exception that the call of `method` on `object` left pending, if any.
void check_call(JNIEnv* env, jobject object, std::string_view method, std::string_view signature) {
    if (!env->ExceptionCheck()) [[likely]]
        return;
    PendingException e = take_exception(env);
    std::string text = "Java exception " + e.java_class + " in " + class_name_of(env, object) + "." + std::string(method) +
                       std::string(signature);
    if (!e.message.empty()) text += ": " + e.message;
    throw JavaError(text, std::move(e.java_class), std::move(e.message));
}

/// The object a call goes to; Java's own failure for null, instead of a crash in the VM.
jobject target_of(const JavaRef& object, std::string_view method, std::string_view signature) {
    // The callers rely on this check before method_of, which follows the handle without testing
    // it.
    if (!object)
        throw JavaError("Java call of " + std::string(method) + std::string(signature) + " on a null object",
                        "java.lang.NullPointerException");
    return object_of(object);
}

/// The method of `object`, looked up on the first request and kept on the reference.
const JavaMethod& method_of(JNIEnv* env, const JavaRef& object, std::string_view name, std::string_view signature) {
    auto& ref = *static_cast<JniRef*>(object.handle());
    // Name and signature both have to match, since overloads share a name.
    for (const auto& m : ref.methods)
        if (m->name() == name && m->signature() == signature) return *m;
    // For a reference to a class this is java.lang.Class, so the methods found are those of the
    // class object, not the static methods of the class it stands for.
    jclass cls = env->GetObjectClass(ref.get());
    // JNI wants text that ends in a NUL, which a string_view does not promise.
    const std::string n(name), s(signature);
    jmethodID id = env->GetMethodID(cls, n.c_str(), s.c_str());
    if (!id) {
        PendingException e = take_exception(env);  // before naming the class, which calls Java
        const std::string owner = class_name_of(env, ref.get());
        env->DeleteLocalRef(cls);
        throw_lookup_failure(std::move(e), "Java method " + owner + "." + n + s + " not found");
    }
    // The method ID outlives this reference: it holds while the class is loaded, and the global
    // reference to the object keeps it loaded.
    env->DeleteLocalRef(cls);
    ref.methods.push_back(std::make_unique<JavaMethod>(id, &ref, n, s));
    return *ref.methods.back();
}

/// The method ID of `method`, which must be one of `object`'s of the shape the call passes.
jmethodID id_for(const JavaRef& object, const JavaMethod& method, JavaMethod::Shape shape, std::string_view signature) {
    // The handle is compared, not the class, so a method looked up through another reference is
    // refused even when both refer to the same Java object.
    if (!method || method.owner() != object.handle())
        throw JavaError("Java method " + method.name() + method.signature() + " was not looked up on this object");
    // The VM reads arguments by the method's own signature. A "(J)V" method called without
    // arguments would read a long from a null array.
    if (method.shape() != shape)
        throw JavaError("Java method " + method.name() + method.signature() + " called with the arguments of " +
                        std::string(signature));
    return static_cast<jmethodID>(const_cast<void*>(method.id()));
}

JavaRef make_ref(JNIEnv* env, jobject local, std::string class_name = {}) {
    // A Java null becomes an empty JavaRef and is no error.
    if (!local) return {};
    // The global reference has to exist before the local one is dropped, or nothing would hold the
    // object in between. The local reference is used up here, also on failure.
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    if (!global) throw JavaError("the Java VM has no room for another global reference");
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    return JavaRef(std::make_shared<JniRef>(vm, global, std::move(class_name)));
}

JNIEnv* env_for(const JavaVmSettings& settings) { return jni_env_of(process_java_vm(settings)); }

}  // namespace

JavaRef JniJavaBridge::find_class(std::string_view name) {
    JNIEnv* env = env_for(settings_);
    const std::string n(name);
    // JNI's form with slashes is expected, such as "java/lang/String". On a thread with no Java
    // frames the search goes through the system class loader.
    jclass cls = env->FindClass(n.c_str());
    if (!cls) throw_lookup_failure(take_exception(env), "Java class " + n + " not found");
    // The name is kept on the reference, so that static_object_field can name the class in its
    // messages without calling Java.
    return make_ref(env, cls, n);
}

JavaRef JniJavaBridge::static_object_field(const JavaRef& cls, std::string_view name, std::string_view signature) {
    JNIEnv* env = env_for(settings_);
    const std::string n(name), s(signature);
    if (!cls) throw JavaError("Java static field " + n + " read from a null class", "java.lang.NullPointerException");
    // Reading a primitive field as an object would corrupt the VM.
    if (s.empty() || (s.front() != 'L' && s.front() != '['))
        throw JavaError("Java static field " + n + " of type " + s + " is not an object field");
    auto& ref = *static_cast<const JniRef*>(cls.handle());
    jclass class_class = env->FindClass("java/lang/Class");
    // A JavaRef may hold any object, and JNI does not check that a jclass really is a class, so
    // this has to be settled before the cast.
    const bool is_class = class_class && env->IsInstanceOf(ref.get(), class_class);
    if (class_class) env->DeleteLocalRef(class_class);
    if (!is_class) throw JavaError("Java static field " + n + " read from an object that is not a class");
    const auto klass = static_cast<jclass>(ref.get());
    const std::string owner = ref.class_name().empty() ? class_name_of(env, klass) : ref.class_name();
    // The lookup also initializes the class, so an exception from its static initializer comes out
    // as the failure below.
    jfieldID id = env->GetStaticFieldID(klass, n.c_str(), s.c_str());
    if (!id)
        throw_lookup_failure(take_exception(env), "Java static field " + owner + "." + n + " of type " + s + " not found");
    jobject value = env->GetStaticObjectField(klass, id);
    if (env->ExceptionCheck())
        throw_lookup_failure(take_exception(env), "Java static field " + owner + "." + n + " cannot be read");
    return make_ref(env, value);
}

JavaRef JniJavaBridge::call_object(const JavaRef& object, std::string_view method, const Text& argument,
                                   std::string_view signature) {
    // One text in, an object out: any other signature would hand the VM arguments it does not expect.
    constexpr std::string_view kTextIn = "(Ljava/lang/String;)";
    // The character after the 20 of kTextIn starts the return type:
    // "(Ljava/lang/String;)Ljava/lang/Object;" has 'L' there and passes, "(Ljava/lang/String;)V"
    // has 'V' and is refused. The length is tested first, so the index stays in range.
    if (!signature.starts_with(kTextIn) || signature.size() <= kTextIn.size() ||
        (signature[kTextIn.size()] != 'L' && signature[kTextIn.size()] != '['))
        throw JavaError("Java method " + std::string(method) + std::string(signature) +
                        " does not take one String and return an object");
    JNIEnv* env = env_for(settings_);
    jobject target = target_of(object, method, signature);
    auto id = static_cast<jmethodID>(const_cast<void*>(method_of(env, object, method, signature).id()));
    jstring text = nullptr;
    // A none text reaches Java as null, while an empty one arrives as an empty String.
    if (!argument.is_none()) {
        const std::u16string_view units = argument.view();
        if (units.size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max()))
            throw JavaError("a text of " + std::to_string(units.size()) + " code units is too long for Java");
        text = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
        // When the VM has no memory for the string it leaves an exception pending, and no Java
        // method may be called until that is taken.
        check_call(env, target, method, signature);
    }
    jobject result = env->CallObjectMethod(target, id, text);
    if (text) env->DeleteLocalRef(text);
    if (env->ExceptionCheck()) {
        // Released before check_call, which throws here and would skip anything after it.
        if (result) env->DeleteLocalRef(result);
        check_call(env, target, method, signature);
    }
    return make_ref(env, result);
}

const JavaMethod& JniJavaBridge::method(const JavaRef& object, std::string_view name, std::string_view signature) {
    JNIEnv* env = env_for(settings_);
    // Called only for its check: a null object throws here, before method_of follows the handle.
    // The method returned lives as long as the handle it is stored on.
    target_of(object, name, signature);
    return method_of(env, object, name, signature);
}

void JniJavaBridge::call_void(const JavaRef& object, const JavaMethod& method) {
    JNIEnv* env = env_for(settings_);
    jobject target = target_of(object, method.name(), method.signature());
    // id_for runs while the arguments are evaluated, so a method of another object or shape throws
    // before the VM is entered. With "()V" the VM reads no arguments, and the null array is
    // enough.
    env->CallVoidMethodA(target, id_for(object, method, JavaMethod::Shape::None, "()V"), nullptr);
    check_call(env, target, method.name(), method.signature());
}

void JniJavaBridge::call_void(const JavaRef& object, const JavaMethod& method, std::int64_t value) {
    JNIEnv* env = env_for(settings_);
    jobject target = target_of(object, method.name(), method.signature());
    jvalue argument;
    argument.j = static_cast<jlong>(value);
    // The array form: the VM reads the arguments without walking a va_list.
    env->CallVoidMethodA(target, id_for(object, method, JavaMethod::Shape::Long, "(J)V"), &argument);
    check_call(env, target, method.name(), method.signature());
}

void JniJavaBridge::call_void(const JavaRef& object, const JavaMethod& method, std::span<const std::int64_t> values,
                              std::int32_t index) {
    JNIEnv* env = env_for(settings_);
    jobject target = target_of(object, method.name(), method.signature());
    // Checked before the array is made, so that a wrong method costs no copy.
    jmethodID id = id_for(object, method, JavaMethod::Shape::LongArrayInt, "([JI)V");
    if (values.size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max()))
        throw JavaError("an array of " + std::to_string(values.size()) + " values is too long for Java");
    const auto n = static_cast<jsize>(values.size());
    jlongArray array = env->NewLongArray(n);
    // An array that cannot be allocated comes back null with an exception pending; this throws
    // before the null is filled.
    check_call(env, target, method.name(), method.signature());
    // Java gets a copy, so what it writes there does not come back to `values`. An empty span is
    // passed as an array of length 0, not as null.
    if (n > 0) env->SetLongArrayRegion(array, 0, n, reinterpret_cast<const jlong*>(values.data()));
    jvalue arguments[2];
    arguments[0].l = array;
    arguments[1].i = static_cast<jint>(index);
    env->CallVoidMethodA(target, id, arguments);
    // Allowed while an exception is pending, and done first because check_call may throw.
    env->DeleteLocalRef(array);
    check_call(env, target, method.name(), method.signature());
}

std::unique_ptr<JavaBridge> make_jni_java_bridge(JavaVmSettings settings) {
    return std::make_unique<JniJavaBridge>(std::move(settings));
}

// The pointer is borrowed: it holds only while some JavaRef keeps the handle alive, and the caller
// must not delete it.
void* jni_object(const JavaRef& ref) { return object_of(ref); }

}  // namespace korvex
