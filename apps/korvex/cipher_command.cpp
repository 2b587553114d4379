// korvex encrypt|decrypt --scene FILE: turns text on standard input into cipher text (or back) on
// standard output with the settings manager of a scene, exactly as the string actions' manager path
// does in a running game. Keys stay in the scene file; nothing secret goes on the command line.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "option_choices.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/core/terminal_sink.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"
#include "korvex/protected_storage/base64.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace korvex::cli {

namespace {
using json = nlohmann::json;

struct CipherOptions {
    std::string scene;
    bool keep_newline = false;
};

constexpr const char* kRunnerObject = "korvex-cli-cipher";

/// The most plain text `encrypt` reads, and the most cipher text `decrypt` reads: the cipher text
/// of the longest plain text after nine block-cipher passes (each about 4/3 as long as the last)
/// stays below it.
constexpr std::size_t kMaxPlainText = std::size_t{1} << 20;
constexpr std::size_t kMaxCipherText = std::size_t{16} << 20;

void strip_machines(json& objects) {
    if (!objects.is_array()) return;
    for (json& o : objects) {
        if (!o.is_object()) continue;
        o.erase("machines");
        if (o.contains("children")) strip_machines(o["children"]);
    }
}

/// A machine that runs a string action once on the manager path, from `in` into `out`: at once,
/// or on the event `on` when one is given.
json cipher_machine(const char* name, const char* action, const char* on) {
    json run{{"name", "Run"},
             {"actions", json::array({json{{"class", action},
                                           {"params", json{{"pmManager", true},
                                                           {"stringTxt", json{{"var", "in"}}},
                                                           {"storeResult", json{{"var", "out"}}}}}}})}};
    json states = json::array();
    if (on) states.push_back(json{{"name", "Idle"}, {"transitions", json::array({json{{"event", on}, {"to", "Run"}}})}});
    states.push_back(run);
    json machine{{"name", name},
                 {"start", on ? "Idle" : "Run"},
                 {"variables", json::array({json{{"name", "in"}, {"type", "text"}, {"value", ""}},
                                            json{{"name", "out"}, {"type", "text"}, {"value", nullptr}}})},
                 {"states", states}};
    if (on) machine["events"] = json::array({on});
    return machine;
}

/// The scene with its own machines taken out (they must not run) and the runner's machines added.
/// Decryption has a second machine that encrypts the empty text on demand: the one cipher text
/// that decrypts to nothing.
std::string cipher_scene(json document, bool encrypt) {
    if (document.contains("objects")) strip_machines(document["objects"]);
    else document["objects"] = json::array();
    document.erase("input");
    // The expectations are about the scene's own machines, which are gone here.
    document.erase("expect");
    document.erase("test");
    json machines = json::array();
    if (encrypt) {
        machines.push_back(cipher_machine("Cipher", "BuildEncryptedString", nullptr));
    } else {
        machines.push_back(cipher_machine("Cipher", "BuildDecryptionString", nullptr));
        machines.push_back(cipher_machine("EmptyText", "BuildEncryptedString", "CHECK"));
    }
    document["objects"].push_back(json{{"name", kRunnerObject}, {"machines", machines}});
    return document.dump();
}

/// Standard input whole, or nothing when it holds more than `limit` bytes (one more is read to
/// tell). Throws std::runtime_error when it cannot be read.
std::optional<std::string> read_input(std::size_t limit) {
    std::string input;
    char buffer[65536];
    while (input.size() <= limit) {
        const std::size_t want = std::min(sizeof buffer, limit + 1 - input.size());
        const std::size_t got = std::fread(buffer, 1, want, stdin);
        input.append(buffer, got);
        if (got < want) {
            if (std::ferror(stdin)) throw std::runtime_error("cannot read standard input");
            break;
        }
    }
    if (input.size() > limit) return std::nullopt;
    return input;
}

std::string mebibytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

/// The manager's selection code when the scene has a manager, else 0.
std::int32_t selection_code(World& world) {
    GameObject* object = world.scene().find(PlayerPref_Encryption_Component::kManagerObjectName);
    auto* manager = object ? object->get_component<PlayerPref_Encryption_Component>() : nullptr;
    return manager ? manager->encryptionSelect : 0;
}

int fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "korvex %s: %s\n", command, escape_controls(message, false).c_str());
    return kExitBadInput;
}

