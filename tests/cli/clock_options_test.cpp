// The runner's --now, --tz, --locale, --first-day and --week-rule: pinning the clock and the
// locale over the scene's settings and the environment, their errors, and what the dump shows.

#include <nlohmann/json.hpp>

#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;

// Tests may call run_scene several times; each call overwrites the scene in the scratch folder and
// replaces last_.
class ClockOptions : public korvex::test::CliTest {
protected:
    /// Writes a scene that reads the day and the week (its settings `settings`), runs it one frame
    /// with `options` and returns the dump.
    nlohmann::json run_scene(const std::string& options, const std::string& settings = "{}", int expected_status = 0) {
        // The settings text is pasted in unquoted, so it must itself be a JSON object.
        write("scene.json", R"({"format": "korvex-scene", "version": 1, "settings": )" + settings + R"(,
          "objects": [{"name": "Clock", "machines": [{"name": "Main",
            "variables": [{"name": "day", "type": "text"}, {"name": "doy", "type": "int"}, {"name": "week", "type": "int"}],
            "states": [{"name": "Read", "actions": [
              {"class": "GetCurrentDayInfo", "params": {"dayOfWeek": {"var": "day"}, "dayOfYear": {"var": "doy"}}},
              {"class": "GetCurrentWeekOfYearAutoLocale", "params": {"weekOfYear": {"var": "week"}}}]}]}]}]})");
        last_ = run("run scene.json --frames 1 --dump dump.json " + options);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_EQ(last_.status, expected_status) << last_.err;
        // A failed run yields a null value and the dump is not read, since a file lying there
        // could come from an earlier call in the same test.
        if (last_.status != 0) return nullptr;
        return nlohmann::json::parse(read_file(dir_ / "dump.json"));
    }
    // Kept so that a test can check the error text after run_scene has returned the dump.
    korvex::test::CliResult last_;
};

TEST_F(ClockOptions, PinTheClockAndTheLocaleForTheRun) {
    const auto dump = run_scene("--now 2024-12-31T10:00:00 --tz Europe/Berlin --locale de_DE");
    const auto& vars = dump["machines"][0]["variables"];
    EXPECT_EQ(vars["day"], "Tuesday");
    // 2024 is a leap year, so its last day is number 366.
    EXPECT_EQ(vars["doy"], 366);
    // 1 January 2024 was a Monday, so week 1 starts on day 1 and day 366 falls in week 365 / 7 + 1
    // = 53. The count does not roll over into week 1 of 2025, as ISO 8601 numbering would.
    EXPECT_EQ(vars["week"], 53);
    // Berlin is one hour ahead of UTC in December, hence 09:00Z for a wall time of 10:00.
    EXPECT_EQ(dump["clock"], nlohmann::json::parse(R"({"now": "2024-12-31T10:00:00", "utc": "2024-12-31T09:00:00Z",
        "time_zone": "Europe/Berlin", "pinned": true, "pinned_now": "2024-12-31T10:00:00",
        "pinned_time_zone": "Europe/Berlin"})"));
    // Only the locale is pinned here; Monday and FirstFourDayWeek follow from de_DE, so their own
    // pinned flags stay false.
    EXPECT_EQ(dump["locale"], nlohmann::json::parse(R"({"id": "de_DE", "calendar": "gregorian", "first_day": "Monday",
        "week_rule": "FirstFourDayWeek", "minimal_days": 4, "pinned_locale": "de_DE", "first_day_pinned": false,
        "week_rule_pinned": false})"));
}

