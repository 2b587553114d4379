#include "korvex/host/services/time_settings.h"

#include <algorithm>
#include <cstdio>

namespace korvex {

namespace {

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

/// Reads exactly `n` digits at `at`, moving past them.
bool digits(std::string_view text, std::size_t& at, std::size_t n, int& out) {
    if (at + n > text.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += n;
    out = value;
    return true;
}

bool literal(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

std::variant<WallTime, std::string> parse_wall_time(std::string_view text) {
    const std::string expected = "expected a wall time as " + std::string(kWallTimeForm) + ", got \"" +
                                 std::string(text.substr(0, 64)) + (text.size() > 64 ? "...\"" : "\"");
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    long fraction_ticks = 0;
    if (!digits(text, at, 4, year) || !literal(text, at, '-') || !digits(text, at, 2, month) || !literal(text, at, '-') ||
        !digits(text, at, 2, day))
        return expected;
    if (at < text.size() && text[at] == 'T') {
        ++at;
        if (!digits(text, at, 2, hour) || !literal(text, at, ':') || !digits(text, at, 2, minute)) return expected;
        if (literal(text, at, ':')) {
            if (!digits(text, at, 2, second)) return expected;
            if (literal(text, at, '.')) {
                long scale = 1'000'000;
                std::size_t n = 0;
                for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++n) {
                    if (n == 7) return expected + " (at most 7 digits of a second)";
                    fraction_ticks += (text[at] - '0') * scale;
                    scale /= 10;
                }
                if (n == 0) return expected;
            }
        }
    }
    WallTime wall;
    if (literal(text, at, 'Z')) {
        wall.utc_offset_seconds = 0;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at++] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!digits(text, at, 2, oh) || !literal(text, at, ':') || !digits(text, at, 2, om)) return expected;
        if (oh > 18 || om > 59 || (oh == 18 && om > 0))
            return "the offset of \"" + std::string(text) + "\" is beyond 18 hours";
        wall.utc_offset_seconds = sign * (oh * 3600 + om * 60);
    }
    if (at != text.size()) return expected;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > days_in_month(std::max(year, 1), std::clamp(month, 1, 12)))
        return "\"" + std::string(text) +
               "\" is no date: expected a year from 0001 to 9999, a month 01..12 and a day of that month";
    if (hour > 23 || minute > 59 || second > 59)
        return "\"" + std::string(text) + "\" is no time of day: expected hours 00..23, minutes and seconds 00..59";
    wall.ticks = from_civil(year, month, day, hour, minute, second) + fraction_ticks;
    return wall;
}

std::string format_wall_time(Ticks ticks, std::optional<int> utc_offset_seconds) {
    const CivilTime c = to_civil(ticks);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
    std::string out = buf;
    if (c.tick_of_second) {
        std::snprintf(buf, sizeof buf, ".%07d", c.tick_of_second);
        std::string fraction = buf;
        while (fraction.back() == '0') fraction.pop_back();
        out += fraction;
    }
    if (utc_offset_seconds) {
        const int off = *utc_offset_seconds;
        if (off == 0) {
            out += 'Z';
        } else {
            const int a = off < 0 ? -off : off;
            std::snprintf(buf, sizeof buf, "%c%02d:%02d", off < 0 ? '-' : '+', a / 3600, a / 60 % 60);
            out += buf;
        }
    }
    return out;
}

TimeSettings TimeSettings::overridden_by(const TimeSettings& over) const {
    TimeSettings s = *this;
    if (over.now) s.now = over.now;
    if (over.time_zone) s.time_zone = over.time_zone;
    if (over.locale) s.locale = over.locale;
    if (over.first_day) s.first_day = over.first_day;
    if (over.week_rule) s.week_rule = over.week_rule;
    return s;
}

}  // namespace korvex