int run_cipher(const CipherOptions& o, const Registry& registry, bool encrypt) {
    const char* command = encrypt ? "encrypt" : "decrypt";
    Diagnostics unread;
    const auto source = read_scene_file(o.scene, unread);
    if (!source) {
        for (const Diagnostic& d : unread) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }

    World world(registry);
    world.log().add_sink(std::make_shared<TerminalSink>(stderr));
    // The scene is checked as the author wrote it, so that messages point into the file.
    const Diagnostics problems = validate_scene_text(*source, o.scene, registry);
    if (!problems.empty()) {
        for (const Diagnostic& d : problems) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }
    const LoadResult loaded = load_scene_text(cipher_scene(json::parse(*source), encrypt), o.scene, world);
    if (!loaded.ok()) {
        for (const Diagnostic& d : loaded.errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }

    const std::size_t limit = encrypt ? kMaxPlainText : kMaxCipherText;
    auto read = read_input(limit);
    if (!read)
        return fail(command, "standard input is larger than the " + mebibytes(limit) + " (" + std::to_string(limit) +
                                 " bytes) that " + command + " reads");
    std::string input = std::move(*read);
    // A line typed or echoed into the command ends in a newline that is not part of the text.
    if (!o.keep_newline && !input.empty() && input.back() == '\n') {
        input.pop_back();
        if (!input.empty() && input.back() == '\r') input.pop_back();
    }
    // The block ciphers read Base64 only; say where the input stops being that, rather than
    // leaving it to the action's unhandled-exception line.
    const std::int32_t code = selection_code(world);
    if (!encrypt && code >= 2 && code <= 5)
        if (const auto fault = base64_fault(input))
            return fail(command,
                        "not Base64 at offset " + std::to_string(fault->offset) + " (" + std::string(fault->what) + ")");

    GameObject* runner = world.scene().find(kRunnerObject);
    const auto machines = runner ? runner->get_components<StateMachine>() : std::vector<StateMachine*>{};
    if (machines.size() != (encrypt ? 1u : 2u)) return fail(command, "internal error: the cipher machine was not built");
    StateMachine& machine = *machines[0];
    machine.find_variable("in")->get<Text>() = Text::from_utf8(input);
    world.step();

    if (world.log().count(LogLevel::Exception) > 0) return kExitUnhandled;
    const Text& out = machine.find_variable("out")->get<Text>();
    if (out.is_none()) return fail(command, "no text was produced (see the lines above)");
    if (!encrypt && out.empty() && !input.empty()) {
        // A failed pass and a clean decryption of the empty text both end empty. Encryption is
        // deterministic, so the input is the empty text's cipher text exactly when it decrypted.
        StateMachine& empty = *machines[1];
        world.send_event_to(*runner, "CHECK", empty.name());
        if (world.log().count(LogLevel::Exception) > 0) return kExitUnhandled;
        if (empty.find_variable("out")->get<Text>() != Text::from_utf8(input))
            return fail(command, "the cipher text did not decrypt: wrong keys or vector, or damaged cipher text");
    }
    // The empty text is written as nothing at all, with no newline after it.
    const std::string text = out.to_utf8();
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!o.keep_newline && !text.empty()) std::fputc('\n', stdout);
    return kExitClean;
}

void add_one(CLI::App& app, const Registry& registry, int& status, bool encrypt) {
    auto o = std::make_shared<CipherOptions>();
    auto* cmd = app.add_subcommand(encrypt ? "encrypt" : "decrypt",
                                   encrypt ? "Encrypt standard input with the settings manager of a scene."
                                           : "Decrypt standard input with the settings manager of a scene.");
    scene_path(cmd->add_option("--scene", o->scene, "Scene file holding the settings manager on KorvexPlayerPrefsManager")
                   ->required());
    cmd->add_flag("--raw", o->keep_newline, "Take standard input exactly as it is and write no newline after the result");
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
