// Wall times as the runner and scene settings write them: the forms accepted, the dates and times
// refused, and the text they are shown as again.

#include <gtest/gtest.h>

#include <string>

#include "korvex/host/services/time_settings.h"

namespace korvex::test {
namespace {

TEST(WallTime, ReadsDatesTimesAndOffsets) {
    struct Case {
        const char* text;
        const char* shown;  ///< format_wall_time of what was read
    };
    const Case cases[] = {
        {"2024-12-31T10:00:00", "2024-12-31T10:00:00"},
        {"2024-12-31", "2024-12-31T00:00:00"},
        {"2024-12-31T10:00", "2024-12-31T10:00:00"},
        {"2024-02-29T23:59:59.9999999", "2024-02-29T23:59:59.9999999"},
        {"2024-12-31T10:00:00.5Z", "2024-12-31T10:00:00.5Z"},
        {"2024-12-31T10:00:00+05:30", "2024-12-31T10:00:00+05:30"},
        {"0001-01-01T00:00:00-18:00", "0001-01-01T00:00:00-18:00"},
        {"9999-12-31T23:59:59", "9999-12-31T23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_wall_time(c.text);
        ASSERT_TRUE(std::holds_alternative<WallTime>(parsed)) << std::get<std::string>(parsed);
        const WallTime& w = std::get<WallTime>(parsed);
        EXPECT_EQ(format_wall_time(w.ticks, w.utc_offset_seconds), c.shown);
    }
}

TEST(WallTime, RefusesWhatIsNoDateOrTime) {
    struct Case {
        const char* text;
        const char* message_start;
    };
    const Case cases[] = {
        {"", "expected a wall time as YYYY-MM-DDTHH:MM:SS"},
        {"31.12.2024", "expected a wall time"},
        {"2024-12-31 10:00:00", "expected a wall time"},  // a space instead of T
        {"2024-12-31T10", "expected a wall time"},
        {"2024-12-31T10:00:00.", "expected a wall time"},
        {"2024-12-31T10:00:00.12345678", "expected a wall time"},
        {"2024-12-31T10:00:00+0100", "expected a wall time"},
        {"2024-12-31T10:00:00z", "expected a wall time"},
        {"2023-02-29T00:00:00", "\"2023-02-29T00:00:00\" is no date"},
        {"0000-01-01", "\"0000-01-01\" is no date"},
        {"2024-00-10", "\"2024-00-10\" is no date"},
        {"2024-12-31T24:00:00", "\"2024-12-31T24:00:00\" is no time of day"},
        {"2024-12-31T23:59:60", "\"2024-12-31T23:59:60\" is no time of day"},
        {"2024-12-31T10:00:00+18:01", "the offset of \"2024-12-31T10:00:00+18:01\" is beyond 18 hours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_wall_time(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_EQ(std::get<std::string>(parsed).rfind(c.message_start, 0), 0u) << std::get<std::string>(parsed);
    }
}

}  // namespace
}  // namespace korvex::test
