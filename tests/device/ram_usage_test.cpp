// RAMUsage and RamUse with a pinned byte count and with the real allocator's: the mebibyte figure,
// the authored value that lasts until the first frame update, the component RamUse keeps, and the
// error without one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvex/device/ram_usage.h"
#include "korvex/device/ram_use.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/services/memory_statistics.h"
#include "korvex/host/services/service_table.h"

#include "clock_support.h"

namespace korvex::test {
namespace {

class RamUsageTest : public ClockWorld {
protected:
    void pin_bytes(std::int64_t bytes) {
        world().services().set<MemoryStatistics>(std::make_unique<FixedMemoryStatistics>(bytes));
    }
    /// "Probe" with a RAMUsage (its authored fields `fields`) and a machine that copies its figure
    /// into "ram" on entering Read, and into "later" on entering Again a few frames on (or, with
    /// `loop`, into "ram" again on entering Read again).
    static std::string scene(const std::string& fields, const std::string& target = "\"Probe\"", bool loop = false) {
        const std::string after_pause = loop ? "Read" : "Again";
        return R"({"format": "korvex-scene", "version": 1, "objects": [
          {"name": "Probe", "components": [{"class": "RAMUsage", "fields": )" +
               fields + R"(}]},
          {"name": "Bare"},
          {"name": "Driver", "machines": [{"name": "Main",
            "variables": [{"name": "ram", "type": "float", "value": -1}, {"name": "later", "type": "float", "value": -1},
                          {"name": "target", "type": "game_object", "value": )" +
               target + R"(}],
            "states": [
              {"name": "Read", "actions": [{"class": "RamUse", "params": {"gameObject": {"var": "target"}, "ramUsage": {"var": "ram"}}}],
               "transitions": [{"event": "FINISHED", "to": "Pause"}]},
              {"name": "Pause", "actions": [{"class": "Wait", "params": {"time": 0.02}}],
               "transitions": [{"event": "FINISHED", "to": ")" +
               after_pause + R"("}]},
              {"name": "Again", "actions": [{"class": "RamUse", "params": {"gameObject": {"var": "target"}, "ramUsage": {"var": "later"}}}]}]}]}]})";
    }
    float ram() const { return var("ram").get<float>(); }
    float later() const { return var("later").get<float>(); }
    RAMUsage& component() { return *world().scene().find("Probe")->get_component<RAMUsage>(); }
};

TEST_F(RamUsageTest, ReportsMebibytesOfTheAllocatedCount) {
    struct Case {
        std::int64_t bytes;
        float mebibytes;
    };
    const Case cases[] = {{104'857'600, 100.0f},
                          {0, 0.0f},
                          {1'048'576, 1.0f},
                          {524'288, 0.5f},
                          // Converted to a float first: 2^24 + 1 bytes round to 2^24.
                          {16'777'217, 16.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        make_world();
        pin_bytes(c.bytes);
        load(scene("{}"));
        world().step();
        EXPECT_EQ(component().currentRAMUsage, c.mebibytes);
        EXPECT_EQ(component().GetAllocatedMemory(), c.mebibytes);
    }
}

TEST_F(RamUsageTest, AnEntryBeforeTheFirstFrameUpdateReadsTheInitialValue) {
    for (const char* fields : {"{}", R"({"currentRAMUsage": 7.5})"}) {
        SCOPED_TRACE(fields);
        make_world();
        pin_bytes(104'857'600);
        load(scene(fields));
        EXPECT_EQ(component().GetAllocatedMemory(), 100.0f);  // a fresh reading, not stored
        world().step();
        EXPECT_EQ(ram(), std::string(fields) == "{}" ? 0.0f : 7.5f);
        for (int i = 0; i < 4; ++i) world().step();
        EXPECT_EQ(later(), 100.0f);  // the figure of the frame updates since
    }
}

TEST_F(RamUsageTest, WithoutAComponentItLogsAndLeavesTheVariable) {
    load(scene("{}", "\"Bare\""));
    world().step();
    EXPECT_EQ(ram(), -1.0f);
    EXPECT_EQ(action_logged(LogLevel::Error), std::vector<std::string>{std::string(RamUse::kNoComponent)});
    EXPECT_EQ(world().machines()[0]->active_state()->name(), "Pause");  // it finished all the same
}

TEST_F(RamUsageTest, AnEntryWithNoObjectReusesTheComponentOfAnEarlierOne) {
    pin_bytes(2 * 1'048'576);
    load(scene("{}", "\"Probe\"", true));
    world().step();
    EXPECT_EQ(ram(), 0.0f);
    auto* machine = world().machines()[0];
    machine->find_variable("target")->set_value(Scalar(ObjectRef()));
    machine->find_variable("ram")->set_value(Scalar(-1.0f));
    for (int i = 0; i < 4; ++i) world().step();
    EXPECT_EQ(ram(), 2.0f);
    EXPECT_TRUE(action_logged(LogLevel::Error).empty());
    const auto& ram_use = static_cast<const RamUse&>(*machine->states()[0]->actions()[0]);
    EXPECT_EQ(ram_use.ramUsageComponent(), &component());
    // The dump shows the kept component by its object, with the figure it copied.
    const auto dump = world_json(world());
    EXPECT_EQ(dump["machines"][0]["actions"], nlohmann::ordered_json::parse(R"([
        {"in_state": "Read", "index": 0, "class": "RamUse", "state": {"ramUsageComponent": "Probe"}},
        {"in_state": "Again", "index": 0, "class": "RamUse", "state": {"ramUsageComponent": null}}])"));
    EXPECT_EQ(dump["memory"], nlohmann::ordered_json::parse(R"({"allocated_bytes": 2097152, "measure": "fixed"})"));
    // The object that carried it is gone: nothing is kept any more.
    world().scene().destroy(*world().scene().find("Probe"));
    world().step();
    EXPECT_EQ(ram_use.ramUsageComponent(), nullptr);
}

TEST(AllocatorMemoryStatistics, CountsABlockWhileItIsHeld) {
    World world(clock_test_registry());
    const MemoryStatistics& memory = world.services().get<MemoryStatistics>();
    const std::int64_t before = memory.allocated_bytes();
    constexpr std::size_t kBlock = 64u << 20;
    auto block = std::make_unique<std::vector<char>>(kBlock, 'x');
    const std::int64_t held = memory.allocated_bytes();
    EXPECT_GE(held - before, static_cast<std::int64_t>(kBlock)) << memory.measure();
    block.reset();
    EXPECT_LT(memory.allocated_bytes(), held);
}

}  // namespace
}  // namespace korvex::test
