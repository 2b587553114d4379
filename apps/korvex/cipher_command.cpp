// korvex encrypt|decrypt --scene FILE: turns text on standard input into cipher text (or back) on
// standard output with the settings manager of a scene, exactly as the string actions' manager path
// does in a running game. Keys stay in the scene file; nothing secret goes on the command line.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "korvex/host/core/terminal_sink.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace korvex::cli {

namespace {
using json = nlohmann::json;

struct CipherOptions {
    std::string scene;
    bool keep_newline = false;
};

constexpr const char* kRunnerObject = "korvex-cli-cipher";

void strip_machines(json& objects) {
    if (!objects.is_array()) return;
    for (json& o : objects) {
        if (!o.is_object()) continue;
        o.erase("machines");
        if (o.contains("children")) strip_machines(o["children"]);
    }
}

/// The scene with its own machines taken out (they must not run) and one machine added that runs
/// the string action once on the manager path.
std::string cipher_scene(json document, bool encrypt) {
    if (document.contains("objects")) strip_machines(document["objects"]);
    else document["objects"] = json::array();
    document.erase("input");
    document["objects"].push_back(json{
        {"name", kRunnerObject},
        {"machines",
         json::array({json{{"name", "Cipher"},
                           {"start", "Run"},
                           {"variables", json::array({json{{"name", "in"}, {"type", "text"}, {"value", ""}},
                                                      json{{"name", "out"}, {"type", "text"}, {"value", nullptr}}})},
                           {"states", json::array({json{
                                          {"name", "Run"},
                                          {"actions", json::array({json{
                                                          {"class", encrypt ? "BuildEncryptedString" : "BuildDecryptionString"},
                                                          {"params", json{{"pmManager", true},
                                                                          {"stringTxt", json{{"var", "in"}}},
                                                                          {"storeResult", json{{"var", "out"}}}}}}})}}})}}})}});
    return document.dump();
}

int fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "korvex %s: %s\n", command, message.c_str());
    return kExitBadInput;
}

int run_cipher(const CipherOptions& o, const Registry& registry, bool encrypt) {
    const char* command = encrypt ? "encrypt" : "decrypt";
    std::ifstream file(o.scene, std::ios::binary);
    if (!file) return fail(command, "cannot read the scene file \"" + o.scene + "\"");
    std::stringstream source;
    source << file.rdbuf();

    World world(registry);
    world.log().add_sink(std::make_shared<TerminalSink>(stderr));
    // The scene is checked as the author wrote it, so that messages point into the file.
    const Diagnostics problems = validate_scene_text(source.str(), o.scene, registry);
    if (!problems.empty()) {
        for (const Diagnostic& d : problems) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }
    const LoadResult loaded =
        load_scene_text(cipher_scene(json::parse(source.str()), encrypt), o.scene, world);
    if (!loaded.ok()) {
        for (const Diagnostic& d : loaded.errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }

    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    // A line typed or echoed into the command ends in a newline that is not part of the text.
    if (!o.keep_newline && !input.empty() && input.back() == '\n') {
        input.pop_back();
        if (!input.empty() && input.back() == '\r') input.pop_back();
    }

    GameObject* runner = world.scene().find(kRunnerObject);
    auto* machine = runner ? runner->get_component<StateMachine>() : nullptr;
    if (!machine) return fail(command, "internal error: the cipher machine was not built");
    machine->find_variable("in")->get<Text>() = Text::from_utf8(input);
    world.step();

    if (world.log().count(LogLevel::Exception) > 0) return kExitUnhandled;
    const Text& out = machine->find_variable("out")->get<Text>();
    if (out.is_none()) return fail(command, "no text was produced (see the lines above)");
    if (!encrypt && out.empty() && !input.empty())
        return fail(command, "the cipher text did not decrypt: wrong keys or vector, or damaged cipher text");
    const std::string text = out.to_utf8();
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!o.keep_newline) std::fputc('\n', stdout);
    return kExitClean;
}

void add_one(CLI::App& app, const Registry& registry, int& status, bool encrypt) {
    auto o = std::make_shared<CipherOptions>();
    auto* cmd = app.add_subcommand(encrypt ? "encrypt" : "decrypt",
                                   encrypt ? "Encrypt standard input with the settings manager of a scene."
                                           : "Decrypt standard input with the settings manager of a scene.");
    cmd->add_option("--scene", o->scene, "Scene file holding the settings manager on KorvexPlayerPrefsManager")
        ->required();
    cmd->add_flag("--raw", o->keep_newline,
                  "Take standard input exactly as it is and write no newline after the result");
    cmd->callback([o, &registry, &status, encrypt] {
        try {
            status = run_cipher(*o, registry, encrypt);
        } catch (const std::exception& e) {
            status = fail(encrypt ? "encrypt" : "decrypt", e.what());
        }
    });
}
}  // namespace

void add_cipher_commands(CLI::App& app, const Registry& registry, int& status) {
    add_one(app, registry, status, true);
    add_one(app, registry, status, false);
}

}  // namespace korvex::cli
