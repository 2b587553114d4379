// The week rules on Gregorian dates, where the weeks can be counted on a wall calendar: week 1 by
// each rule and first day, the early-January days that belong to the year before, the 53rd and
// 54th weeks, and the year's last days, which never become week 1 of the next year.

#include <gtest/gtest.h>

#include "korvex/device/week_of_year.h"

namespace korvex::test {
namespace {

CalendarDate gregorian(int year, int month, int day) {
    const CivilTime c = to_civil(from_civil(year, month, day));
    const CivilTime previous_end = to_civil(from_civil(year - 1, 12, 31));
    return {c.year, c.day_of_year, static_cast<DayOfWeek>(c.day_of_week), previous_end.day_of_year};
}

TEST(WeekOfYear, CountsWeeksByRuleAndFirstDay) {
    using D = DayOfWeek;
    using R = WeekRule;
    struct Case {
        int y, m, d;
        D first;
        R rule;
        int week;
    };
    const Case cases[] = {
        // 31 December 2024, a Tuesday of a leap year that began on a Monday.
        {2024, 12, 31, D::Monday, R::FirstFourDayWeek, 53},
        {2024, 12, 31, D::Monday, R::FirstDay, 53},
        {2024, 12, 31, D::Monday, R::FirstFullWeek, 53},
        {2024, 12, 31, D::Sunday, R::FirstFullWeek, 52},  // week 1 began on Sunday 7 January
        {2024, 12, 31, D::Saturday, R::FirstDay, 53},
        // The last days of December stay in their year: 31 December 2018 is week 53, not week 1.
        {2018, 12, 31, D::Monday, R::FirstFourDayWeek, 53},
        // Early January in the previous year's last week.
        {2021, 1, 1, D::Monday, R::FirstFourDayWeek, 53},
        {2021, 1, 3, D::Monday, R::FirstFourDayWeek, 53},
        {2021, 1, 4, D::Monday, R::FirstFourDayWeek, 1},
        {2022, 1, 1, D::Monday, R::FirstFourDayWeek, 52},
        {2022, 1, 1, D::Monday, R::FirstFullWeek, 52},
        {2022, 1, 3, D::Monday, R::FirstFullWeek, 1},
        {2024, 1, 1, D::Sunday, R::FirstFullWeek, 53},
        {2024, 1, 6, D::Sunday, R::FirstFullWeek, 53},
        {2024, 1, 7, D::Sunday, R::FirstFullWeek, 1},
        // A week of four days in the new year is week 1 under FirstFourDayWeek; of three it is not.
        {2020, 1, 1, D::Monday, R::FirstFourDayWeek, 1},   // Wednesday: Wed..Sun in 2020
        {2016, 1, 1, D::Monday, R::FirstFourDayWeek, 53},  // Friday: Fri..Sun only
        // Under FirstDay 1 January is always week 1, and a leap year that begins on the last day of
        // a week reaches week 54.
        {2022, 1, 1, D::Monday, R::FirstDay, 1},
        {2022, 1, 2, D::Monday, R::FirstDay, 1},
        {2022, 1, 3, D::Monday, R::FirstDay, 2},
        {2012, 12, 31, D::Monday, R::FirstDay, 54},
        {2000, 12, 31, D::Sunday, R::FirstDay, 54},
        {2000, 12, 30, D::Sunday, R::FirstDay, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << day_name(c.first) << " "
                                        << week_rule_name(c.rule));
        EXPECT_EQ(week_of_year(gregorian(c.y, c.m, c.d), c.first, c.rule), c.week);
    }
}

TEST(WeekOfYear, MapsMinimalDaysToTheRuleThatAgreesMost) {
    const WeekRule expected[] = {WeekRule::FirstDay,         WeekRule::FirstDay,         WeekRule::FirstDay,
                                 WeekRule::FirstFourDayWeek, WeekRule::FirstFourDayWeek, WeekRule::FirstFourDayWeek,
                                 WeekRule::FirstFullWeek,    WeekRule::FirstFullWeek,    WeekRule::FirstFullWeek};
    for (int days = 0; days <= 8; ++days) {
        SCOPED_TRACE(days);
        EXPECT_EQ(week_rule_for_minimal_days(days), expected[days]);
    }
}

}  // namespace
}  // namespace korvex::test
