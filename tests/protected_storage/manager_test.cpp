// The settings manager: validation, key generation and publishing into the settings block.

#include <algorithm>

#include "korvex/host/scene/game_object.h"
#include "protected_storage_support.h"

namespace korvex::test {
namespace {

using Manager = PlayerPref_Encryption_Component;

class ManagerTest : public ProtectedStorageTest {
protected:
    /// A manager configured by `setup` before its creation hook publishes.
    template <class Setup>
    Manager& add_manager(Setup setup) {
        GameObject& g = world_->scene().create("KorvexPlayerPrefsManager");
        g.set_active(false);
        Manager& m = g.add_component<Manager>();
        setup(m);
        g.set_active(true);
        return m;
    }
    Manager& add_manager() {
        return add_manager([](Manager&) {});
    }
    std::size_t errors() const {
        return static_cast<std::size_t>(std::count_if(log_->lines.begin(), log_->lines.end(),
                                                      [](const LogLine& l) { return l.level == LogLevel::Error; }));
    }
    static bool hex_only(const Text& t) {
        return std::all_of(t.view().begin(), t.view().end(),
                           [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
    }
};

constexpr std::string_view kSizeError = "Please enter in 'secondary key size' a number more than 0.";
constexpr std::string_view kQuantityError = "Please enter in 'secondary key' quantity(size) a number more than 0.";
constexpr std::string_view kNothingError = "Nothing selected in the Encryption type checkbox.";

TEST_F(ManagerTest, ValidationSetsTheSelectionCodeAndWritesItsErrorLines) {
    struct Case {
        const char* name;
        bool md5, cipher;
        Manager::Choice choice;
        int secondary_size;
        int secondary_count;
        int code;
        std::string_view error;  // empty: no error line
    };
    // In MD5 mode the accepted secondary key size runs from 3 to 32 inclusive: 2 and 33 draw the
    // size error. The first row has both a zero size and a zero count yet expects a single line,
    // so the size is reported ahead of the count.
    const Case cases[] = {
        {"new component, size 0", true, false, Manager::Choice{}, 0, 0, 1, kSizeError},
        {"md5 wins over cipher mode", true, true, Manager::Choice::AES, 4, 2, 1, {}},
        {"md5 with no secondary keys", true, false, Manager::Choice{}, 4, 0, 1, kQuantityError},
        {"size 3 passes", true, false, Manager::Choice{}, 3, 1, 1, {}},
        {"size 32 passes", true, false, Manager::Choice{}, 32, 1, 1, {}},
        {"size 2 fails", true, false, Manager::Choice{}, 2, 1, 1, kSizeError},
        {"size 33 fails", true, false, Manager::Choice{}, 33, 1, 1, kSizeError},
        {"both off", false, false, Manager::Choice::AES, 0, 0, 0, kNothingError},
        {"cipher RC2", false, true, Manager::Choice::RC2, 0, 0, 4, {}},
        {"cipher XOR", false, true, Manager::Choice::XOR, 0, 0, 7, {}},
        {"cipher, nothing chosen keeps the code", false, true, Manager::Choice{}, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_->lines.clear();
        // A new manager per row, because a cipher mode with no choice leaves the code as it was:
        // on a reused manager the last row would find the 7 of the XOR row instead of 1.
        Manager& m = add_manager();
        // Drops whatever creation logged, so errors() counts only the lines that GenerateKey
        // writes.
        log_->lines.clear();
        m.MD5Encrypt = c.md5;
        m.cryptography = c.cipher;
        m.choice = c.choice;
        m.secondaryKeySize = c.secondary_size;
        // Validation looks at how many keys there are, not at their length: one "k" passes with a
        // size of 32.
        m.secondaryKey.assign(static_cast<std::size_t>(c.secondary_count), Text(u"k"));
        m.GenerateKey();
        EXPECT_EQ(m.encryptionSelect, c.code);
        EXPECT_EQ(errors(), c.error.empty() ? 0u : 1u);
        if (!c.error.empty()) {
            EXPECT_TRUE(logged(LogLevel::Error, c.error));
        }
    }
}

TEST_F(ManagerTest, ValidationForcesTheVectorLengthThatKeyGenerationThenRecomputes) {
    Manager& m = add_manager();
    m.MD5Encrypt = false;
    m.cryptography = true;
    m.choice = Manager::Choice::Rijndael;
    m.keyCryptoSize = Manager::OtherKeySize::Char32;
    m.encryptionLoop = Manager::EncryptionLoop::loop4x;
    m.GenerateKey();
    // Has to be read before GenerateKey_action, which replaces the forced 16 with the 32 that
    // Char32 selects.
    EXPECT_EQ(m.charInt, 16);
    EXPECT_EQ(m.encryptionLoopSelect, 4);
    m.GenerateKey_action();
    EXPECT_EQ(m.charInt, 32);
    EXPECT_EQ(m.saltKey.size(), 32u);
    EXPECT_EQ(m.vectorKey.size(), 32u);
    // Equal texts would mean that one generated value served as both salt and vector.
    EXPECT_NE(m.saltKey, m.vectorKey);
}

TEST_F(ManagerTest, KeyGenerationCutsEveryKeyFromFreshUuids) {
    struct Case {
        Manager::PrimeryKeySize size;
        Manager::EncryptionLoop loop;
        std::size_t primary, loops, loop_length;
    };
    // Loop keys are as long as the primary key up to 32, the digits in one UUID text: a primary of
    // 24 gives 24, while 64 and 128 both give 32. The first row has no loop keys, so its loop
    // length is never compared.
    const Case cases[] = {
        {Manager::PrimeryKeySize::Char16, Manager::EncryptionLoop::loop0x, 16, 0, 0},
        {Manager::PrimeryKeySize::Char24, Manager::EncryptionLoop::loop2x, 24, 2, 24},
        {Manager::PrimeryKeySize::Char64, Manager::EncryptionLoop::loop6x, 64, 6, 32},
        {Manager::PrimeryKeySize::Char128, Manager::EncryptionLoop::loop8x, 128, 8, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primary);
        Manager& m = add_manager();
        m.MD5Encrypt = true;
        m.secondaryKeySize = 5;
        // Empty entries suffice: their number sets how many keys are generated, and
        // secondaryKeySize sets the length of each.
        m.secondaryKey.assign(3, Text());
        m.primerykeySize = c.size;
        m.encryptionLoop = c.loop;
        m.GenerateKey();
        m.GenerateKey_action();
        EXPECT_EQ(m.primaryKey.size(), c.primary);
        EXPECT_TRUE(hex_only(m.primaryKey));
        // A fatal check on the count, since with no loop keys the loop below would pass without
        // testing anything.
        ASSERT_EQ(m.LoopKey.size(), c.loops);
        for (const Text& k : m.LoopKey) {
            EXPECT_EQ(k.size(), c.loop_length);
            EXPECT_TRUE(hex_only(k));
        }
        ASSERT_EQ(m.secondaryKey.size(), 3u);  // the authored count stays
        for (const Text& k : m.secondaryKey) EXPECT_EQ(k.size(), 5u);
        EXPECT_NE(m.secondaryKey[0], m.secondaryKey[1]);
        EXPECT_GE(m.caesarKeyint, 2);
        EXPECT_LE(m.caesarKeyint, 30);
        EXPECT_TRUE(m.randomKey.is_none());
        EXPECT_EQ(Manager::MD5EncryptSelect, true);
        if (c.primary == 128) {
            // The second pair of scratch halves is kept; the first was emptied.
            EXPECT_EQ(m.charTemp01.size(), 32u);
            // A 128-character key is four 32-character halves in two pairs; the second pair starts
            // at offset 64, its latter half at 96.
            EXPECT_EQ(m.primaryKey.view().substr(64, 32), m.charTemp01.view());
            EXPECT_EQ(m.primaryKey.view().substr(96, 32), m.charTemp02.view());
        }
    }
}

TEST_F(ManagerTest, UuidTextsAreVersion4HexWithoutSeparators) {
    const Text a = uuid_text(), b = uuid_text();
    ASSERT_EQ(a.size(), 32u);
    EXPECT_TRUE(hex_only(a));
    // In the 8-4-4-4-12 UUID layout without hyphens, the version digit falls at index 8 + 4 = 12
    // and the variant digit at 16, where version 4 allows only 8, 9, a or b.
    EXPECT_EQ(a[12], u'4');
    EXPECT_NE(std::u16string_view(u"89ab").find(a[16]), std::u16string_view::npos);
    EXPECT_NE(a, b);
}

TEST_F(ManagerTest, PublishingFillsTheSettingsBlockByTheSelectionCode) {
    struct Case {
        int code;
        const char* bits;   // keysizeBits
        const char* bits2;  // keysizeBits2
        const char* hash;
        int published_bits;
        const char16_t* hash_name;
    };
    const Case cases[] = {
        {2, "bits256", "bits128", "SH1", 256, u"SHA1"},      {2, "bits192", "bits192", "SHA384", 192, u"SHA384"},
        {5, "bits256", "bits192", "SHA512", 192, u"SHA512"}, {5, "bits256", "bits128", "SHA256", 128, u"SHA256"},
        {4, "bits256", "bits192", "MD5", 128, u"MD5"},       {7, "bits256", "bits192", "SH1", 128, u"SHA1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        World world(world_registry_);
        const json scene{{"format", "korvex-scene"},
                         {"version", 1},
                         {"objects", json::array({manager_object(json{{"MD5Encrypt", false},
                                                                      {"encryptionSelect", c.code},
                                                                      {"keysizeBits", c.bits},
                                                                      {"keysizeBits2", c.bits2},
                                                                      {"hashLevel", c.hash},
                                                                      {"caesarKeyint", 9},
                                                                      {"saltKey", "salt"},
                                                                      {"vectorKey", "vector"},
                                                                      {"primaryKey", "pk"}})})}};
        ASSERT_TRUE(load_scene_text(scene.dump(), "t.json", world).ok());
        EXPECT_EQ(Manager::keysizeBitsSelect, c.published_bits);
        EXPECT_EQ(Manager::hashLevelselect, Text(c.hash_name));
        EXPECT_EQ(Manager::caesarKey, 9);
        EXPECT_EQ(Manager::saltKeyStat, Text(u"salt"));
        EXPECT_EQ(Manager::vectorKeyStat, Text(u"vector"));
        auto& m = *world.scene().find("KorvexPlayerPrefsManager")->get_component<Manager>();
        EXPECT_EQ(m.data2, Text(u"pk"));
        EXPECT_TRUE(m.game_object().keep_alive());
    }
}

TEST_F(ManagerTest, PublishingAgainMapsTheStoredHashCodeNotTheHashLevel) {
    Manager& m = add_manager([](Manager& c) {
        c.MD5Encrypt = false;
        c.hashLevel = Manager::HashLevel::MD5;
    });
    // Creation turned the hash level into the stored code 5, and later publishing reads that code.
    EXPECT_EQ(m.hashLevelvalue, 5);
    EXPECT_EQ(Manager::hashLevelselect, Text(u"MD5"));
    m.hashLevel = Manager::HashLevel::SHA512;
    m.PM_manager_action();
    // hashLevel now says SHA512, but the stored code is still 5, so the name stays MD5.
    EXPECT_EQ(Manager::hashLevelselect, Text(u"MD5"));
    m.hashLevelvalue = 9;  // not a hash code: the name stays
    m.PM_manager_action();
    EXPECT_EQ(Manager::hashLevelselect, Text(u"MD5"));
}

TEST_F(ManagerTest, Md5ModeHandsThePrimaryAndSecondaryKeysToTheChecksummedStore) {
    ChecksummedPreferenceStore& store = world_->checked_preferences();
    store.set_private_key(Text(u"before"));
    store.set_int("lives", 3);

    add_manager([](Manager& m) {  // MD5 mode off: the store keeps its keys
        m.MD5Encrypt = false;
        m.primaryKey = Text(u"other");
    });
    EXPECT_EQ(store.get_int("lives"), 3);

    add_manager([](Manager& m) {
        m.primaryKey = Text(u"after");
        m.secondaryKey = {Text(u"s1"), Text(u"s2")};
    });
    EXPECT_TRUE(Manager::temp.is_none());
    EXPECT_EQ(store.get_int("lives"), std::nullopt);  // checked under the old key
    EXPECT_TRUE(logged(LogLevel::Warning, "lives"));
    store.set_int("lives", 4);
    EXPECT_EQ(store.get_int("lives"), 4);
    EXPECT_TRUE(never_logged("after"));
}

}  // namespace
}  // namespace korvex::test
