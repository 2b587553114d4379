// GetCurrentDayInfo and GetCurrentWeekOfYearAutoLocale in scenes that pin the clock and the locale
// in their settings, with ICU's real zone, locale and calendar data.

#include <gtest/gtest.h>

#include <string>

#include "korvex/host/services/time_settings.h"

#include "clock_support.h"

namespace korvex::test {
namespace {

class CalendarActionsTest : public ClockWorld {
protected:
    /// A scene whose one state reads the day and the week into "day", "doy" and "week".
    static std::string scene(const std::string& settings) {
        return R"({"format": "korvex-scene", "version": 1, "settings": )" + settings + R"(,
          "objects": [{"name": "Clock", "machines": [{"name": "Main",
            "variables": [{"name": "day", "type": "text"}, {"name": "doy", "type": "int"},
                          {"name": "week", "type": "int"}],
            "states": [{"name": "Read", "actions": [
              {"class": "GetCurrentDayInfo", "params": {"dayOfWeek": {"var": "day"}, "dayOfYear": {"var": "doy"}}},
              {"class": "GetCurrentWeekOfYearAutoLocale", "params": {"weekOfYear": {"var": "week"}}}]}]}]}]})";
    }
    void run(const std::string& settings) {
        make_world();
        load(scene(settings));
        world().step();
    }
    std::string day() const { return var("day").get<Text>().to_utf8(); }
    int doy() const { return var("doy").get<int>(); }
    int week() const { return var("week").get<int>(); }
};

TEST_F(CalendarActionsTest, DayNamesAreEnglishAndTheDayOfYearGregorianWhateverTheLocale) {
    struct Case {
        const char* now;
        const char* locale;
        const char* day;
        int doy;
    };
    const Case cases[] = {
        {"2024-12-31T10:00:00", "fa-IR", "Tuesday", 366},  // 31 December of a leap year
        {"2024-01-01T00:00:00", "ar-SA", "Monday", 1},    {"2023-12-31T23:59:59", "de_DE", "Sunday", 365},
        {"2024-02-29T12:00:00", "ja_JP", "Thursday", 60}, {"2025-03-01T08:00:00", "ru_RU", "Saturday", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now + std::string(" ") + c.locale);
        run(std::string(R"({"now": ")") + c.now + R"(", "time_zone": "Europe/Berlin", "locale": ")" + c.locale + R"("})");
        EXPECT_EQ(day(), c.day);
        EXPECT_EQ(doy(), c.doy);
    }
}

TEST_F(CalendarActionsTest, TheLocalDateIsTheZones) {
    // 23:30 UTC on 31 December 2024 is already 1 January in Tokyo and still 31 December in New York.
    run(R"({"now": "2024-12-31T23:30:00Z", "time_zone": "Asia/Tokyo", "locale": "en_US"})");
    EXPECT_EQ(day(), "Wednesday");
    EXPECT_EQ(doy(), 1);
    EXPECT_EQ(week(), 1);
    run(R"({"now": "2024-12-31T23:30:00Z", "time_zone": "America/New_York", "locale": "en_US"})");
    EXPECT_EQ(day(), "Tuesday");
    EXPECT_EQ(doy(), 366);
    EXPECT_EQ(week(), 53);
}

TEST_F(CalendarActionsTest, WeeksFollowTheLocalesCalendarRuleAndFirstDay) {
    struct Case {
        const char* settings;
        int week;
    };
    const Case cases[] = {
        // Monday and at least four days in the first week: 31 December 2024 is week 53, not week 1.
        {R"("locale": "de_DE", "now": "2024-12-31T10:00:00")", 53},
        {R"("locale": "de_DE", "now": "2021-01-01T10:00:00")", 53},
        {R"("locale": "de_DE", "now": "2021-01-04T10:00:00")", 1},
        // Sunday and the first-day rule.
        {R"("locale": "en_US", "now": "2024-12-31T10:00:00")", 53},
        // Overrides of the first day and the rule: week 1 of 2024 began on Sunday 7 January.
        {R"("locale": "de_DE", "first_day": "Sunday", "week_rule": "FirstFullWeek", "now": "2024-12-31T10:00:00")", 52},
        {R"("locale": "en_US", "week_rule": "FirstFourDayWeek", "now": "2024-01-01T10:00:00")", 1},
        // The Persian year 1403 began on Wednesday 20 March 2024 and its weeks on Saturday: 11 Dey is
        // day 287, in week 42.
        {R"("locale": "fa-IR", "now": "2024-12-31T10:00:00")", 42},
        {R"("locale": "fa_IR", "now": "2024-03-20T10:00:00")", 1},
        {R"("locale": "fa_IR", "now": "2024-03-19T10:00:00")", 53},
        // The Umm al-Qura year 1446 began on Sunday 7 July 2024: 31 December is day 178, week 26.
        {R"("locale": "ar-SA", "now": "2024-12-31T10:00:00")", 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        run(std::string("{") + c.settings + R"(, "time_zone": "Europe/Berlin"})");
        EXPECT_EQ(week(), c.week);
    }
}

TEST_F(CalendarActionsTest, BadSettingsAreErrorsAtTheirPaths) {
    struct Case {
        const char* settings;
        const char* error;
    };
    const Case cases[] = {
        {R"({"time_zone": "Europe/Berln"})",
         "/settings/time_zone: unknown time zone \"Europe/Berln\"; did you mean \"Europe/Berlin\"? (expected an IANA "
         "time zone such as \"Europe/Berlin\" or \"America/New_York\")"},
        {R"({"time_zone": "GMT+5"})", "/settings/time_zone: unknown time zone \"GMT+5\""},
        {R"({"locale": "xx_YY"})", "/settings/locale: unknown locale \"xx_YY\""},
        {R"({"now": "2024-13-01T00:00:00"})", "/settings/now: \"2024-13-01T00:00:00\" is no date"},
        {R"({"now": "31.12.2024"})", "/settings/now: expected a wall time as YYYY-MM-DDTHH:MM:SS"},
        {R"({"now": 20241231})", "/settings/now: expected a wall time (a string), got"},
        {R"({"now": "2024-03-31T02:30:00", "time_zone": "Europe/Berlin"})",
         "/settings/now: \"2024-03-31T02:30:00\" is a wall time that Europe/Berlin skips"},
        {R"({"first_day": "monday"})",
         "/settings/first_day: unknown day \"monday\"; did you mean \"Monday\"?; expected one of Sunday, Monday, "
         "Tuesday, Wednesday, Thursday, Friday, Saturday"},
        {R"({"week_rule": "ISO"})",
         "/settings/week_rule: unknown week rule \"ISO\"; expected one of FirstDay, FirstFullWeek, FirstFourDayWeek"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        make_world();
        const auto errors = load_errors(scene(c.settings));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
}

TEST_F(CalendarActionsTest, ALaterSceneKeepsTheEarlierPinsItDoesNotGive) {
    load(R"({"format": "korvex-scene", "version": 1,
             "settings": {"now": "2024-12-31T10:00:00", "time_zone": "Europe/Berlin", "locale": "de_DE"}})");
    load(scene(R"({"time_zone": "Asia/Tokyo"})"));
    world().step();
    const Clock& clock = world().clock();
    EXPECT_EQ(clock.time_zone(), "Asia/Tokyo");
    EXPECT_EQ(format_wall_time(clock.local_ticks()), "2024-12-31T10:00:00");  // the wall time, now in Tokyo
    EXPECT_EQ(format_wall_time(clock.utc_ticks(), 0), "2024-12-31T01:00:00Z");
    EXPECT_EQ(week(), 53);
}

}  // namespace
}  // namespace korvex::test
