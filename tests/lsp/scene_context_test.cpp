#include "scene_context.h"

#include <gtest/gtest.h>

#include "completion.h"
#include "document_store.h"

namespace korvex::lsp {
namespace {

const std::string kScene = R"({"format": "korvex-scene", "version": 1,
 "objects": [
  {"name": "A"},
  {"name": "B", "machines": [{"name": "M", "states": [{"name": "S", "actions": [{"class": "SetIntValue", "params": {"intVariable": {"var": "n"}}}]}]}]}
 ]})";

std::shared_ptr<const Analysis> reading(const std::string& text) {
    return std::make_shared<const Analysis>(analyse(std::make_shared<const std::string>(text), 1, 1));
}

std::vector<Role> roles(const Chain& chain) {
    std::vector<Role> out;
    for (const Step& s : chain) out.push_back(s.role);
    return out;
}

TEST(CursorContext, RolesDownToAParameter) {
    const auto a = reading(kScene);
    const auto ctx = cursor_context(a, kScene.size(), a->text.text(), kScene.find("\"n\"") + 1);
    EXPECT_EQ(roles(ctx->chain),
              (std::vector<Role>{Role::root, Role::list, Role::object, Role::list, Role::machine, Role::list, Role::state,
                                 Role::list, Role::action, Role::params, Role::param, Role::param_object}));
    EXPECT_EQ(ctx->chain.back().key, "intVariable");
    EXPECT_FALSE(ctx->in_key);
    EXPECT_EQ(ctx->fresh, nullptr);
}

TEST(CursorContext, AfterAnEditOnlyTheEnclosingEntryIsReadAgain) {
    const auto old = reading(kScene);
    // The edit (in B's machine) leaves the text before it, and B's start, where they were.
    std::string text = kScene;
    const std::size_t edit = text.find("\"S\"");
    text.replace(edit, 3, "\"Se\n");
    const auto ctx = cursor_context(old, edit, text, edit + 3);
    ASSERT_NE(ctx->fresh, nullptr);
    EXPECT_EQ(ctx->fresh->node(ctx->fresh->root()).begin, text.find("{\"name\": \"B\""));
    EXPECT_EQ(ctx->chain.back().role, Role::none);
    EXPECT_EQ(ctx->chain[ctx->chain.size() - 2].role, Role::state);
    EXPECT_EQ(ctx->chain.back().tree->string_value(ctx->chain.back().node), "Se");
    EXPECT_EQ(ctx->whole, &old->tree);
    // An edit before the entry's start: nothing of the old reading is trusted.
    const auto early = cursor_context(old, 0, text, edit + 3);
    ASSERT_NE(early->fresh, nullptr);
    EXPECT_EQ(early->fresh->node(early->fresh->root()).begin, 0u);
}

TEST(CompletionFits, VariablesOfTheParametersKind) {
    struct Case {
        const char* shape;
        const char* type;
        const char* enumeration;
        bool element;
        bool fits;
    };
    const Case cases[] = {
        {"int", "int", "", false, true},
        {"int", "float", "", false, false},
        {"int", "int[]", "", false, false},
        {"int constant", "int", "", false, false},
        {"game_object[]", "game_object[]", "", false, true},
        {"list of float", "float", "", true, true},
        {"list of float", "float", "", false, false},
        {"owner_or_game_object", "game_object", "", false, true},
        {"array", "text[]", "", false, true},
        {"array", "text", "", false, false},
        {"enum LogLevel", "enum", "LogLevel", false, true},
        {"enum LogLevel", "enum", "ButtonCheck", false, false},
    };
    for (const Case& c : cases) {
        CatalogField f;
        f.shape = c.shape;
        EXPECT_EQ(fits(VariableDecl{"v", c.type, c.enumeration, 0}, f, c.element), c.fits) << c.shape << " " << c.type;
    }
}

}  // namespace
}  // namespace korvex::lsp
