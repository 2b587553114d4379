// The encrypt and decrypt string actions: both paths, every selection code, loop-key chains, the
// every-frame variants, the clearing and every error path, through scenes.

#include "protected_storage_support.h"
#include "korvex/protected_storage/build_decryption_string.h"
#include "korvex/protected_storage/build_encrypted_string.h"
#include "korvex/protected_storage/simple_encryption.h"

namespace korvex::test {
namespace {

using Manager = PlayerPref_Encryption_Component;
using Kind = Cryptography::CipherKind;

// Results are read from three places here: the machine's variables, the captured log, and static
// members of Manager and the two Build classes. The statics belong to the process and not to a
// World, so what one action leaves there is still visible to the next action and to code that runs
// after the scene.
class StringActionsTest : public ProtectedStorageTest {
protected:
    // Indexes the active state's actions in the order in which the scene lists them. The active
    // state is dereferenced without a check, so call this once the scene has been run.
    Action& action(std::size_t i) { return *game().active_state()->actions()[i]; }
};

struct Cipher {
    const char* choice;
    int code;
    // Empty for the two text ciphers, which do not go through Cryptography; the test then skips
    // the hand-built chain.
    std::optional<Kind> kind;
};
const Cipher kCiphers[] = {{"AES", 2, Kind::AES},      {"Rijndael", 3, Kind::Rijndael},
                           {"RC2", 4, Kind::RC2},      {"TripleDES", 5, Kind::TripleDES},
                           {"SimpleGibberish", 6, {}}, {"XOR", 7, {}}};

TEST_F(StringActionsTest, ManagerPathRoundTripsEveryCipherWithZeroTwoAndEightLoopKeys) {
    for (const Cipher& c : kCiphers) {
        for (int loops : {0, 2, 8}) {
            SCOPED_TRACE(std::string(c.choice) + " with " + std::to_string(loops) + " loop keys");
            SetUp();
            World world(world_registry_);
            world.log().add_sink(log_);
            const json scene{{"format", "korvex-scene"},
                             {"version", 1},
                             {"objects", json::array({manager_object(cipher_manager_fields(c.choice, c.code, loops)),
                                                      game_object(json::array({encrypt_action(), decrypt_action()}))})}};
            ASSERT_TRUE(load_scene_text(scene.dump(), "t.json", world).ok());
            world.step();
            auto& m = *world.scene().find("Game")->get_component<StateMachine>();
            const Text cipher = m.find_variable("cipher")->get<Text>();
            const Text back = m.find_variable("back")->get<Text>();
            EXPECT_EQ(back, Text(u"a saved game"));
            EXPECT_NE(cipher, back);
            auto& manager = *world.scene().find("KorvexPlayerPrefsManager")->get_component<Manager>();
            if (c.kind) {
                // The chain by hand: the primary key first, then each loop key in turn.
                Text expected = Cryptography::Encrypt(*c.kind, Text(u"a saved game"), manager.primaryKey);
                for (int i = 0; i < loops; ++i) expected = Cryptography::Encrypt(*c.kind, expected, manager.LoopKey[i]);
                EXPECT_EQ(cipher, expected);
            } else if (c.code == 7) {
                EXPECT_EQ(cipher, SimpleEncryption::XorEncrypt(Text(u"a saved game"), manager.primaryKey));
            }
            // The clearing: the block's salt and vector are none, the manager's keys are untouched.
            EXPECT_TRUE(Manager::saltKeyStat.is_none());
            EXPECT_TRUE(Manager::vectorKeyStat.is_none());
            EXPECT_TRUE(BuildEncryptedString::fsmpassword.is_none());
            EXPECT_TRUE(BuildDecryptionString::fsmpassword.is_none());
            EXPECT_EQ(manager.LoopKey.size(), static_cast<std::size_t>(loops));
            EXPECT_TRUE(m.active_state()->actions()[0]->finished());
            EXPECT_TRUE(m.active_state()->actions()[1]->finished());
        }
    }
    for (const LogLine& line : log_->lines) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

// Runs the encrypt action alone and undoes its work by direct calls, so the key order is checked
// without relying on the decrypt action.
TEST_F(StringActionsTest, ManagerPathDecryptsInReverseKeyOrder) {
    run(json::array({manager_object(cipher_manager_fields("AES", 2, 2)), game_object(json::array({encrypt_action()}))}));
    Manager& m = manager();
    const Text p = m.primaryKey, l0 = m.LoopKey[0], l1 = m.LoopKey[1];
    const Text cipher = var("cipher");
    // The layer added last has to come off first: l1, then l0, then the primary key p.
    const Text by_hand = Cryptography::Decryptx(
        Kind::AES, Cryptography::Decryptx(Kind::AES, Cryptography::Decryptx(Kind::AES, cipher, l1), l0), p);
    EXPECT_EQ(by_hand, Text(u"a saved game"));
    // The wrong order fails the padding check and gives an empty text, not a failure.
    EXPECT_EQ(Cryptography::Decryptx(Kind::AES, cipher, l0), Text::empty_text());
    // A text that was not produced with this key also comes back empty, without an exception.
    EXPECT_EQ(Cryptography::Decryptx(Kind::AES, Text(u"QUJDREVGR0hJSktMTU5PUA=="), p), Text::empty_text());
}

TEST_F(StringActionsTest, EmptyTextGivesOneBlockOfPadding) {
    run(json::array({manager_object(cipher_manager_fields("AES", 2, 0)), game_object(json::array({encrypt_action()}), "")}));
    // Padding fills up to a whole block and adds a full one when nothing is left over, so an empty
    // text becomes 16 bytes. Base64 writes 4 characters for each started group of 3 bytes: 6
    // groups, 24 characters.
    EXPECT_EQ(var("cipher").size(), 24u);
}

// A refusal is an ordinary Error line and the hook still runs to its end. That differs from the
// Exception cases below, where the action stays unfinished.
TEST_F(StringActionsTest, Md5ModeRefusesAndStillClearsAndFinishes) {
    json fields = cipher_manager_fields("AES", 1, 2);
    fields["MD5Encrypt"] = true;
    fields["secondaryKey"] = json::array({"s"});
    run(json::array({manager_object(fields), game_object(json::array({encrypt_action(), decrypt_action()}))}));
    // Neither output was written, so both variables are still none and not an empty text.
    EXPECT_TRUE(var("cipher").is_none());
    EXPECT_TRUE(var("back").is_none());
    EXPECT_TRUE(logged(LogLevel::Error, "Md5 selected in KorvexPlayerPrefsManager. Please uncheck to use this action."));
    EXPECT_TRUE(action(0).finished());
    EXPECT_TRUE(action(1).finished());
}

// The first action needs the manager and fails; the second has pmManager off and takes its option
// and password from its own parameters.
TEST_F(StringActionsTest, MissingManagerIsReportedAndTheManualPathStillRuns) {
    const json manual{{"pmManager", false}, {"encryptionOption", "XOR"}, {"password", "key"}};
    run(json::array({game_object(json::array({encrypt_action(), encrypt_action(manual)}))}));
    EXPECT_TRUE(logged(LogLevel::Error, "KorvexPlayerPrefsManager is missing from the scene!"));
    // Both actions store into cipher, so this value shows that the second ran after the first had
    // reported its error.
    EXPECT_EQ(var("cipher"), SimpleEncryption::XorEncrypt(Text(u"a saved game"), Text(u"key")));
    EXPECT_TRUE(action(0).finished());
}

// The count is checked before any encryption result is stored. The exception ends the hook early,
// so the steps at its end, clearing and finishing, do not happen either.
TEST_F(StringActionsTest, TooFewLoopKeysStopTheHookBeforeAnythingIsStoredOrCleared) {
    json fields = cipher_manager_fields("AES", 2, 2);
    // The fields were built with two loop keys; raising the selection alone creates the mismatch
    // of 2 held against 4 asked for.
    fields["encryptionLoopSelect"] = 4;
    run(json::array({manager_object(fields), game_object(json::array({encrypt_action()}))}));
    EXPECT_TRUE(var("cipher").is_none());
    EXPECT_FALSE(action(0).finished());
    EXPECT_TRUE(logged(LogLevel::Exception, "holds 2 loop keys, but its encryptionLoopSelect asks for 4"));
    EXPECT_EQ(Manager::saltKeyStat, Text(u"saltsaltsaltsalt"));  // no clearing happened
}

// Two loop keys are configured so that there are primary, loop and salt texts that an error
// message could give away.
TEST_F(StringActionsTest, BlockCipherErrorsStopTheHookAndKeepKeysOutOfTheLog) {
    json fields = cipher_manager_fields("AES", 2, 2);
    fields["vectorKey"] = "vector-of-24-characters!";  // AES takes exactly 16
    run(json::array({manager_object(fields), game_object(json::array({encrypt_action()}))}));
    EXPECT_TRUE(var("cipher").is_none());
    EXPECT_FALSE(action(0).finished());
    // The failure gives exactly one line; it is not repeated by a second report.
    EXPECT_EQ(log_->lines.size(), 1u);
    // The message names the class whose hook failed, which locates the problem without quoting its
    // settings.
    EXPECT_TRUE(logged(LogLevel::Exception, "BuildEncryptedString"));
    EXPECT_TRUE(never_logged("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(never_logged("loopkey0"));
    EXPECT_TRUE(never_logged("saltsaltsaltsalt"));
}

// An empty key is an error raised by XorEncrypt itself; the text is not passed through unchanged.
TEST_F(StringActionsTest, EmptyXorKeyStopsTheHook) {
    json fields = cipher_manager_fields("XOR", 7, 0);
    fields["primaryKey"] = "";
    run(json::array({manager_object(fields), game_object(json::array({encrypt_action()}))}));
    EXPECT_FALSE(action(0).finished());
    EXPECT_TRUE(logged(LogLevel::Exception, "XorEncrypt: the key is empty"));
}

TEST_F(StringActionsTest, ManualPathKeySizesReachTheBlockAndStoreProfile) {
    struct Case {
        const char* option;
        const char* aes;
        const char* tdes;
        int bits;
    };
    const Case cases[] = {{"TripleDES", "bits256", "bits192", 192},
                          {"TripleDES", "bits256", "bits128", 128},
                          {"AES", "bits192", "bits192", 192},
                          {"Rijndael", "bits256", "bits192", 128},
                          {"RC2", "bits256", "bits192", 128},
                          {"XOR", "bits256", "bits128", 256},
                          {"SimpleGibberish", "bits128", "bits192", 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        SetUp();
        World world(world_registry_);
        const json params{{"pmManager", false},
                          {"encryptionOption", c.option},
                          {"StrengthProfile", c.aes},
                          {"StrengthProfileTDES", c.tdes},
                          {"password", "pw"},
                          {"salt", "saltsaltsaltsalt"},
                          {"vector", "vectorvectorvect"},
                          {"StoreProfile", json{{"var", "profile"}}},
                          {"simpleKey", 5},
                          {"everyFrame", true}};
        const json scene{{"format", "korvex-scene"},
                         {"version", 1},
                         {"objects", json::array({game_object(json::array({encrypt_action(params)}))})}};
        ASSERT_TRUE(load_scene_text(scene.dump(), "t.json", world).ok());
        world.step();
        auto& m = *world.scene().find("Game")->get_component<StateMachine>();
        EXPECT_EQ(m.find_variable("profile")->get<int>(), c.bits);
        EXPECT_EQ(Manager::keysizeBitsSelect, c.bits);
        // Every frame: no clearing and no finish, so the salt stays in the block.
        EXPECT_EQ(Manager::saltKeyStat, Text(u"saltsaltsaltsalt"));
        EXPECT_FALSE(m.active_state()->actions()[0]->finished());
        const Text first = m.find_variable("cipher")->get<Text>();
        world.step();
        EXPECT_EQ(m.find_variable("cipher")->get<Text>(), first);  // not recomputed
    }
}

TEST_F(StringActionsTest, ManualPathRoundTripUsesItsOwnSettingsAndTheUploadedProfile) {
    // The manager publishes other salt and vector and SHA256; the manual path uses its own salt,
    // vector and key size with the published hash name.
    json fields = cipher_manager_fields("AES", 2, 0);
    const json enc{{"pmManager", false},
                   {"encryptionOption", "AES"},
                   {"StrengthProfile", "bits256"},
                   {"password", "secret pw"},
                   {"salt", "another salt 16c"},
                   {"vector", "another vect 16c"},
                   {"StoreProfile", json{{"var", "profile"}}}};
    const json dec{{"pmManager", false},
                   {"encryptionOption", "AES"},
                   {"StrengthProfile", "bits128"},
                   {"password", "secret pw"},
                   {"salt", "another salt 16c"},
                   {"vector", "another vect 16c"},
                   {"uploadProfile", json{{"var", "profile"}}}};
    run(json::array({manager_object(fields), game_object(json::array({encrypt_action(enc), decrypt_action(dec)}))}));
    EXPECT_EQ(int_var("profile"), 256);
    EXPECT_EQ(var("back"), Text(u"a saved game"));

    Manager::keysizeBitsSelect = 256;
    Manager::saltKeyStat = Text(u"another salt 16c");
    Manager::vectorKeyStat = Text(u"another vect 16c");
    EXPECT_EQ(var("cipher"), Cryptography::Encryptz(Kind::AES, Text(u"a saved game"), Text(u"secret pw")));
    // The manual path made the block cipher's first use, so its one-time copy holds these settings
    // rather than the manager's.
    EXPECT_EQ(var("cipher"), Cryptography::Encrypt(Kind::AES, Text(u"a saved game"), Text(u"secret pw")));
}

// Decrypting twice matters: the second decrypt action runs after the first two actions have each
// cleared the block.
TEST_F(StringActionsTest, ManagerPathKeepsWorkingAfterTheBlockWasCleared) {
    // The first use of the block cipher copies the manager's settings; the clearing after a run
    // does not reach that copy.
    run(json::array({manager_object(cipher_manager_fields("RC2", 4, 2)),
                     game_object(json::array({encrypt_action(), decrypt_action(), decrypt_action()}))}));
    // The block is empty by now, so the text in back can't have come from settings still held
    // there.
    EXPECT_TRUE(Manager::saltKeyStat.is_none());
    EXPECT_EQ(var("back"), Text(u"a saved game"));
}

TEST_F(StringActionsTest, CaesarShiftIsSharedBetweenTheManualAndTheManagerPath) {
    json fields = cipher_manager_fields("SimpleGibberish", 6, 0);
    fields["caesarKeyint"] = 3;
    const json manual_shift{{"pmManager", false}, {"encryptionOption", "SimpleGibberish"}, {"simpleKey", 40}};
    json manual_cipher = manual_shift;
    manual_cipher["storeResult"] = json{{"var", "back"}};
    // The manual run shifts by 40 (with the error line) and leaves 40 in the block, which the
    // manager path then uses instead of the published 3.
    run(json::array(
        {manager_object(fields), game_object(json::array({encrypt_action(manual_cipher), encrypt_action()}), "abc")}));
    EXPECT_TRUE(logged(LogLevel::Error, "Password key is too short or too long! Please change it."));
    EXPECT_EQ(var("back"), Text(u"\u0089\u008a\u008b"));
    EXPECT_EQ(var("cipher"), Text(u"\u0089\u008a\u008b"));
    EXPECT_EQ(Manager::caesarKey, 40);
}

// The object is found by its name but lacks the component, which has its own message, distinct
// from that for a missing object. The action finishes here too.
TEST_F(StringActionsTest, ManagerPathWithoutTheComponentStoresNothing) {
    const json bare{{"name", "KorvexPlayerPrefsManager"}};
    run(json::array({bare, game_object(json::array({encrypt_action(), decrypt_action()}))}));
    EXPECT_TRUE(logged(LogLevel::Error, "KorvexPlayerPrefsManager has no PlayerPref_Encryption_Component!"));
    EXPECT_TRUE(var("cipher").is_none());
    EXPECT_TRUE(action(0).finished());
}

TEST_F(StringActionsTest, CopiesOfTheManualParametersGoToTheOptionalOutputs) {
    const json params{{"pmManager", false},
                      {"encryptionOption", "XOR"},
                      {"password", "pw"},
                      {"salt", "s"},
                      {"vector", "v"},
                      {"storePasswordResult", json{{"var", "back"}}},
                      {"storeVectorResult", json{{"var", "plain"}}}};
    run(json::array({game_object(json::array({encrypt_action(params)}))}));
    EXPECT_EQ(var("back"), Text(u"pw"));
    EXPECT_EQ(var("plain"), Text(u"v"));
}

}  // namespace
}  // namespace korvex::test
