// The device example: a vibration with a pattern and a cancel, the day and week under a pinned clock
// and locale, the memory figure, a filtered name field and a rolling log fed by the application's
// pause, focus and quit. Run on desktop and on Android against the stand-in Java classes, each to
// its golden dump, with the memory figure pinned so that the dump is the same on every machine.

#include <sstream>
#include <string>

#include "cli_support.h"

namespace {

// The stand-in vibrator's lines on standard error, without whatever else the VM may print there.
std::string vibrator_lines(const std::string& err) {
    std::istringstream in(err);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("stand-in vibrator: ", 0) == 0) kept += line + "\n";
    return kept;
}

// 100 MiB exactly: RAMUsage reports 100.
const std::string kMemory = "--memory 104857600";

class DeviceExample : public korvex::test::CliTest {};

TEST_F(DeviceExample, OnDesktopTheVibrationTakesTheNotAndroidBranch) {
    const ExampleRun example = run_example_to_golden("device", 120, kMemory + " --platform desktop", "device_desktop");
    const std::string& dump = example.dump;
    EXPECT_NE(dump.find(R"("name": "desktop")"), std::string::npos);
    EXPECT_NE(dump.find(R"("mebibytes": 100.0)"), std::string::npos) << dump;
    // The quit of frame 60 ends the run after that frame; the log has lost its oldest lines by then.
    EXPECT_NE(
        dump.find(R"("guiText": "Log: paused or resumed\nLog: paused or resumed\nLog: focus changed\nLog: quitting\n")"),
        std::string::npos)
        << dump;
    EXPECT_NE(example.trace.find(R"("event":"NOT ANDROID")"), std::string::npos);
    // Off Android nothing reaches Java: no VM is started.
    EXPECT_EQ(example.result.err.find("stand-in vibrator"), std::string::npos) << example.result.err;
}

TEST_F(DeviceExample, OnAndroidTheStandInVibratorGetsThePatternAndTheCancels) {
    const ExampleRun example = run_example_to_golden(
        "device", 120, kMemory + " --platform android --java-classpath " KORVEX_JAVA_CLASSES, "device_android");
    EXPECT_NE(example.dump.find(R"("name": "android")"), std::string::npos);
    EXPECT_EQ(example.trace.find(R"("event":"NOT ANDROID")"), std::string::npos);
    // The pattern, the cancel after half a second, then one cancel for each of the pause and the resume.
    // A cancelling entry goes on to play its own pattern, which the example leaves empty.
    EXPECT_EQ(vibrator_lines(example.result.err),
              "stand-in vibrator: vibrate([0, 200, 100, 200], -1)\n"
              "stand-in vibrator: cancel\nstand-in vibrator: vibrate([], -1)\n"
              "stand-in vibrator: cancel\nstand-in vibrator: vibrate([], -1)\n"
              "stand-in vibrator: cancel\nstand-in vibrator: vibrate([], -1)\n")
        << example.result.err;
}

TEST_F(DeviceExample, PassesItsExpectationsOnBothPlatforms) {
    const std::string scene = "'" + std::string(KORVEX_SOURCE_DIR) + "/examples/device.json'";
    for (const std::string platform : {"desktop", "android"}) {
        SCOPED_TRACE(platform);
        const auto r = run("test " + scene + " --platform " + platform + " --java-classpath " KORVEX_JAVA_CLASSES);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
}

TEST_F(DeviceExample, TheMemoryPinIsCheckedAndShownInTheDump) {
    const std::string scene = "'" + std::string(KORVEX_SOURCE_DIR) + "/examples/device.json'";
    const auto pinned = run("run " + scene + " --frames 10 --memory 0 --dump -");
    EXPECT_EQ(pinned.status, 0) << pinned.err;
    EXPECT_NE(pinned.out.find(R"("measure": "fixed")"), std::string::npos) << pinned.out;
    for (const std::string bad : {"-1", "12MB", "", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        const auto r = run("run " + scene + " --frames 1 --memory '" + bad + "'");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--memory must be a count of bytes, 0 or more, got \"" + bad + "\""), std::string::npos)
            << r.err;
    }
}

}  // namespace
