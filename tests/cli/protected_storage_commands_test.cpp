// korvex keygen, encrypt and decrypt, and the save-game example.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.h"

namespace korvex::test {
namespace {

using json = nlohmann::json;

// Hand-formatted on purpose: keygen must leave every byte outside the manager's fields alone.
constexpr const char* kAuthored = R"({
  "format": "korvex-scene",   "version": 1,
  "objects": [
    {"name": "Before", "components": [{"class": "PlayerPref_Encryption_Component", "fields": {"MD5Encrypt": false}}]},
    {
      "name": "Root",
      "children": [
        {
          "name": "KorvexPlayerPrefsManager",
          "components": [
            {
              "class": "PlayerPref_Encryption_Component",
              "fields": {
                "MD5Encrypt": false,
                "cryptography": true,
                "choice": "TripleDES",
                "primerykeySize": "Char24",
                "keyCryptoSize": "Char24",
                "encryptionLoop": "loop2x",
                "primaryKey": "old"
              }
            }
          ]
        }
      ]
    },
    {"name":  "After"}
  ]
}
)";

class ProtectedStorageCommands : public CliTest {};

TEST_F(ProtectedStorageCommands, KeygenWritesOnlyTheGeneratedFieldsBack) {
    const fs::path file = write("scene.json", kAuthored);
    const CliResult r = run("keygen scene.json --force");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string before = kAuthored, after = read_file(file);

    // Outside the manager's fields object the bytes are the same.
    const std::string open = "\"fields\": {\n                \"MD5Encrypt\": false,";
    const std::size_t start = before.find(open);
    ASSERT_EQ(after.compare(0, start, before, 0, start), 0);
    const std::string tail = "\n              }\n            }\n          ]";
    ASSERT_EQ(after.substr(after.rfind(tail)), before.substr(before.rfind(tail)));

    const json fields = json::parse(after)["objects"][1]["children"][0]["components"][0]["fields"];
    EXPECT_EQ(fields["choice"], "TripleDES");
    EXPECT_EQ(fields["encryptionSelect"], 5);
    EXPECT_EQ(fields["encryptionLoopSelect"], 2);
    EXPECT_EQ(fields["primaryKey"].get<std::string>().size(), 24u);
    EXPECT_EQ(fields["saltKey"].get<std::string>().size(), 24u);
    EXPECT_EQ(fields["LoopKey"].size(), 2u);
    EXPECT_EQ(fields["LoopKey"][0].get<std::string>().size(), 24u);
    EXPECT_EQ(r.err.find(fields["primaryKey"].get<std::string>()), std::string::npos) << "a key reached the output";
    EXPECT_EQ(r.out, "");

    // The other manager was not touched, and the file still loads.
    EXPECT_EQ(json::parse(after)["objects"][0], json::parse(before)["objects"][0]);
    EXPECT_EQ(run("validate scene.json").status, 0);
}

// New keys make every save made with the old ones undecryptable: keygen says so and writes
// nothing unless told to.
TEST_F(ProtectedStorageCommands, KeygenReplacesExistingKeysOnlyWithForce) {
    const fs::path file = write("scene.json", kAuthored);
    const CliResult refused = run("keygen scene.json");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("\"KorvexPlayerPrefsManager\" in \"scene.json\" already has keys (primaryKey): new "
                               "keys make every save encrypted with them undecryptable; nothing was written. Run "
                               "again with --force"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(read_file(file), kAuthored);
    EXPECT_EQ(run("keygen scene.json --force").status, 0);
    EXPECT_NE(read_file(file), kAuthored);
}

// A link planted under the name of the old temporary file, or any other, is never written through.
TEST_F(ProtectedStorageCommands, KeygenWritesThroughNoPlantedLink) {
    fs::create_directories(dir_ / "shared");
    fs::create_directories(dir_ / "other");
    const fs::path victim = write("shared/victim.json", kAuthored);
    const fs::path collect = write("other/collect.txt", "collected\n");
    fs::create_symlink("../other/collect.txt", dir_ / "shared/victim.json.keygen-tmp");
    fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const CliResult r = run("keygen shared/victim.json --force");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(collect), "collected\n");
    EXPECT_FALSE(fs::is_symlink(victim));
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(json::parse(read_file(victim))["objects"][1]["children"][0]["components"][0]["fields"]["primaryKey"]
                  .get<std::string>()
                  .size(),
              24u);
    // The planted link is left as it was, and no temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "shared")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"victim.json", "victim.json.keygen-tmp"}));
    EXPECT_EQ(fs::read_symlink(dir_ / "shared/victim.json.keygen-tmp"), "../other/collect.txt");
}

