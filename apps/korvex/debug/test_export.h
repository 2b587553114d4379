#pragma once
// "Save as test": the scene file again, with the inputs given in the debugger added to its input
// script, its run length set to the current frame and expectations on the values chosen (by
// default every machine's state and plain variables), as they are now. `korvex test` passes on
// it while the behaviour stays as it is.

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "recorded_input.h"

namespace korvex {
class World;
}

namespace korvex::cli {

struct TestExport {
    /// The scene's file and text.
    std::string scene_path;
    std::string scene_text;
    /// A plain file name ("wand_cast.json"), written in the scene's folder.
    std::string file;
    /// Null: every machine's state and plain variables. Else an array of {"object", "machine",
    /// "variable"} or {"object", "machine", "state": true}.
    nlohmann::json expect;
};

struct ExportError {
    int status;
    std::string message;
};

/// Writes the test beside the scene, never over an existing file; {"file", "frames",
/// "expectations"} or the error (400 for a bad request, 409 for what cannot be written).
std::variant<nlohmann::json, ExportError> write_test_export(const TestExport& request, World& world,
                                                            const std::vector<RecordedInput>& inputs);

}  // namespace korvex::cli
