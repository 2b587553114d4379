// The clock and the device locale made from ICU's real zone and locale data: zones known and
// unknown, wall times the clocks skip or repeat, locale identifiers in their several forms, the
// environment's locale, and the calendars ICU gives the locales whose year is not the Gregorian.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvex/host/backends/icu/icu_calendar_system.h"
#include "korvex/host/core/log.h"
#include "korvex/host/services/service_table.h"

namespace korvex::test {
namespace {

TimeSettings settings(std::optional<std::string> now, std::optional<std::string> zone,
                      std::optional<std::string> locale = std::nullopt) {
    TimeSettings s;
    if (now) s.now = std::get<WallTime>(parse_wall_time(*now));
    s.time_zone = std::move(zone);
    s.locale = std::move(locale);
    return s;
}

/// The problems of `s`, as "key: message".
std::vector<std::string> problems(const TimeSettings& s) {
    std::vector<std::string> out;
    auto made = IcuCalendarSystem().make(s);
    if (auto* p = std::get_if<std::vector<TimeSettingProblem>>(&made))
        for (const TimeSettingProblem& x : *p) out.push_back(x.key + ": " + x.message);
    return out;
}

CalendarSystem::Made made(const TimeSettings& s) {
    auto m = IcuCalendarSystem().make(s);
    if (auto* p = std::get_if<std::vector<TimeSettingProblem>>(&m)) throw std::runtime_error(p->front().message);
    return std::move(std::get<CalendarSystem::Made>(m));
}

TEST(IcuCalendarSystem, PinsWallTimesInTheirZone) {
    struct Case {
        const char* now;
        const char* zone;
        const char* utc;
        const char* local;
    };
    const Case cases[] = {
        {"2024-12-31T10:00:00", "Europe/Berlin", "2024-12-31T09:00:00Z", "2024-12-31T10:00:00"},
        {"2024-07-01T10:00:00", "Europe/Berlin", "2024-07-01T08:00:00Z", "2024-07-01T10:00:00"},
        // Clocks going back repeat 02:00 to 03:00; the earlier of the two instants is taken.
        {"2024-10-27T02:30:00", "Europe/Berlin", "2024-10-27T00:30:00Z", "2024-10-27T02:30:00"},
        {"2024-12-31T10:00:00.25", "Asia/Kolkata", "2024-12-31T04:30:00.25Z", "2024-12-31T10:00:00.25"},
        // With an offset the text is an instant, shown in the zone's local time.
        {"2024-12-31T10:00:00Z", "Europe/Berlin", "2024-12-31T10:00:00Z", "2024-12-31T11:00:00"},
        {"2024-12-31T10:00:00-05:00", "Asia/Tokyo", "2024-12-31T15:00:00Z", "2025-01-01T00:00:00"},
        {"2024-12-31T10:00:00", "UTC", "2024-12-31T10:00:00Z", "2024-12-31T10:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now + std::string(" ") + c.zone);
        const auto m = made(settings(c.now, c.zone));
        EXPECT_TRUE(m.clock->pinned());
        EXPECT_EQ(m.clock->time_zone(), c.zone);
        EXPECT_EQ(format_wall_time(m.clock->utc_ticks(), 0), c.utc);
        EXPECT_EQ(format_wall_time(m.clock->local_ticks()), c.local);
    }
}

TEST(IcuCalendarSystem, RefusesUnknownZonesAndSkippedWallTimes) {
    EXPECT_EQ(problems(settings(std::nullopt, "Europe/Berln")),
              std::vector<std::string>{"time_zone: unknown time zone \"Europe/Berln\"; did you mean \"Europe/Berlin\"? "
                                       "(expected an IANA time zone such as \"Europe/Berlin\" or \"America/New_York\")"});
    for (const char* zone : {"", "Nowhere", "GMT+5", "europe/berlin", "Etc/Unknown"}) {
        SCOPED_TRACE(zone);
        const auto p = problems(settings(std::nullopt, zone));
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].rfind("time_zone: unknown time zone", 0), 0u) << p[0];
    }
    EXPECT_EQ(problems(settings("2024-03-31T02:30:00", "Europe/Berlin")),
              std::vector<std::string>{
                  "now: \"2024-03-31T02:30:00\" is a wall time that Europe/Berlin skips (its clocks move forward over it)"});
    // The same instant written with its offset is fine: no wall time is looked up.
    EXPECT_TRUE(problems(settings("2024-03-31T02:30:00+01:00", "Europe/Berlin")).empty());
    // A whole day that a zone left out.
    EXPECT_EQ(problems(settings("2011-12-30T12:00:00", "Pacific/Apia")).size(), 1u);
}

TEST(IcuCalendarSystem, ReadsLocaleIdentifiersInTheirForms) {
    struct Case {
        const char* text;
        const char* id;  ///< nullptr: refused
    };
    const Case cases[] = {
        {"de_DE", "de_DE"},
        {"fa-IR", "fa_IR"},
        {"de_DE.UTF-8", "de_DE"},
        {"de_DE.UTF-8@euro", "de_DE"},
        {"C", "en_US_POSIX"},
        {"POSIX", "en_US_POSIX"},
        {"C.UTF-8", "en_US_POSIX"},
        {"en", "en"},
        {"es_419", "es_419"},
        {"th_TH@calendar=buddhist", "th_TH@calendar=buddhist"},
        {"ar-SA-u-ca-islamic", "ar_SA@calendar=islamic"},
        {"xx_YY", nullptr},
        {"zz", nullptr},
        {"", nullptr},
        {"de_QQ", nullptr},
        {"de-DE-!", nullptr},
    };
    EXPECT_FALSE(icu_locale_id(std::string_view("de\0xx", 5)).has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto id = icu_locale_id(c.text);
        if (c.id) {
            ASSERT_TRUE(id.has_value());
            EXPECT_EQ(*id, c.id);
        } else {
            EXPECT_FALSE(id.has_value()) << *id;
        }
    }
    const auto p = problems(settings(std::nullopt, std::nullopt, "xx_YY"));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0],
              "locale: unknown locale \"xx_YY\": expected a language code with an optional region, such as "
              "\"de_DE\", \"fa-IR\" or \"en\"");
}

