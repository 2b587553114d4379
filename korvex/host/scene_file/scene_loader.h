#pragma once
// Loads scene files (JSON, versioned; see docs/scene-format.md) into a world: settings, materials,
// objects with transforms, components and children, state machines, and the input script.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "korvex/host/core/diagnostic.h"
#include "korvex/host/scene_file/scene_test.h"

namespace korvex {

class World;

/// A file's error list holds at most 999 errors; when there were more, a last line that starts
/// with this text says that it stopped there.
inline constexpr std::string_view kTooManyErrors = "too many errors";

struct LoadOptions {
    /// Run the creation and enabled hooks once everything is built (off for validation). When off,
    /// the scene is left loading: the caller awakens it later with scene().finish_loading(). A scene
    /// that was already loading before the call is left loading either way.
    bool awaken = true;
};

struct LoadResult {
    /// Every error found; empty when the scene was built.
    Diagnostics errors;
    /// What loads but is likely a mistake (a field left unset that is rarely meant to be).
    Diagnostics warnings;
    /// The scene's expectations and test settings ("expect" and "test"), checked against its objects.
    SceneTest test;
    bool ok() const { return errors.empty(); }
};

/// Reads and builds `file` into `world`. On any error nothing is built and every error is reported.
/// A missing or unreadable file is one error naming the file. A regular file's text is not kept
/// while the scene is built: it is read again when messages or expectations need its lines. Object names in the file resolve to
/// objects of the same file; input-script frames count from the world's frame at the call.
LoadResult load_scene_file(const std::filesystem::path& file, World& world, LoadOptions options = {});
/// Same, from text; `file_label` names the source in messages.
LoadResult load_scene_text(std::string_view json, std::string_view file_label, World& world, LoadOptions options = {});
/// The whole text of a scene file, or nothing with one error in `errors` when it is missing, a
/// folder, unreadable, or larger than `limit`, the memory a scene may take (a regular file is
/// refused by its size; a device or pipe is read that far and one byte more). For tools that load
/// a file and then work on its text.
std::optional<std::string> read_scene_file(const std::filesystem::path& file, Diagnostics& errors,
                                           std::uint64_t limit = std::uint64_t{4} << 30);
struct ValidateOptions {
    /// Leave the scratch world that the check builds standing instead of destroying it, for a
    /// process that ends right after: freeing a large scene object by object is about a tenth of
    /// its check. The world stays reachable (so that leak checkers do not count it) until the
    /// process ends; nothing of it runs.
    bool keep_scratch_world = false;
};

/// Checks a file without running anything: every error, not only the first. With `warnings`, also
/// collects there what loads but is likely a mistake.
Diagnostics validate_scene_file(const std::filesystem::path& file, const class Registry& registry,
                                Diagnostics* warnings = nullptr, ValidateOptions options = {});
/// Same, from text; `file_label` names the source in messages.
Diagnostics validate_scene_text(std::string_view json, std::string_view file_label, const class Registry& registry,
                                Diagnostics* warnings = nullptr);

}  // namespace korvex
