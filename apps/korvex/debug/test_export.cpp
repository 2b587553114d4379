#include "test_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "recorded_input.h"
#include "korvex/host/inspect/value_json.h"
#include "korvex/host/runtime/state.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/world.h"

namespace korvex::cli {

namespace {

using Json = nlohmann::ordered_json;

bool plain_file_name(const std::string& name) {
    if (name.size() < 6 || name.size() > 200 || name.front() == '.' || !name.ends_with(".json")) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

/// Whether an expectation can say what the variable holds: a value that scene files write as a
/// constant of its kind (references name objects and assets, which the page does not pick).
bool plain_variable(const Variable& v) {
    if (v.is_array()) return false;
    switch (v.kind()) {
        case Kind::Text:
        case Kind::Int:
        case Kind::Float:
        case Kind::Bool:
        case Kind::Vector:
        case Kind::Color:
        case Kind::Enum: return true;
        default: return false;
    }
}

Json state_expectation(const std::string& path, const StateMachine& m) {
    return Json{{"object", path}, {"machine", m.name()}, {"state", m.active_state()->name()}};
}

Json variable_expectation(const std::string& path, const StateMachine& m, const Variable& v) {
    return Json{{"object", path}, {"machine", m.name()}, {"variable", v.name()}, {"equals", variable_json(v)}};
}

/// The expectations the request asks for, or its error.
std::variant<Json, ExportError> expectations(const nlohmann::json& chosen, World& world) {
    Json out = Json::array();
    if (chosen.is_null()) {
        for (StateMachine* m : world.machines()) {
            const std::string path = object_path(m->game_object());
            if (m->active_state()) out.push_back(state_expectation(path, *m));
            for (const Variable& v : m->variables())
                if (plain_variable(v)) out.push_back(variable_expectation(path, *m, v));
        }
        return out;
    }
    if (!chosen.is_array()) return ExportError{400, "\"expect\" is an array of the values to expect"};
    for (const auto& c : chosen) {
        const auto text = [&](const char* key) {
            const auto it = c.find(key);
            return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        if (!c.is_object() || text("object").empty())
            return ExportError{400,
                               "each chosen value is {\"object\", \"machine\", \"variable\"} or {\"object\", \"machine\", "
                               "\"state\": true}"};
        StateMachine* m = find_machine(world, text("object"), text("machine"));
        if (!m) return ExportError{400, "no single machine on \"" + text("object") + "\""};
        const std::string path = object_path(m->game_object());
        if (c.contains("state")) {
            if (!m->active_state()) return ExportError{409, "\"" + path + "\"." + m->name() + " is in no state now"};
            out.push_back(state_expectation(path, *m));
            continue;
        }
        const Variable* v = m->find_variable(text("variable"));
        if (!v) return ExportError{400, "\"" + path + "\"." + m->name() + " has no variable \"" + text("variable") + "\""};
        if (!plain_variable(*v))
            return ExportError{409,
                               "\"" + v->name() + "\" holds a reference or an array, which an expectation here cannot name"};
        out.push_back(variable_expectation(path, *m, *v));
    }
    return out;
}

}  // namespace

std::variant<nlohmann::json, ExportError> write_test_export(const TestExport& request, World& world,
                                                            const std::vector<RecordedInput>& inputs) {
    if (!plain_file_name(request.file))
        return ExportError{400,
                           "the test's file is a plain name ending in .json (letters, digits, '.', '_', '-'), "
                           "written beside the scene"};
    const std::uint64_t frames = world.frame();
    Json scene;
    try {
        scene = Json::parse(request.scene_text);
    } catch (const nlohmann::json::exception& e) {
        return ExportError{409, std::string("the scene's text is not plain JSON: ") + e.what()};
    }
    if (!scene.is_object()) return ExportError{409, "the scene's text is not a JSON object"};
    auto expect = expectations(request.expect, world);
    if (auto* e = std::get_if<ExportError>(&expect)) return *e;

    Json& input = scene["input"];
    if (!input.is_array()) input = Json::array();
    for (const RecordedInput& in : inputs)
        if (in.frame < frames) input.push_back(Json::parse(in.script_entry().dump()));
    Json& test = scene["test"];
    if (!test.is_object()) test = Json::object();
    test.erase("seconds");
    test["frames"] = frames;
    scene["expect"] = std::get<Json>(expect);

    namespace fs = std::filesystem;
    const fs::path scene_path(request.scene_path == "-" ? "./-" : request.scene_path);
    const fs::path folder = scene_path.has_parent_path() ? scene_path.parent_path() : fs::path(".");
    const fs::path target = folder / request.file;
    const std::string text = scene.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    // O_EXCL: a test is never written over a file that is there, nor through a link planted there.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return ExportError{409, "cannot write the test to " + target.string() + ": " + std::strerror(errno)};
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(target.c_str());
        return ExportError{409, "the test was not written in full to " + target.string()};
    }
    return nlohmann::json{{"file", target.string()}, {"frames", frames}, {"expectations", std::get<Json>(expect).size()}};
}

}  // namespace korvex::cli