TEST_F(ClockOptions, OverrideTheScenesSettingsOneByOne) {
    const std::string settings = R"({"now": "2024-12-31T23:30:00", "time_zone": "Europe/Berlin", "locale": "de_DE"})";
    auto dump = run_scene("", settings);
    EXPECT_EQ(dump["machines"][0]["variables"]["week"], 53);
    // The scene's wall time in another zone: the same 23:30, an hour later in UTC.
    dump = run_scene("--tz Europe/London", settings);
    EXPECT_EQ(dump["clock"]["now"], "2024-12-31T23:30:00");
    // London is on UTC in December, so both times read the same.
    EXPECT_EQ(dump["clock"]["utc"], "2024-12-31T23:30:00Z");
    // An instant: 23:30 in Berlin is already the next day in Tokyo.
    dump = run_scene("--now 2024-12-31T22:30:00Z --tz Asia/Tokyo", settings);
    // Tokyo is nine hours ahead of UTC, so 22:30Z becomes 07:30 on 1 January, and the day of the
    // year starts again at 1.
    EXPECT_EQ(dump["clock"]["now"], "2025-01-01T07:30:00");
    EXPECT_EQ(dump["machines"][0]["variables"]["doy"], 1);
    EXPECT_EQ(dump["machines"][0]["variables"]["day"], "Wednesday");
    // The first day and the rule over the scene's locale; its calendar stays.
    dump = run_scene("--first-day Sunday --week-rule FirstFullWeek", settings);
    // The first full week from a Sunday starts on 7 January 2024, so day 366 falls in week (366 -
    // 7) / 7 + 1 = 52, rounded down.
    EXPECT_EQ(dump["machines"][0]["variables"]["week"], 52);
    EXPECT_EQ(dump["locale"]["first_day_pinned"], true);
    EXPECT_EQ(dump["locale"]["week_rule"], "FirstFullWeek");
    dump = run_scene("--locale fa-IR", settings);
    EXPECT_EQ(dump["locale"]["calendar"], "persian");
    // The Persian year 1403 began on Wednesday 20 March 2024, which makes this its day 287. With
    // weeks starting on Saturday and the opening part week counted as week 1, that is (286 + 4) /
    // 7 + 1 = 42, rounded down.
    EXPECT_EQ(dump["machines"][0]["variables"]["week"], 42);
    EXPECT_EQ(dump["machines"][0]["variables"]["day"], "Tuesday");  // English names whatever the locale
}

TEST_F(ClockOptions, BadValuesAreErrorsWithTheChoices) {
    struct Case {
        const char* options;
        const char* message;
    };
    const Case cases[] = {
        {"--tz Europe/Berln",
         "korvex run: --tz: unknown time zone \"Europe/Berln\"; did you mean \"Europe/Berlin\"? (expected an IANA time "
         "zone such as \"Europe/Berlin\" or \"America/New_York\")\n"},
        {"--locale klingon",
         "korvex run: --locale: unknown locale \"klingon\": expected a language code with an optional region, such as "
         "\"de_DE\", \"fa-IR\" or \"en\"\n"},
        {"--now 2024-12-31T25:00:00",
         "korvex run: --now: \"2024-12-31T25:00:00\" is no time of day: expected hours 00..23, minutes and seconds "
         "00..59\n"},
        {"--now 2024-03-31T02:30:00 --tz Europe/Berlin",
         "korvex run: --now: \"2024-03-31T02:30:00\" is a wall time that Europe/Berlin skips (its clocks move forward "
         "over it)\n"},
        {"--first-day Mon",
         "korvex run: --first-day: \"Mon\" is not one of Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, "
         "Saturday (korvex run --help says more)\n"},
        {"--week-rule ISO",
         "korvex run: --week-rule: \"ISO\" is not one of FirstDay, FirstFullWeek, FirstFourDayWeek (korvex run --help "
         "says more)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        run_scene(c.options, "{}", 2);
        EXPECT_EQ(last_.err, c.message);
    }
}

TEST_F(ClockOptions, WithoutPinsTheEnvironmentGivesTheZoneAndTheLocale) {
    write("scene.json",
          R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Clock", "machines": [{"name": "Main",
        "variables": [{"name": "week", "type": "int"}],
        "states": [{"name": "Read", "actions": [{"class": "GetCurrentWeekOfYearAutoLocale", "params": {"weekOfYear": {"var": "week"}}}]}]}]}]})");
    const auto r =
        shell("env -u LC_ALL TZ=Asia/Tokyo LC_TIME=fa_IR.UTF-8 LANG=de_DE.UTF-8 \"$K\" run scene.json --frames 1 --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = nlohmann::json::parse(r.out);
    EXPECT_EQ(dump["clock"]["time_zone"], "Asia/Tokyo");
    EXPECT_EQ(dump["clock"]["pinned"], false);
    EXPECT_EQ(dump["clock"]["pinned_now"], nullptr);
    EXPECT_EQ(dump["locale"]["id"], "fa_IR");
    EXPECT_EQ(dump["locale"]["pinned_locale"], nullptr);
}

}  // namespace
