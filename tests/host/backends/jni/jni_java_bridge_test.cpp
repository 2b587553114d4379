// The JNI bridge on a real JVM (started by the first test that needs it, once per process) against
// the stand-in classes of tests/java/.

#include "korvex/host/backends/jni/jni_java_bridge.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <alloca.h>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/stand_in_java.h"
#include "korvex/host/backends/jni/java_vm_library.h"

namespace korvex {
namespace {

using test::stand_in_env;
using test::stand_in_java;
using test::take_vibrator_calls;

class JniJavaBridgeTest : public ::testing::Test {
public:
    void SetUp() override { take_vibrator_calls(); }

    /// The stand-in activity's system service of that name.
    JavaRef service(const char* name) {
        JavaRef player = bridge.find_class("com/korvex/player/KorvexPlayer");
        JavaRef activity = bridge.static_object_field(player, "currentActivity", "Landroid/app/Activity;");
        return bridge.call_object(activity, "getSystemService", Text::from_utf8(name));
    }

    JniJavaBridge bridge{stand_in_java()};
};

TEST_F(JniJavaBridgeTest, CallsReachTheObjectWithTheirArgumentsInOrder) {
    JavaRef vibrator = service("vibrator");
    ASSERT_TRUE(vibrator);
    const std::int64_t pattern[] = {0, 100, -50, std::int64_t{1} << 40};
    bridge.call_void(vibrator, "cancel");
    bridge.call_void(vibrator, "vibrate", std::int64_t{500});
    bridge.call_void(vibrator, "vibrate", pattern, -1);
    bridge.call_void(vibrator, "vibrate", std::span<const std::int64_t>(), 3);
    // Copies share the reference; the methods it looked up are used again.
    const JavaRef copy = vibrator;
    bridge.call_void(copy, "vibrate", std::int64_t{-7});
    EXPECT_EQ(take_vibrator_calls(),
              (std::vector<std::string>{"cancel", "vibrate(500)", "vibrate([0, 100, -50, 1099511627776], -1)",
                                        "vibrate([], 3)", "vibrate(-7)"}));
    EXPECT_FALSE(service("no such service"));
}

struct Failure {
    const char* name;
    std::function<void(JniJavaBridgeTest&)> call;
    std::string what;
    std::string java_class;
    std::string java_message;
};

TEST_F(JniJavaBridgeTest, FailuresCarryTheJavaExceptionsClassAndMessage) {
    const std::vector<Failure> cases = {
        {"a class that is not there", [](JniJavaBridgeTest& t) { t.bridge.find_class("com/korvex/standin/Missing"); },
         "Java class com/korvex/standin/Missing not found (java.lang.NoClassDefFoundError: com/korvex/standin/Missing)",
         "java.lang.NoClassDefFoundError", "com/korvex/standin/Missing"},
        {"a static field of another type",
         [](JniJavaBridgeTest& t) {
             t.bridge.static_object_field(t.bridge.find_class("com/korvex/player/KorvexPlayer"), "currentActivity",
                                          "Ljava/lang/String;");
         },
         "Java static field com/korvex/player/KorvexPlayer.currentActivity of type Ljava/lang/String; not found "
         "(java.lang.NoSuchFieldError: currentActivity)",
         "java.lang.NoSuchFieldError", "currentActivity"},
        {"a method that is not there", [](JniJavaBridgeTest& t) { t.bridge.call_void(t.service("vibrator"), "buzz"); },
         "Java method com.korvex.standin.RecordingVibrator.buzz()V not found (java.lang.NoSuchMethodError: buzz)",
         "java.lang.NoSuchMethodError", "buzz"},
        {"an exception with a message",
         [](JniJavaBridgeTest& t) { t.bridge.call_void(t.service("thrower"), "vibrate", std::int64_t{5}); },
         "Java exception java.lang.IllegalStateException in com.korvex.standin.Thrower.vibrate(J)V: no vibrator for 5 ms",
         "java.lang.IllegalStateException", "no vibrator for 5 ms"},
        {"an exception whose message holds a NUL, which would end the text of what()",
         [](JniJavaBridgeTest& t) {
             t.bridge.call_object(t.service("thrower"), "fail", Text::from_utf8(std::string_view("before\0after", 12)));
         },
         "Java exception java.lang.IllegalStateException in com.korvex.standin.Thrower.fail(Ljava/lang/String;)"
         "Ljava/lang/Object;: before\\x00after",
         "java.lang.IllegalStateException", std::string("before\0after", 12)},
        {"an exception without one", [](JniJavaBridgeTest& t) { t.bridge.call_void(t.service("thrower"), "cancel"); },
         "Java exception java.lang.UnsupportedOperationException in com.korvex.standin.Thrower.cancel()V",
         "java.lang.UnsupportedOperationException", ""},
        {"a method handle of another object",
         [](JniJavaBridgeTest& t) {
             const JavaRef vibrator = t.service("vibrator");
             const JavaMethod& vibrate = t.bridge.method(vibrator, "vibrate", "(J)V");
             t.bridge.call_void(t.service("thrower"), vibrate, std::int64_t{1});
         },
         "Java method vibrate(J)V was not looked up on this object", "", ""},
        {"a method handle called with other arguments",
         [](JniJavaBridgeTest& t) {
             const JavaRef vibrator = t.service("vibrator");
             t.bridge.call_void(vibrator, t.bridge.method(vibrator, "cancel", "()V"), std::int64_t{1});
         },
         "Java method cancel()V called with the arguments of (J)V", "", ""},
        {"a static field read as an object that is none",
         [](JniJavaBridgeTest& t) {
             t.bridge.static_object_field(t.bridge.find_class("com/korvex/standin/RecordingVibrator"), "count", "J");
         },
         "Java static field count of type J is not an object field", "", ""},
        {"a text call of another signature",
         [](JniJavaBridgeTest& t) {
             const JavaRef vibrator = t.service("vibrator");
             t.bridge.call_object(vibrator, "vibrate", Text(u"5"), "(J)V");
         },
         "Java method vibrate(J)V does not take one String and return an object", "", ""},
        {"a call on null", [](JniJavaBridgeTest& t) { t.bridge.call_void(t.service("nothing"), "cancel"); },
         "Java call of cancel()V on a null object", "java.lang.NullPointerException", ""},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call(*this);
            ADD_FAILURE() << "no failure";
        } catch (const JavaError& e) {
            EXPECT_EQ(e.what(), c.what);
            EXPECT_EQ(e.java_class(), c.java_class);
            EXPECT_EQ(e.java_message(), c.java_message);
        }
    }
    // The bridge goes on working after each failure: nothing is left pending on the thread.
    bridge.call_void(service("vibrator"), "vibrate", std::int64_t{2});
    EXPECT_EQ(take_vibrator_calls(), (std::vector<std::string>{"vibrate(2)"}));
}

/// Touches every page of `bytes` of this thread's stack, a frame at a time.
[[gnu::noinline]] int use_stack(std::size_t bytes) {
    constexpr std::size_t kFrame = 64 * 1024;
    auto* frame = static_cast<volatile char*>(alloca(kFrame));
    for (std::size_t i = 0; i < kFrame; i += 4096) frame[i] = static_cast<char>(i);
    return frame[4096] + (bytes > kFrame ? use_stack(bytes - kFrame) : 0);
}

// The VM sees the first thread's stack as a Java thread's (1 MB) unless told otherwise, and its guard
// pages there would end the process at the first deeper call of the host's own code.
TEST(JavaVmLibrary, TheFirstThreadKeepsItsWholeStackOnceTheVmRuns) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_STACK, &limit), 0);
    const std::size_t usable = limit.rlim_cur == RLIM_INFINITY ? std::size_t{8} << 20 : limit.rlim_cur;
    if (usable < (std::size_t{4} << 20)) GTEST_SKIP() << "the stack is limited to " << usable << " bytes";
    ASSERT_NE(stand_in_env(), nullptr);
    EXPECT_GE(use_stack(usable / 2), 0);
}

