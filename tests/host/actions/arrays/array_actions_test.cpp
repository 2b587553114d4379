// The array actions, loaded from scene JSON and run over frames.

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/actions/action_scene.h"

namespace korvex::test {
namespace {

class ArrayActions : public ActionScene {
protected:
    /// A machine whose state "Run" holds `actions`; its events go to the states of their names.
    LoadResult load_run(
        const std::string& actions,
        const std::string& loop = R"({"class": "AddToInt", "params": {"intVariable": {"var": "n"}, "amount": 1}})") {
        return load_objects(
            machine_object(kVariables,
                           R"({"name": "Run", "actions": [)" + actions +
                               R"(], "transitions": [{"event": "FINISHED", "to": "Done"}, {"event": "YES", "to": "Yes"},
                    {"event": "NO", "to": "No"}, {"event": "OUT", "to": "Out"}, {"event": "LOOP", "to": "Loop"},
                    {"event": "END", "to": "End"}]}, {"name": "Done"}, {"name": "Yes"}, {"name": "No"},
                    {"name": "Out"}, {"name": "End", "transitions": [{"event": "GO", "to": "Run"}]},
                    {"name": "Loop", "actions": [)" +
                               loop + R"(], "transitions": [{"event": "FINISHED", "to": "Run"}]})",
                           R"(["YES", "NO", "OUT", "LOOP", "END", "GO"])"));
    }
    static constexpr const char* kVariables = R"({"name": "ints", "type": "int[]", "value": [3, 1, 2, 1]},
        {"name": "floats", "type": "float[]", "value": [0.5, -2, 7]}, {"name": "texts", "type": "text[]", "value": ["b", "", "a", null, "B"]},
        {"name": "empty", "type": "int[]"}, {"name": "i", "type": "int", "value": 9}, {"name": "n", "type": "int"}, {"name": "f", "type": "float"},
        {"name": "t", "type": "text"}, {"name": "yes", "type": "bool"}, {"name": "colors", "type": "color[]", "value": []},
        {"name": "seen", "type": "text[]"}, {"name": "indexes", "type": "int[]"})";
};

struct ArrayCase {
    const char* name;
    std::string action;
    std::vector<std::pair<const char*, const char*>> expected;  // variable, its dump JSON after the frames
    const char* state = "Done";
    std::function<void(StateMachine&)> setup = {};
};

