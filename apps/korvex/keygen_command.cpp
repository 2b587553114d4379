// korvex keygen: runs the settings manager's validation and key generation on a scene file and
// writes the generated keys back into the file, leaving every other byte as it was.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "commands.h"
#include "korvex/host/core/terminal_sink.h"
#include "korvex/host/scene_file/json_source_edit.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"
#include "korvex/protected_storage/key_wipe.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"
#include "manager_lookup.h"

namespace korvex::cli {

namespace {
using json = nlohmann::json;

struct KeygenOptions {
    std::string file;
    std::string object = std::string(PlayerPref_Encryption_Component::kManagerObjectName);
};

int fail(const std::string& message) {
    std::fprintf(stderr, "korvex keygen: %s\n", message.c_str());
    return kExitBadInput;
}

json to_json(const Text& t) { return t.is_none() ? json(nullptr) : json(t.to_utf8()); }
json to_json(const std::vector<Text>& list) {
    json out = json::array();
    for (const Text& t : list) out.push_back(to_json(t));
    return out;
}

/// The persisted fields that validation and key generation write, as the file would hold them.
json persisted_fields(const PlayerPref_Encryption_Component& m) {
    return json{{"encryptionSelect", m.encryptionSelect}, {"charInt", m.charInt},
                {"encryptionLoopSelect", m.encryptionLoopSelect}, {"caesarKeyint", m.caesarKeyint},
                {"primaryKey", to_json(m.primaryKey)}, {"saltKey", to_json(m.saltKey)},
                {"vectorKey", to_json(m.vectorKey)}, {"secondaryKey", to_json(m.secondaryKey)},
                {"LoopKey", to_json(m.LoopKey)}};
}

/// Writes through a temporary file in the same folder and renames it over the original, so that a
/// failure never leaves half a scene file.
void write_atomically(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path temporary = file;
    temporary += ".keygen-tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) throw std::runtime_error("cannot write \"" + temporary.string() + "\"");
    }
    std::error_code ec;
    std::filesystem::permissions(temporary, std::filesystem::status(file).permissions(), ec);
    std::filesystem::rename(temporary, file);
}

int keygen(const KeygenOptions& o, const Registry& registry) {
    World world(registry);
    world.log().add_sink(std::make_shared<TerminalSink>(stderr));
    const LoadResult loaded = load_scene_file(o.file, world);
    if (!loaded.ok()) {
        for (const Diagnostic& d : loaded.errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }
    std::ifstream in(o.file, std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    JsonSourceEdit edit(source.str());

    const auto manager = locate_manager(edit.document(), world, o.object);
    if (!manager)
        return fail("no object named \"" + o.object + "\" with a " +
                    std::string(PlayerPref_Encryption_Component::kClassName) + " in " + o.file);
    PlayerPref_Encryption_Component& m = *manager->component;

    const json before = persisted_fields(m);
    const std::size_t errors_before = world.log().count(LogLevel::Error);
    m.GenerateKey();
    const bool valid = world.log().count(LogLevel::Error) == errors_before;
    m.GenerateKey_action();
    json after = persisted_fields(m);

    const json::json_pointer fields = manager->pointer / "fields";
    const json* authored = edit.document().contains(fields) ? &edit.document()[fields] : nullptr;
    nlohmann::ordered_json changed = nlohmann::ordered_json::object();
    // In declaration order, so that added members read like the component's field list.
    for (const char* name : {"charInt", "encryptionLoopSelect", "primaryKey", "encryptionSelect", "caesarKeyint",
                             "saltKey", "vectorKey", "secondaryKey", "LoopKey"}) {
        const json& value = after[name];
        const bool in_file = authored && authored->is_object() && authored->contains(name);
        if (in_file ? (*authored)[name] != value : before[name] != value) changed[name] = value;
    }
    if (!authored) edit.set(fields, changed);
    else
        for (auto& [name, value] : changed.items()) edit.set(fields / name, value);
    std::string text = edit.result();
    write_atomically(o.file, text);
    wipe(text);

    std::fprintf(stderr, "korvex keygen: wrote %zu fields of %s on \"%s\" to %s\n", changed.size(),
                 std::string(PlayerPref_Encryption_Component::kClassName).c_str(), o.object.c_str(), o.file.c_str());
    if (!valid) std::fprintf(stderr, "korvex keygen: validation failed (see the error lines above); the keys were written all the same\n");
    return valid ? kExitClean : kExitBadInput;
}

}  // namespace

void add_keygen_command(CLI::App& app, const Registry& registry, int& status) {
    auto o = std::make_shared<KeygenOptions>();
    auto* cmd = app.add_subcommand(
        "keygen", "Validate the settings manager in a scene file, generate its keys and write them into the file.");
    cmd->add_option("FILE", o->file, "Scene file (JSON); rewritten in place, only the generated fields change")
        ->required();
    cmd->add_option("--object", o->object, "Name of the manager's object (default KorvexPlayerPrefsManager)");
    cmd->callback([o, &registry, &status] {
        try {
            status = keygen(*o, registry);
        } catch (const std::exception& e) {
            status = fail(e.what());
        }
    });
}

}  // namespace korvex::cli
