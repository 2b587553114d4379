// How test programs that may run a Java VM end in address sanitizer builds. LeakSanitizer's
// exit-time check faults on the VM's threads, so a test process that started a VM ends right after
// its tests with their result, without that check; every other process keeps the full leak check.
// Nothing happens in other builds.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "korvex/host/backends/jni/java_vm_state.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVEX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEX_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(KORVEX_ADDRESS_SANITIZER)
namespace {

class EndWithoutLeakCheckAfterJavaVm : public testing::EmptyTestEventListener {
    void OnTestProgramEnd(const testing::UnitTest& unit) override {
        if (!korvex::java_vm_reached()) return;
        std::fflush(nullptr);
        std::_Exit(unit.Passed() ? 0 : 1);
    }
};

const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new EndWithoutLeakCheckAfterJavaVm);
    return true;
}();

}  // namespace
#endif