TEST_F(ArrayActions, EachActionOverItsEdgeCases) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<ArrayCase> cases = {
        {"add", R"({"class": "ArrayAdd", "params": {"array": {"var": "ints"}, "intValue": 5}})", {{"ints", "[3,1,2,1,5]"}}},
        {"add to an empty array",
         R"({"class": "ArrayAdd", "params": {"array": {"var": "colors"}, "colorValue": [1, 0, 0, 1]}})",
         {{"colors", "[[1.0,0.0,0.0,1.0]]"}}},
        {"insert at the end appends",
         R"({"class": "ArrayInsert", "params": {"array": {"var": "ints"}, "index": 4, "intValue": 8}})",
         {{"ints", "[3,1,2,1,8]"}}},
        {"insert past the end changes nothing and sends the event",
         R"({"class": "ArrayInsert", "params": {"array": {"var": "ints"}, "index": 5, "intValue": 8, "outOfRangeEvent": "OUT"}})",
         {{"ints", "[3,1,2,1]"}},
         "Out"},
        {"remove at",
         R"({"class": "ArrayRemoveAt", "params": {"array": {"var": "texts"}, "index": 0}})",
         {{"texts", R"(["","a",null,"B"])"}}},
        {"remove at a negative index",
         R"({"class": "ArrayRemoveAt", "params": {"array": {"var": "ints"}, "index": -1, "outOfRangeEvent": "OUT"}})",
         {{"ints", "[3,1,2,1]"}},
         "Out"},
        {"remove at in an empty array",
         R"({"class": "ArrayRemoveAt", "params": {"array": {"var": "empty"}, "index": 0, "outOfRangeEvent": "OUT"}})",
         {{"empty", "[]"}},
         "Out"},
        {"remove the first equal value",
         R"({"class": "ArrayRemoveValue", "params": {"array": {"var": "ints"}, "intValue": 1}})",
         {{"ints", "[3,2,1]"}}},
        {"remove every equal value",
         R"({"class": "ArrayRemoveValue", "params": {"array": {"var": "ints"}, "intValue": 1, "everyOccurrence": true}})",
         {{"ints", "[3,2]"}}},
        {"remove a value that is not there",
         R"({"class": "ArrayRemoveValue", "params": {"array": {"var": "texts"}, "textValue": "c", "notFoundEvent": "NO"}})",
         {{"texts", R"(["b","","a",null,"B"])"}},
         "No"},
        {"get",
         R"({"class": "ArrayGet", "params": {"array": {"var": "texts"}, "index": 2, "textValue": {"var": "t"}}})",
         {{"t", R"("a")"}}},
        {"get past the end leaves the variable",
         R"({"class": "ArrayGet", "params": {"array": {"var": "ints"}, "index": 4, "intValue": {"var": "i"}, "outOfRangeEvent": "OUT"}})",
         {{"i", "9"}},
         "Out"},
        {"set",
         R"({"class": "ArraySet", "params": {"array": {"var": "floats"}, "index": 2, "floatValue": 0.25}})",
         {{"floats", "[0.5,-2.0,0.25]"}}},
        {"set past the end changes nothing and sends the event",
         R"({"class": "ArraySet", "params": {"array": {"var": "floats"}, "index": 3, "floatValue": 0.25, "outOfRangeEvent": "OUT"}})",
         {{"floats", "[0.5,-2.0,7.0]"}},
         "Out"},
        {"length of an empty array",
         R"({"class": "ArrayLength", "params": {"array": {"var": "empty"}, "storeResult": {"var": "i"}}})",
         {{"i", "0"}}},
        {"contains none but not empty text",
         R"({"class": "ArrayContains", "params": {"array": {"var": "texts"}, "textValue": {"var": "t"}, "storeResult": {"var": "yes"},
             "trueEvent": "YES", "falseEvent": "NO"}})",
         {{"yes", "true"}},
         "Yes"},
        {"NaN is never found",
         R"({"class": "ArrayContains", "params": {"array": {"var": "floats"}, "floatValue": {"var": "f"}, "storeResult": {"var": "yes"},
             "falseEvent": "NO"}})",
         {{"yes", "false"}},
         "No",
         [nan](StateMachine& m) {
             m.find_variable("floats")->array().set(1, nan);
             m.find_variable("f")->set_value(nan);
         }},
        {"index of the first occurrence",
         R"({"class": "ArrayIndexOf", "params": {"array": {"var": "ints"}, "intValue": 1, "storeIndex": {"var": "i"}}})",
         {{"i", "1"}}},
        {"index of a missing value is -1",
         R"({"class": "ArrayIndexOf", "params": {"array": {"var": "empty"}, "intValue": 1, "storeIndex": {"var": "i"}, "notFoundEvent": "NO"}})",
         {{"i", "-1"}},
         "No"},
        {"clear", R"({"class": "ArrayClear", "params": {"array": {"var": "texts"}}})", {{"texts", "[]"}}},
        {"sort ints, stable", R"({"class": "ArraySort", "params": {"array": {"var": "ints"}}})", {{"ints", "[1,1,2,3]"}}},
        {"sort floats descending with NaN last",
         R"({"class": "ArraySort", "params": {"array": {"var": "floats"}, "descending": true}})",
         {{"floats", "[7.0,-2.0,null]"}},
         "Done",
         [nan](StateMachine& m) { m.find_variable("floats")->array().set(0, nan); }},
        {"sort an empty array", R"({"class": "ArraySort", "params": {"array": {"var": "empty"}}})", {{"empty", "[]"}}},
        {"shuffle an empty array", R"({"class": "ArrayShuffle", "params": {"array": {"var": "empty"}}})", {{"empty", "[]"}}},
        {"sort texts by code units, none first",
         R"({"class": "ArraySort", "params": {"array": {"var": "texts"}}})",
         {{"texts", R"([null,"","B","a","b"])"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult loaded = load_run(c.action);
        ASSERT_TRUE(loaded.ok()) << first_error(loaded);
        if (c.setup) c.setup(m());
        world_->step();
        for (const auto& [name, json] : c.expected) EXPECT_EQ(value(name), json) << name;
        EXPECT_EQ(state(), c.state);
    }
}

TEST_F(ArrayActions, AnIndexOutsideTheArrayIsLoggedWithTheSize) {
    ASSERT_TRUE(
        load_run(R"({"class": "ArrayGet", "params": {"array": {"var": "ints"}, "index": 4, "intValue": {"var": "i"}}})")
            .ok());
    world_->step();
    EXPECT_THAT(log_text(), testing::HasSubstr("index 4 is outside array \"ints\" (4 elements)"));
    EXPECT_EQ(state(), "Done");  // no event given: the action still finishes
}

TEST_F(ArrayActions, AValueSlotOfAnotherKindIsRefusedAtLoadOrIsAHostFailure) {
    // An array variable's kind is known when the scene loads.
    const LoadResult wrong = load_run(R"({"class": "ArrayAdd", "params": {"array": {"var": "ints"}, "textValue": "x"}})");
    EXPECT_THAT(first_error(wrong),
                testing::HasSubstr("params/array: an int array takes its value from intValue, which is not set"));
    const LoadResult sort = load_run(R"({"class": "ArraySort", "params": {"array": {"var": "colors"}}})");
    EXPECT_THAT(first_error(sort), testing::HasSubstr("params/array: a color array cannot be sorted (int, float or text)"));
    const LoadResult get =
        load_run(R"({"class": "ArrayGet", "params": {"array": {"var": "texts"}, "intValue": {"var": "i"}}})");
    EXPECT_THAT(first_error(get), testing::HasSubstr("a text array takes its value from textValue, which is not set"));

    // A constant array is checked when the action runs: the hook stops, nothing changes.
    ASSERT_TRUE(
        load_run(R"({"class": "ArrayIndexOf", "params": {"array": [1, 2], "textValue": "x", "storeIndex": {"var": "i"}}})")
            .ok());
    world_->step();
    EXPECT_THAT(log_text(), testing::HasSubstr("takes its value from"));
    EXPECT_EQ(value("i"), "9");
    EXPECT_EQ(state(), "Run");
}

TEST_F(ArrayActions, ForEachDeliversEveryElementThenFinishesAndStartsOver) {
    // Run -LOOP-> Loop (appends the element and its index) -FINISHED-> Run ... -END-> End.
    const std::string for_each =
        R"({"class": "ArrayForEach", "params": {"array": {"var": "texts"}, "textValue": {"var": "t"},
        "storeIndex": {"var": "i"}, "loopEvent": "LOOP", "finishedEvent": "END"}})";
    ASSERT_TRUE(load_run(for_each, R"({"class": "ArrayAdd", "params": {"array": {"var": "seen"}, "textValue": {"var": "t"}}},
        {"class": "ArrayAdd", "params": {"array": {"var": "indexes"}, "intValue": {"var": "i"}}})")
                    .ok());
    for (int frame = 0; frame < 20 && state() != "End"; ++frame) world_->step();
    EXPECT_EQ(state(), "End");
    EXPECT_EQ(value("seen"), R"(["b","","a",null,"B"])");
    EXPECT_EQ(value("indexes"), "[0,1,2,3,4]");

    // The next entry starts over from the first element.
    m().find_variable("seen")->array().clear();
    m().send_event("GO");
    for (int frame = 0; frame < 20 && state() != "End"; ++frame) world_->step();
    EXPECT_EQ(value("seen"), R"(["b","","a",null,"B"])");
}

