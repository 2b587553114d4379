#pragma once
// Pictures for a report page: the scene drawn through its camera as a small PNG, kept as Base64
// so that the page can hold it as a data URI.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex {
class RunRecorder;
class World;
}  // namespace korvex

namespace korvex::cli {

/// A picture of the world through a camera: the camera's path, and the PNG as Base64 or the
/// message of a failure to draw.
struct CameraPicture {
    std::string camera;
    std::string png_base64;
    std::string error;
};
/// The world through its main camera (else the first live one) at `width` x `height`; nothing when
/// the scene has no live camera.
std::optional<CameraPicture> camera_picture(World& world, int width, int height);

/// Draws the world through its main camera (else the first live one) at `width` x `height` and
/// adds the picture to the recorder as taken after `frame` frames; a failure to draw is added as
/// its message. Nothing when the scene has no live camera.
void take_report_snapshot(World& world, RunRecorder& recorder, std::uint64_t frame, int width, int height);

/// The frames of a --snapshots list ("60,120", "end" for the last frame, "none"), sorted and
/// without repeats; the message for a bad list. `end` is set for "end".
std::optional<std::string> parse_snapshot_frames(const std::string& text, std::vector<std::uint64_t>& frames, bool& end);

/// The pictures' size from "WIDTHxHEIGHT", each 1..4096; the message for a bad one.
std::optional<std::string> parse_snapshot_size(const std::string& text, int& width, int& height);

}  // namespace korvex::cli
