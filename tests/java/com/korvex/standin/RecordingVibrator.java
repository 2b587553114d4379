package com.korvex.standin;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Stand-in for the vibrator service. Records every call as text ("cancel", "vibrate(500)",
 * "vibrate([0, 100, 50], -1)") in one list for the process, which takeCalls() hands over and clears.
 * Each recorded call is also written to standard error ("stand-in vibrator: cancel"), so that a
 * runner's log shows what a scene asked of the device. With recording off (benchmarks) only the
 * count of calls and the last duration are kept, and nothing is written.
 */
public final class RecordingVibrator {
    private static final List<String> calls = new ArrayList<>();
    public static boolean recording = true;
    public static long count;
    public static long lastMilliseconds;

    public void cancel() {
        record("cancel");
    }

    public void vibrate(long milliseconds) {
        lastMilliseconds = milliseconds;
        if (recording) record("vibrate(" + milliseconds + ")");
        else ++count;
    }

    public void vibrate(long[] pattern, int repeat) {
        record("vibrate(" + Arrays.toString(pattern) + ", " + repeat + ")");
    }

    private static synchronized void record(String call) {
        ++count;
        if (recording) {
            calls.add(call);
            System.err.println("stand-in vibrator: " + call);
        }
    }

    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }
}
