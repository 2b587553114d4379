// AndroidVibrateAdvance's calls into Java against raw JNI on the same stand-in vibrator object
// (tests/java/) in a real JVM started by this program:
// - AndroidVibrateAdvance::Vibrate(world, 500): the world's Java bridge calling "vibrate" (J)V by
//   name on the class-wide vibrator reference, against CallVoidMethod with a method ID looked up
//   once, with and without the exception check that a correct caller makes after it;
// - the action's whole entry (the state entered again: the sleep time-out, HasVibrator, Vibrate)
//   against the same raw call, to show what the runtime's state change adds.
// The stand-in counts calls without recording them here. Heap allocations per call are counted
// (support/counting_allocator.h) and must be 0 for Vibrate. Each pair runs in one process,
// repetitions interleaved; the program prints the ratios of the medians at the end.

#include <benchmark/benchmark.h>
#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "korvex/device/android_vibrate_advance.h"
#include "korvex/device/register_device.h"
#include "korvex/host/backends/jni/java_vm_library.h"
#include "korvex/host/backends/jni/jni_java_bridge.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"
#include "support/counting_allocator.h"
#include "support/median_ratio_reporter.h"

namespace korvex {
namespace {

const JavaVmSettings kJava{.library = KORVEX_JVM_LIBRARY, .class_path = KORVEX_JAVA_CLASSES};

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_host(reg);
        register_device(reg);
        return reg;
    }();
    return r;
}

/// An Android world whose machine on "Phone" vibrates 500 ms on entering "Run"; "AGAIN" and "BACK"
/// leave and enter it again.
struct Phone {
    std::unique_ptr<World> world = std::make_unique<World>(registry(), WorldSettings{.platform = Platform::Android});
    StateMachine* machine = nullptr;
    AndroidVibrateAdvance* action = nullptr;
    Phone() {
        world->services().set(make_jni_java_bridge(kJava));
        machine = &world->scene().create("Phone").add_component<StateMachine>();
        State& run = machine->add_state("Run");
        State& idle = machine->add_state("Idle");
        machine->add_transition(run, "AGAIN", idle);
        machine->add_transition(idle, "BACK", run);
        action = &machine->add_action<AndroidVibrateAdvance>(run);
        action->milliseconds = IntParam(500);
        world->step();  // the first entry makes the class-wide references
    }
};

Phone& phone() {
    static Phone p;
    return p;
}

/// The same vibrator object through raw JNI: currentActivity.getSystemService("vibrator").
struct RawVibrator {
    JNIEnv* env = nullptr;
    jobject vibrator = nullptr;
    jmethodID vibrate = nullptr;
    RawVibrator() {
        env = jni_env_of(process_java_vm(kJava));
        jclass player = env->FindClass("com/korvex/player/KorvexPlayer");
        jobject activity =
            env->GetStaticObjectField(player, env->GetStaticFieldID(player, "currentActivity", "Landroid/app/Activity;"));
        jclass activity_class = env->GetObjectClass(activity);
        jmethodID service = env->GetMethodID(activity_class, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;");
        jstring name = env->NewStringUTF("vibrator");
        vibrator = env->NewGlobalRef(env->CallObjectMethod(activity, service, name));
        jclass vibrator_class = env->GetObjectClass(vibrator);
        vibrate = env->GetMethodID(vibrator_class, "vibrate", "(J)V");
        // Count calls only, so that a long run does not fill the heap with records.
        jclass recording = env->FindClass("com/korvex/standin/RecordingVibrator");
        env->SetStaticBooleanField(recording, env->GetStaticFieldID(recording, "recording", "Z"), JNI_FALSE);
        env->CallStaticObjectMethod(recording, env->GetStaticMethodID(recording, "takeCalls", "()[Ljava/lang/String;"));
    }
};

RawVibrator& raw() {
    static RawVibrator r;
    return r;
}

void report_allocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before) /
                                                           static_cast<double>(state.iterations()));
}

void Vibrate_Action(benchmark::State& state) {
    World& world = *phone().world;
    const std::uint64_t before = bench::allocation_count();
    for (auto _ : state) AndroidVibrateAdvance::Vibrate(world, 500);
    report_allocations(state, before);
}

void Vibrate_RawCallVoidMethod(benchmark::State& state) {
    RawVibrator& r = raw();
    for (auto _ : state) r.env->CallVoidMethod(r.vibrator, r.vibrate, jlong{500});
}

void Vibrate_RawCallVoidMethodChecked(benchmark::State& state) {
    RawVibrator& r = raw();
    for (auto _ : state) {
        r.env->CallVoidMethod(r.vibrator, r.vibrate, jlong{500});
        if (r.env->ExceptionCheck()) state.SkipWithError("a Java exception");
    }
}

void Entry_Action(benchmark::State& state) {
    Phone& p = phone();
    for (auto _ : state) {
        p.machine->send_event("AGAIN");
        p.machine->send_event("BACK");
    }
}

}  // namespace
}  // namespace korvex

int main(int argc, char** argv) {
    using namespace korvex;
    raw();
    phone();
    for (auto [name, fn] : {std::pair{"vibrate/AndroidVibrateAdvance::Vibrate", &Vibrate_Action},
                            std::pair{"vibrate/raw_CallVoidMethod", &Vibrate_RawCallVoidMethod},
                            std::pair{"vibrate/raw_CallVoidMethod_checked", &Vibrate_RawCallVoidMethodChecked},
                            std::pair{"entry/AndroidVibrateAdvance_enter", &Entry_Action}})
        benchmark::RegisterBenchmark(name, fn)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    bench::MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    using Unit = bench::MedianRatioReporter::Unit;
    reporter.print_ratio("AndroidVibrateAdvance::Vibrate(500) / raw CallVoidMethod",
                         "vibrate/AndroidVibrateAdvance::Vibrate", "vibrate/raw_CallVoidMethod", Unit::Microseconds);
    reporter.print_ratio("AndroidVibrateAdvance::Vibrate(500) / raw CallVoidMethod + ExceptionCheck",
                         "vibrate/AndroidVibrateAdvance::Vibrate", "vibrate/raw_CallVoidMethod_checked", Unit::Microseconds);
    reporter.print_ratio("AndroidVibrateAdvance entry (state left and entered) / raw CallVoidMethod",
                         "entry/AndroidVibrateAdvance_enter", "vibrate/raw_CallVoidMethod", Unit::Microseconds);
    benchmark::Shutdown();
    return 0;
}