TEST(JavaVmLibrary, LibjvmComesFromTheSettingThenJavaHomeThenTheBuild) {
    const char* saved = std::getenv("JAVA_HOME");
    const std::string restore = saved ? saved : "";
    ::setenv("JAVA_HOME", "/opt/jdk", 1);
    EXPECT_EQ(jvm_library_path({.library = "/here/libjvm.so", .class_path = {}}), "/here/libjvm.so");
    EXPECT_EQ(jvm_library_path({}), "/opt/jdk/lib/server/libjvm.so");
    ::unsetenv("JAVA_HOME");
    EXPECT_EQ(jvm_library_path({}), KORVEX_JVM_LIBRARY);
    if (saved) ::setenv("JAVA_HOME", restore.c_str(), 1);
}

TEST(JavaVmLibrary, ALibjvmThatCannotBeLoadedIsAJavaError) {
    if (reached_java_vm()) GTEST_SKIP() << "a VM already runs in this process";
    JniJavaBridge bridge({.library = "/nonexistent/libjvm.so", .class_path = {}});
    try {
        bridge.find_class("java/lang/Object");
        ADD_FAILURE() << "no failure";
    } catch (const JavaError& e) {
        EXPECT_NE(std::string(e.what()).find("the Java bridge needs /nonexistent/libjvm.so, which cannot be loaded"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(reached_java_vm(), nullptr);
}

}  // namespace
}  // namespace korvex
