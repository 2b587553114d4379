// The service table: defaults made at first use, replacement, and destruction newest first.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvex/host/services/service_table.h"

namespace korvex {
namespace {

struct Named {
    Named(std::string n, std::vector<std::string>& log) : name(std::move(n)), gone(log) {}
    virtual ~Named() { gone.push_back(name); }
    std::string name;
    std::vector<std::string>& gone;
};
struct First : Named {
    using Named::Named;
};
struct Second : Named {
    using Named::Named;
};

TEST(ServiceTable, MakesTheDefaultOnceAndOnlyWhenAsked) {
    std::vector<std::string> gone;
    int made = 0;
    ServiceTable table;
    table.set_default<First>([&] {
        ++made;
        return std::make_unique<First>("default", gone);
    });
    EXPECT_EQ(table.find<First>(), nullptr);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(table.get<First>().name, "default");
    EXPECT_EQ(&table.get<First>(), table.find<First>());
    EXPECT_EQ(made, 1);
    EXPECT_THROW(table.get<Second>(), std::logic_error);
}

TEST(ServiceTable, SetReplacesAndNullBringsBackTheDefault) {
    std::vector<std::string> gone;
    ServiceTable table;
    table.set_default<First>([&] { return std::make_unique<First>("default", gone); });
    table.set(std::make_unique<First>("host's", gone));
    EXPECT_EQ(table.get<First>().name, "host's");
    table.set(std::make_unique<First>("another", gone));
    EXPECT_EQ(gone, std::vector<std::string>{"host's"});
    table.set<First>(nullptr);
    EXPECT_EQ(table.get<First>().name, "default");
}

TEST(ServiceTable, DestroysNewestFirstSoALaterServiceMayUseAnEarlierOne) {
    std::vector<std::string> gone;
    {
        ServiceTable table;
        table.set_default<Second>([&] { return std::make_unique<Second>("second", gone); });
        table.set(std::make_unique<First>("first", gone));
        table.get<Second>();
        table.set(std::make_unique<First>("first again", gone));  // now the newest
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"first", "first again", "second"}));
}

}  // namespace
}  // namespace korvex