TEST_F(ArrayActions, ForEachOverAnEmptyArrayOrOneThatShrinks) {
    struct Case {
        const char* array;
        const char* loop;
        const char* loops;  // the value of n at the end
    } cases[] = {
        {"empty", R"({"class": "AddToInt", "params": {"intVariable": {"var": "n"}, "amount": 1}})", "0"},
        // Each pass removes the first element: 3 is delivered, then 2 (index 1 of [1, 2, 1]), then the end.
        {"ints", R"({"class": "AddToInt", "params": {"intVariable": {"var": "n"}, "amount": 1}},
                    {"class": "ArrayRemoveAt", "params": {"array": {"var": "ints"}, "index": 0}})",
         "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.array);
        ASSERT_TRUE(load_run(std::string(R"({"class": "ArrayForEach", "params": {"array": {"var": ")") + c.array +
                                 R"("}, "intValue": {"var": "i"}, "loopEvent": "LOOP", "finishedEvent": "END"}})",
                             c.loop)
                        .ok());
        for (int frame = 0; frame < 20 && state() != "End"; ++frame) world_->step();
        EXPECT_EQ(state(), "End");
        EXPECT_EQ(value("n"), c.loops);
    }
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

TEST_F(ArrayActions, ShuffleIsASeededPermutation) {
    const auto shuffled = [&](const char* array, int seed) {
        EXPECT_TRUE(
            load_objects(
                machine_object(
                    R"({"name": "a", "type": "int[]", "value": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
                                        {"name": "one", "type": "text[]", "value": ["x"]}, {"name": "none", "type": "int[]"})",
                    std::string(R"({"name": "Run", "actions": [{"class": "ArrayShuffle", "params": {"array": {"var": ")") +
                        array + R"("}}}]})"),
                R"({"delta_time": 0.1, "seed": )" + std::to_string(seed) + "}")
                .ok());
        world_->step();
        return value(array);
    };
    const std::string first = shuffled("a", 7);
    EXPECT_EQ(shuffled("a", 7), first);  // the same seed, the same order
    EXPECT_NE(first, "[0,1,2,3,4,5,6,7,8,9]");
    EXPECT_NE(shuffled("a", 8), first);
    // A permutation: every element once.
    Array& a = m().find_variable("a")->array();
    std::vector<int> sorted;
    for (std::size_t i = 0; i < a.size(); ++i) sorted.push_back(a.get<int>(i));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(shuffled("one", 7), R"(["x"])");
    EXPECT_EQ(shuffled("none", 7), "[]");
}

}  // namespace
}  // namespace korvex::test
