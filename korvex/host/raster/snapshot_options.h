#pragma once
// What a snapshot is drawn at: the picture's size and the screen that the scene lays itself out
// on (cameras' viewports and the interface are in screen pixels; the picture scales them).

namespace korvex {

struct SnapshotOptions {
    /// The picture, in pixels.
    int width = 320;
    int height = 180;
    /// The world's screen, in pixels (WorldSettings::screen_width and screen_height).
    int screen_width = 1920;
    int screen_height = 1080;
};

}  // namespace korvex
