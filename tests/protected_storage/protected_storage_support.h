#pragma once
// A world that knows the host's and the protected-storage classes, with a captured log, and
// scene-building helpers for the settings manager and the string actions. Every test starts with
// an empty encryption settings block and without the block cipher's one-time copy.

#include <string>

#include <nlohmann/json.hpp>

#include "common/behaviour_world.h"
#include "korvex/protected_storage/cryptography.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"
#include "korvex/protected_storage/register_protected_storage.h"

namespace korvex::test {

using json = nlohmann::json;

inline const Registry& protected_storage_registry() { return suite_registry<register_protected_storage>(); }

class ProtectedStorageTest : public BehaviourWorld {
protected:
    ProtectedStorageTest() : BehaviourWorld(protected_storage_registry()) {}

    void SetUp() override {
        PlayerPref_Encryption_Component::reset_settings_block();
        Cryptography::forget_settings_copy();
    }
    void TearDown() override {
        PlayerPref_Encryption_Component::reset_settings_block();
        Cryptography::forget_settings_copy();
    }

    /// The manager object with the given fields.
    static json manager_object(const json& fields, std::string name = "KorvexPlayerPrefsManager") {
        return json{{"name", std::move(name)},
                    {"components", json::array({json{{"class", "PlayerPref_Encryption_Component"}, {"fields", fields}}})}};
    }

    /// A cipher-mode manager with a 32-character primary key, 16-character salt and vector, and
    /// `loops` loop keys.
    static json cipher_manager_fields(const std::string& choice, int code, int loops) {
        json keys = json::array();
        for (int i = 0; i < loops; ++i) keys.push_back("loopkey" + std::to_string(i) + "0123456789abcdef0123456789");
        return json{{"MD5Encrypt", false},
                    {"cryptography", true},
                    {"choice", choice},
                    {"encryptionSelect", code},
                    {"encryptionLoopSelect", loops},
                    {"keysizeBits", "bits256"},
                    {"hashLevel", "SHA256"},
                    {"primaryKey", "0123456789abcdef0123456789abcdef"},
                    {"saltKey", "saltsaltsaltsalt"},
                    {"vectorKey", "vectorvectorvect"},
                    {"LoopKey", keys}};
    }

    /// An object "Game" with one machine "M" whose one state runs `actions` on the variables
    /// plain (text), cipher (text), back (text), profile (int) and shift (int).
    static json game_object(const json& actions, const std::string& plain = "a saved game") {
        return json{
            {"name", "Game"},
            {"machines",
             json::array({json{{"name", "M"},
                               {"variables", json::array({json{{"name", "plain"}, {"type", "text"}, {"value", plain}},
                                                          json{{"name", "cipher"}, {"type", "text"}, {"value", nullptr}},
                                                          json{{"name", "back"}, {"type", "text"}, {"value", nullptr}},
                                                          json{{"name", "profile"}, {"type", "int"}, {"value", 0}},
                                                          json{{"name", "shift"}, {"type", "int"}, {"value", 5}}})},
                               {"states", json::array({json{{"name", "Run"}, {"actions", actions}}})}}})}};
    }

    static json encrypt_action(json params = json::object()) {
        params.emplace("stringTxt", json{{"var", "plain"}});
        params.emplace("storeResult", json{{"var", "cipher"}});
        return json{{"class", "BuildEncryptedString"}, {"params", params}};
    }
    static json decrypt_action(json params = json::object()) {
        params.emplace("stringTxt", json{{"var", "cipher"}});
        params.emplace("storeResult", json{{"var", "back"}});
        return json{{"class", "BuildDecryptionString"}, {"params", params}};
    }

    /// Loads the objects and runs one frame.
    void run(const json& objects) {
        const json scene{{"format", "korvex-scene"}, {"version", 1}, {"objects", objects}};
        const LoadResult loaded = load_text(scene.dump(), "test.json");
        ASSERT_TRUE(loaded.ok()) << first_error(loaded);
        world_->step();
    }

    StateMachine& game() { return *world_->scene().find("Game")->get_component<StateMachine>(); }
    Text var(const std::string& name) { return game().find_variable(name)->get<Text>(); }
    int int_var(const std::string& name) { return game().find_variable(name)->get<int>(); }
    PlayerPref_Encryption_Component& manager() {
        return *world_->scene().find("KorvexPlayerPrefsManager")->get_component<PlayerPref_Encryption_Component>();
    }
    /// True when no log line holds `secret`.
    bool never_logged(const std::string& secret) const {
        for (const LogLine& line : log_->lines)
            if (line.text.find(secret) != std::string::npos) return false;
        return true;
    }
};

}  // namespace korvex::test