TEST_F(ProtectedStorageCommands, KeygenReportsValidationAndMissingManagers) {
    write("md5.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "M",
      "components": [{"class": "PlayerPref_Encryption_Component", "fields": {"secondaryKey": ["", ""], "secondaryKeySize": 2}}]}]})");
    struct Case {
        std::string args;
        int status;
        std::string fragment;
    };
    const Case cases[] = {
        {"keygen md5.json --object M", 2, "Please enter in 'secondary key size' a number more than 0."},
        {"keygen md5.json", 2, "no object named \"KorvexPlayerPrefsManager\""},
        {"keygen missing.json", 2, "missing.json"},
        {"keygen", 2, "FILE"},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << c.args << "\n" << r.err;
    }
    // Validation failed, yet key generation ran: two secondary keys of two characters.
    const json keys = json::parse(read_file(dir_ / "md5.json"))["objects"][0]["components"][0]["fields"]["secondaryKey"];
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].get<std::string>().size(), 2u);
}

TEST_F(ProtectedStorageCommands, EncryptAndDecryptUseTheScenesManager) {
    const std::string scene = std::string(KORVEX_SOURCE_DIR) + "/examples/save_game.json";
    const CliResult encrypted = run("encrypt --scene '" + scene + "'", "level=3;gold=120\n");
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    ASSERT_EQ(encrypted.out.back(), '\n');
    const std::string cipher = encrypted.out.substr(0, encrypted.out.size() - 1);
    EXPECT_GT(cipher.size(), 200u);  // nine AES passes

    const CliResult decrypted = run("decrypt --scene '" + scene + "'", cipher + "\n");
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "level=3;gold=120\n");

    write("bare.json", R"({"format": "korvex-scene", "version": 1})");
    struct Case {
        std::string args;
        std::string input;
        int status;
        std::string fragment;
    };
    const Case cases[] = {
        {"decrypt --scene '" + scene + "'", "not base64!", 2,
         "korvex decrypt: not Base64 at offset 3 (a character outside the alphabet)\n"},
        {"decrypt --scene '" + scene + "'", "QUJD\nQUJD", 2, "korvex decrypt: not Base64 at offset 4"},
        {"decrypt --scene '" + scene + "'", "QUJDR", 2, "not Base64 at offset 5 (a length that is not a multiple of 4)"},
        {"decrypt --scene '" + scene + "'", "QUJDREVGR0hJSktMTU5PUA==", 2, "did not decrypt"},
        {"encrypt --scene bare.json", "x", 2, "KorvexPlayerPrefsManager is missing from the scene!"},
        {"encrypt --scene nowhere.json", "x", 2, "nowhere.json"},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ProtectedStorageCommands, DamageThatKeepsAPassPaddingIsNotBase64ToTheNextPass) {
    // The outermost pass's first block garbled: its padding still checks, so it hands garbled
    // text to the next pass, which refuses it as not Base64 instead of giving the empty text.
    const std::string scene = std::string(KORVEX_SOURCE_DIR) + "/examples/save_game.json";
    const CliResult encrypted = run("encrypt --scene '" + scene + "' --raw", "level=3;gold=120");
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    std::string damaged = encrypted.out;
    damaged[0] = damaged[0] == 'A' ? 'B' : 'A';
    const CliResult r = run("decrypt --scene '" + scene + "' --raw", damaged);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("not Base64"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// The empty text has a cipher text of its own, and decrypting it is a success, not a failure.
TEST_F(ProtectedStorageCommands, TheEmptyTextSurvivesTheRoundTrip) {
    const std::string example = std::string(KORVEX_SOURCE_DIR) + "/examples/save_game.json";
    const auto variant = [&](const char* name, const std::function<void(json&)>& change) {
        json doc = json::parse(read_file(example));
        change(doc["objects"][0]["components"][0]["fields"]);
        write(name, doc.dump());
        return std::string(name);
    };
    // One AES pass: the empty text's cipher text is a single block of padding.
    const std::string one_pass = variant("one_pass.json", [](json& f) {
        f["encryptionLoop"] = "loop0x";
        f["encryptionLoopSelect"] = 0;
        f["LoopKey"] = json::array();
    });
    const std::string other_keys =
        variant("other_keys.json", [](json& f) { f["primaryKey"] = "0123456789abcdef0123456789abcdef"; });
    for (const std::string& scene : {example, one_pass}) {
        for (const char* raw : {"", " --raw"}) {
            const CliResult r = shell(": | $K encrypt --scene '" + scene + "'" + raw + " | $K decrypt --scene '" + scene +
                                      "'" + raw + "; echo \"status $?\"");
            EXPECT_EQ(r.out, "status 0\n") << scene << raw << "\n" << r.err;
            EXPECT_EQ(r.err, "") << scene << raw;
        }
    }
    EXPECT_EQ(run("encrypt --scene one_pass.json", "").out.size(), 25u);  // 24 characters and a newline

    // Other cipher texts that end empty did not decrypt: a block that is not the empty text's, and
    // the empty text's cipher text under other keys.
    const CliResult under_other_keys = run("encrypt --scene '" + example + "'", "");
    ASSERT_EQ(under_other_keys.status, 0);
    for (const auto& [scene, input] :
         {std::pair{one_pass, std::string("QUJDREVGR0hJSktMTU5PUA==")}, std::pair{other_keys, under_other_keys.out}}) {
        const CliResult r = run("decrypt --scene " + scene, input);
        EXPECT_EQ(r.status, 2) << scene;
        EXPECT_NE(r.err.find("did not decrypt"), std::string::npos) << scene << "\n" << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Standard input is read up to the command's limit and one byte more, never to the end of an
// endless stream.
TEST_F(ProtectedStorageCommands, StandardInputHasALimit) {
    const std::string scene = std::string(KORVEX_SOURCE_DIR) + "/examples/save_game.json";
    struct Case {
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {"$K decrypt --scene '" + scene + "' </dev/zero",
         "korvex decrypt: standard input is larger than the 16 MiB (16777216 bytes) that decrypt reads\n"},
        {"head -c 1048577 /dev/zero | $K encrypt --scene '" + scene + "'",
         "korvex encrypt: standard input is larger than the 1 MiB (1048576 bytes) that encrypt reads\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = shell(c.line);
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(r.err, c.message) << c.line;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ProtectedStorageCommands, SaveGameExampleRestoresTheSave) {
    const std::string scene = std::string(KORVEX_SOURCE_DIR) + "/examples/save_game.json";
    const CliResult r = run("run '" + scene + "' --frames 60 --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(r.out);
    const json vars = dump["machines"][0]["variables"];
    EXPECT_EQ(dump["machines"][0]["state"], "Loaded");
    EXPECT_EQ(vars["roundTrip"], true);
    EXPECT_EQ(vars["restored"], vars["save"]);
    EXPECT_EQ(vars["loaded"], vars["cipher"]);
}

}  // namespace
}  // namespace korvex::test
