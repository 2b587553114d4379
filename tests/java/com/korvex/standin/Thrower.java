package com.korvex.standin;

/** Fails every call, to show how the bridge reports a Java exception. */
public final class Thrower {
    public void vibrate(long milliseconds) {
        throw new IllegalStateException("no vibrator for " + milliseconds + " ms");
    }

    public void cancel() {
        throw new UnsupportedOperationException();
    }

    /** Fails with the text given as its message. */
    public Object fail(String message) {
        throw new IllegalStateException(message);
    }
}