/// Sets the locale variables for one scope and puts them back after.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* lc_all, const char* lc_time, const char* lang) {
        set("LC_ALL", lc_all);
        set("LC_TIME", lc_time);
        set("LANG", lang);
    }
    ~LocaleEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

/// Sets TZ for one scope (nullptr: unset) and puts it back after.
class ZoneEnvironment {
public:
    explicit ZoneEnvironment(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        if (tz) ::setenv("TZ", tz, 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    ~ZoneEnvironment() {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST(IcuCalendarSystem, TakesTheZoneFromTzAsANameAZoneinfoFileOrAPosixRule) {
    struct Case {
        const char* tz;
        const char* zone;
        int winter, summer;  ///< UTC offsets in seconds on 15 January and 15 July
        bool warned;
    };
    const Case cases[] = {
        {"Europe/Berlin", "Europe/Berlin", 3600, 7200, false},
        {":Europe/Berlin", "Europe/Berlin", 3600, 7200, false},
        {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin", 3600, 7200, false},
        {"/usr/share/zoneinfo/posix/Asia/Kolkata", "Asia/Kolkata", 19800, 19800, false},
        {"JST-9", "Asia/Tokyo", 32400, 32400, false},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "CET", 3600, 7200, false},
        {"XYZ3", "Etc/GMT+3", -10800, -10800, false},
        {"<+0530>-5:30", "Asia/Calcutta", 19800, 19800, false},  // ICU's name of the first zone that keeps it
        {"Nowhere/Land", "Etc/UTC", 0, 0, true},
        {"/tmp/no/such/zoneinfo/file", "Etc/UTC", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        const ZoneEnvironment env(c.tz);
        Log log;
        auto lines = std::make_shared<CaptureSink>();
        log.add_sink(lines);
        const IcuCalendarSystem system(&log);
        EXPECT_EQ(system.environment_time_zone(), c.zone);
        EXPECT_EQ(system.environment_time_zone(), c.zone);  // warned once only
        // The clock of the environment's zone at two pinned instants.
        const auto offset = [&](const char* instant) {
            auto m = system.make(settings(instant, std::nullopt));
            const Clock& clock = *std::get<CalendarSystem::Made>(m).clock;
            return static_cast<int>((clock.local_ticks() - clock.utc_ticks()) / kTicksPerSecond);
        };
        EXPECT_EQ(offset("2025-01-15T12:00:00Z"), c.winter);
        EXPECT_EQ(offset("2025-07-15T12:00:00Z"), c.summer);
        ASSERT_EQ(lines->lines.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(lines->lines[0].level, LogLevel::Warning);
            EXPECT_NE(lines->lines[0].text.find(c.tz), std::string::npos) << lines->lines[0].text;
        }
    }
}

TEST(IcuCalendarSystem, CalendarsOnTheGregorianOneAreProlepticBefore1583) {
    struct Case {
        const char* locale;
        int year;  ///< of 1 March 1500 in the calendar's numbering; 0: not checked
    };
    const Case cases[] = {
        {"th_TH", 2043}, {"ja_JP@calendar=japanese", 0}, {"zh_TW@calendar=roc", 412}, {"en_US@calendar=iso8601", 1500}};
    // 1 March 1500 (proleptic Gregorian) was a Thursday, and day 60 of 1500, which was no leap year;
    // early 1583 follows a 1582 of 365 days. Counted in Julian days neither holds.
    for (const char* when : {"1500-03-01T12:00:00", "1583-01-05T12:00:00"}) {
        const auto m = made(settings(when, "Etc/UTC", "en_US"));
        const CalendarDate gregorian = m.locale->date(m.clock->local_ticks());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.locale) + " " + when);
            const auto other = made(settings(when, "Etc/UTC", c.locale));
            const CalendarDate d = other.locale->date(other.clock->local_ticks());
            EXPECT_EQ(d.day_of_week, gregorian.day_of_week);
            EXPECT_EQ(d.day_of_year, gregorian.day_of_year);
            EXPECT_EQ(d.days_in_previous_year, gregorian.days_in_previous_year);
            if (c.year && when[3] == '0') {
                EXPECT_EQ(d.year, c.year);
            }
        }
    }
    const auto m = made(settings("1500-03-01T12:00:00", "Etc/UTC", "en_US"));
    const CalendarDate d = m.locale->date(m.clock->local_ticks());
    EXPECT_EQ(d.day_of_week, DayOfWeek::Thursday);
    EXPECT_EQ(d.day_of_year, 60);
}

TEST(IcuCalendarSystem, TakesTheEnvironmentsLocaleFromLcAllLcTimeOrLang) {
    struct Case {
        const char *lc_all, *lc_time, *lang, *id;
    };
    const Case cases[] = {
        {"fa_IR.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", "fa_IR"},
        {nullptr, "de_DE.UTF-8", "en_GB.UTF-8", "de_DE"},
        {"", "", "en_GB.UTF-8", "en_GB"},
        {nullptr, nullptr, nullptr, "en_US_POSIX"},
        {"C.UTF-8", nullptr, "de_DE", "en_US_POSIX"},
        // The variable that applies names no locale: the POSIX locale, not the next variable's.
        {"xx_YY", nullptr, "de_DE", "en_US_POSIX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_time ? c.lc_time : "-") << " "
                                        << (c.lang ? c.lang : "-"));
        const LocaleEnvironment env(c.lc_all, c.lc_time, c.lang);
        EXPECT_EQ(IcuCalendarSystem().environment_locale(), c.id);
        EXPECT_EQ(made({}).locale->id(), c.id);
    }
}

TEST(IcuCalendarSystem, GivesEachLocaleItsCalendarFirstDayAndRule) {
    struct Case {
        const char* locale;
        const char* calendar;
        DayOfWeek first;
        int minimal_days;
        WeekRule rule;
        int year, day_of_year, days_in_previous_year;  ///< of 31 December 2024
    };
    const Case cases[] = {
        {"en_US", "gregorian", DayOfWeek::Sunday, 1, WeekRule::FirstDay, 2024, 366, 365},
        {"de_DE", "gregorian", DayOfWeek::Monday, 4, WeekRule::FirstFourDayWeek, 2024, 366, 365},
        {"fa_IR", "persian", DayOfWeek::Saturday, 1, WeekRule::FirstDay, 1403, 287, 365},
        {"ar_SA", "islamic-umalqura", DayOfWeek::Sunday, 1, WeekRule::FirstDay, 1446, 178, 354},
        {"th_TH", "buddhist", DayOfWeek::Sunday, 1, WeekRule::FirstDay, 2567, 366, 365},
        {"ar_SA@calendar=gregorian", "gregorian", DayOfWeek::Sunday, 1, WeekRule::FirstDay, 2024, 366, 365},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const auto m = made(settings("2024-12-31T10:00:00", "Europe/Berlin", c.locale));
        const DeviceLocale& l = *m.locale;
        EXPECT_EQ(l.calendar(), c.calendar);
        EXPECT_EQ(l.first_day(), c.first);
        EXPECT_EQ(l.minimal_days(), c.minimal_days);
        EXPECT_EQ(l.week_rule(), c.rule);
        EXPECT_FALSE(l.first_day_overridden() || l.week_rule_overridden());
        const CalendarDate d = l.date(m.clock->local_ticks());
        EXPECT_EQ(d.year, c.year);
        EXPECT_EQ(d.day_of_year, c.day_of_year);
        EXPECT_EQ(d.day_of_week, DayOfWeek::Tuesday);
        EXPECT_EQ(d.days_in_previous_year, c.days_in_previous_year);
    }
}

TEST(IcuCalendarSystem, PinningReplacesTheClockAndLocaleOrNothing) {
    ServiceTable services;
    IcuCalendarSystem calendar;
    TimeSettings good = settings("2024-12-31T10:00:00", "Europe/Berlin", "de_DE");
    good.first_day = DayOfWeek::Sunday;
    EXPECT_TRUE(calendar.pin(good, services).empty());
    EXPECT_EQ(calendar.pinned(), good);
    EXPECT_EQ(services.get<DeviceLocale>().first_day(), DayOfWeek::Sunday);
    EXPECT_TRUE(services.get<DeviceLocale>().first_day_overridden());
    const Clock* clock = &services.get<Clock>();
    EXPECT_EQ(calendar.pin(settings(std::nullopt, "Mars/Olympus"), services).size(), 1u);
    EXPECT_EQ(&services.get<Clock>(), clock);
    EXPECT_EQ(calendar.pinned(), good);
}

}  // namespace
}  // namespace korvex::test
