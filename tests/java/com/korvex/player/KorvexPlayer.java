package com.korvex.player;

import android.app.Activity;

/** Stand-in for the player class: holds the current activity in a static field, as on a device. */
public final class KorvexPlayer {
    public static Activity currentActivity = new Activity();

    private KorvexPlayer() {}
}
