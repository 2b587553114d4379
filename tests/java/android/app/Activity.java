package android.app;

import com.korvex.standin.RecordingVibrator;
import com.korvex.standin.Thrower;

/**
 * Stand-in for an activity. Its system services: "vibrator", which records every call made to it,
 * and "thrower", whose every call fails; any other name gives null.
 */
public class Activity {
    private final RecordingVibrator vibrator = new RecordingVibrator();
    private final Thrower thrower = new Thrower();

    public Object getSystemService(String name) {
        if ("vibrator".equals(name)) return vibrator;
        if ("thrower".equals(name)) return thrower;
        return null;
    }
}
