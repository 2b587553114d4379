// korvex keygen: runs the settings manager's validation and key generation on a scene file and
// writes the generated keys back into the file, leaving every other byte as it was.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "option_choices.h"
#include "korvex/host/core/outside_text.h"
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
    bool force = false;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "korvex keygen: %s\n", escape_controls(message, false).c_str());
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
    return json{{"encryptionSelect", m.encryptionSelect},
                {"charInt", m.charInt},
                {"encryptionLoopSelect", m.encryptionLoopSelect},
                {"caesarKeyint", m.caesarKeyint},
                {"primaryKey", to_json(m.primaryKey)},
                {"saltKey", to_json(m.saltKey)},
                {"vectorKey", to_json(m.vectorKey)},
                {"secondaryKey", to_json(m.secondaryKey)},
                {"LoopKey", to_json(m.LoopKey)}};
}

/// The key fields of the manager that already hold a key, in declaration order.
std::vector<std::string> existing_keys(const PlayerPref_Encryption_Component& m) {
    const auto any = [](const std::vector<Text>& list) {
        return std::any_of(list.begin(), list.end(), [](const Text& t) { return !t.empty(); });
    };
    std::vector<std::string> names;
    if (!m.primaryKey.empty()) names.emplace_back("primaryKey");
    if (!m.saltKey.empty()) names.emplace_back("saltKey");
    if (!m.vectorKey.empty()) names.emplace_back("vectorKey");
    if (any(m.secondaryKey)) names.emplace_back("secondaryKey");
    if (any(m.LoopKey)) names.emplace_back("LoopKey");
    return names;
}

/// Closes a descriptor and removes a temporary file unless the write went through.
struct TemporaryFile {
    std::filesystem::path path;
    int fd = -1;
    bool renamed = false;
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!renamed && !path.empty()) ::unlink(path.c_str());
    }
};

[[noreturn]] void fail_io(const std::string& what, const std::filesystem::path& path) {
    const int e = errno;
    throw std::runtime_error("cannot " + what + " " + quote_outside(path.string()) + ": " + std::strerror(e));
}

/// Writes through a new temporary file in the same folder and renames it over the original, so
/// that a failure never leaves half a scene file. The temporary file has a random name and is
/// created exclusively without following links, so nothing planted under a guessed name is
/// written through; it is readable by its owner alone until the keys are on disk, then takes the
/// original's mode.
void write_atomically(const std::filesystem::path& file, const std::string& text) {
    struct stat original {};
    if (::stat(file.c_str(), &original) != 0) fail_io("read the mode of", file);
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";

    TemporaryFile temporary;
    std::random_device random;
    for (int attempt = 0; temporary.fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".keygen-%08x%08x", random(), random());
        temporary.path = file;
        temporary.path += suffix;
        temporary.fd = ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (temporary.fd < 0) {
            if (errno != EEXIST || attempt >= 16) {
                const std::filesystem::path failed = temporary.path;
                temporary.path.clear();
                fail_io("create", failed);
            }
        }
    }
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(temporary.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail_io("write", temporary.path);
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(temporary.fd, original.st_mode & 07777) != 0) fail_io("set the mode of", temporary.path);
    if (::fsync(temporary.fd) != 0) fail_io("flush", temporary.path);
    if (::close(temporary.fd) != 0) {
        temporary.fd = -1;
        fail_io("close", temporary.path);
    }
    temporary.fd = -1;
    if (::rename(temporary.path.c_str(), file.c_str()) != 0) fail_io("replace", file);
    temporary.renamed = true;
    // The rename is durable once the folder is on disk too.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

int keygen(const KeygenOptions& o, const Registry& registry) {
    World world(registry);
    world.log().add_sink(std::make_shared<TerminalSink>(stderr));
    // Read once: the text edited is the text loaded.
    Diagnostics problems;
    const auto source = read_scene_file(o.file, problems);
    LoadResult loaded;
    if (source) loaded = load_scene_text(*source, o.file, world);
    else loaded.errors = std::move(problems);
    if (!loaded.ok()) {
        for (const Diagnostic& d : loaded.errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return kExitBadInput;
    }
    JsonSourceEdit edit(*source);

    const auto manager = locate_manager(edit.document(), world, o.object);
    if (!manager)
        return fail("no object named " + quote_outside(o.object) + " with a " +
                    std::string(PlayerPref_Encryption_Component::kClassName) + " in " + quote_outside(o.file));
    PlayerPref_Encryption_Component& m = *manager->component;
    if (const auto keys = existing_keys(m); !keys.empty() && !o.force) {
        std::string list;
        for (const std::string& k : keys) list += (list.empty() ? "" : ", ") + k;
        return fail(quote_outside(o.object) + " in " + quote_outside(o.file) + " already has keys (" + list +
                    "): new keys make every save encrypted with them undecryptable; nothing was written. "
                    "Run again with --force to replace them.");
    }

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
    for (const char* name : {"charInt", "encryptionLoopSelect", "primaryKey", "encryptionSelect", "caesarKeyint", "saltKey",
                             "vectorKey", "secondaryKey", "LoopKey"}) {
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

    const std::string wrote = "wrote " + std::to_string(changed.size()) + " fields of " +
                              std::string(PlayerPref_Encryption_Component::kClassName) + " on " + quote_outside(o.object) +
                              " to " + o.file;
    std::fprintf(stderr, "korvex keygen: %s\n", escape_controls(wrote, false).c_str());
    if (!valid)
        std::fprintf(stderr,
                     "korvex keygen: validation failed (see the error lines above); the keys were written all the same\n");
    return valid ? kExitClean : kExitBadInput;
}

}  // namespace

void add_keygen_command(CLI::App& app, const Registry& registry, int& status) {
    auto o = std::make_shared<KeygenOptions>();
    auto* cmd = app.add_subcommand(
        "keygen", "Validate the settings manager in a scene file, generate its keys and write them into the file.");
    scene_path(cmd->add_option("FILE", o->file, "Scene file (JSON); rewritten in place, only the generated fields change")
                   ->required());
    cmd->add_option("--object", o->object, "Name of the manager's object (default KorvexPlayerPrefsManager)");
    cmd->add_flag("--force", o->force,
                  "Replace keys the manager already has (every save encrypted with them becomes undecryptable)");
    cmd->callback([o, &registry, &status] {
        try {
            status = keygen(*o, registry);
        } catch (const std::exception& e) {
            status = fail(e.what());
        }
    });
}

}  // namespace korvex::cli
