#include "korvex/host/backends/icu/icu_calendar_system.h"

#include <unicode/uenum.h>
#include <unicode/uloc.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "korvex/host/backends/icu/icu_calendar.h"
#include "korvex/host/backends/icu/icu_clock.h"
#include "korvex/host/backends/icu/icu_device_locale.h"
#include "korvex/host/backends/icu/icu_i18n_library.h"
#include "korvex/host/core/log.h"
#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"

namespace korvex {

namespace {

// Stands for the "C" and "POSIX" locales, and for an environment that names no usable locale.
constexpr std::string_view kPosixLocale = "en_US_POSIX";
constexpr std::string_view kFallbackZone = "Etc/UTC";

bool all_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

/// True when ICU knows `zone` as a zone of its data (not a custom "GMT+5" and not unknown).
bool known_zone(std::string_view zone) {
    // An empty name is refused here, before ICU is loaded or asked.
    if (zone.empty()) return false;
    const std::u16string z = to_icu_text(zone);
    // A name whose canonical form does not fit makes ICU report an overflow, which counts as
    // unknown.
    UChar canonical[128];
    UBool system = false;
    UErrorCode status = U_ZERO_ERROR;
    IcuI18nLibrary::get().ucal_getCanonicalTimeZoneID(z.data(), static_cast<int32_t>(z.size()), canonical, 128, &system,
                                                      &status);
    // Success alone is not enough: ICU also accepts a custom offset and normalizes it, and only
    // the system flag tells it from a zone of the data.
    return U_SUCCESS(status) && system;
}

/// ICU's own identifier for a zone it knows under another name too ("JST" is "Asia/Tokyo").
std::string canonical_zone(std::string_view zone) {
    const std::u16string z = to_icu_text(zone);
    UChar canonical[128];
    UBool system = false;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = IcuI18nLibrary::get().ucal_getCanonicalTimeZoneID(z.data(), static_cast<int32_t>(z.size()),
                                                                             canonical, 128, &system, &status);
    return U_SUCCESS(status) ? from_icu_text(canonical, length) : std::string(zone);
}

/// The zone a zoneinfo file stands for: what follows "zoneinfo/" in its path, or in the path its
/// links lead to, without the "posix/" or "right/" folder.
std::optional<std::string> zone_of_zoneinfo_path(const std::string& path) {
    std::vector<std::string> paths{path};
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
    if (!ec) paths.push_back(resolved.string());
    for (const std::string& p : paths) {
        const auto at = p.rfind("zoneinfo/");
        if (at == std::string::npos) continue;
        std::string tail = p.substr(at + 9);
        for (const char* prefix : {"posix/", "right/"})
            if (tail.starts_with(prefix)) tail.erase(0, std::string_view(prefix).size());
        if (known_zone(tail)) return tail;
    }
    return std::nullopt;
}

/// Whether `tz` has the shape of a POSIX rule: a standard name (three letters or more, or one in
/// angle brackets) followed by an offset.
bool looks_like_posix_rule(std::string_view tz) {
    std::size_t i = 0;
    if (!tz.empty() && tz[0] == '<') {
        i = tz.find('>');
        if (i == std::string_view::npos) return false;
        ++i;
    } else {
        while (i < tz.size() && std::isalpha(static_cast<unsigned char>(tz[i]))) ++i;
        if (i < 3) return false;
    }
    if (i < tz.size() && (tz[i] == '+' || tz[i] == '-')) ++i;
    return i < tz.size() && std::isdigit(static_cast<unsigned char>(tz[i]));
}

/// The IANA zone whose offsets agree, hour by hour over the current year, with what the C library
/// reads from the TZ rule now in the environment; nothing when none does. Tried first: the rule's
/// standard name as a zone ("CET", "EST"), then for a rule without daylight time the "Etc/GMT"
/// zone of its offset, then every zone of its standard offset, in ICU's order.
std::optional<std::string> zone_keeping_c_library_rule(std::string_view tz) {
    ::tzset();
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    ::gmtime_r(&now, &today);
    std::tm start{};
    start.tm_year = today.tm_year;
    start.tm_mday = 1;
    const std::time_t first = ::timegm(&start);
    constexpr int kHours = 366 * 24;
    std::vector<long> offsets(kHours);
    long standard = 0;
    bool standard_seen = false, daylight = false;
    for (int h = 0; h < kHours; ++h) {
        const std::time_t t = first + static_cast<std::time_t>(h) * 3600;
        std::tm local{};
        if (!::localtime_r(&t, &local)) return std::nullopt;
        offsets[h] = local.tm_gmtoff;
        if (local.tm_isdst > 0) daylight = true;
        else if (!standard_seen) standard = local.tm_gmtoff, standard_seen = true;
    }
    if (!standard_seen) return std::nullopt;

    const IcuI18nLibrary& icu = IcuI18nLibrary::get();
    const auto keeps = [&](const std::string& zone) {
        if (!known_zone(zone)) return false;
        const IcuCalendar cal(zone, "en_US_POSIX@calendar=gregorian");
        for (int h = 0; h < kHours; ++h) {
            cal.set_ticks(kUnixEpochTicks + (static_cast<Ticks>(first) + static_cast<Ticks>(h) * 3600) * kTicksPerSecond);
            if ((cal.field(UCAL_ZONE_OFFSET) + cal.field(UCAL_DST_OFFSET)) / 1000 != offsets[h]) return false;
        }
        return true;
    };
    std::vector<std::string> candidates;
    std::size_t name_end = 0;
    if (tz.starts_with('<')) candidates.emplace_back(tz.substr(1, tz.find('>') - 1));
    else {
        while (name_end < tz.size() && std::isalpha(static_cast<unsigned char>(tz[name_end]))) ++name_end;
        candidates.emplace_back(tz.substr(0, name_end));
    }
    if (!daylight && standard % 3600 == 0 && std::labs(standard) <= 14 * 3600) {
        const long hours = -standard / 3600;  // Etc/GMT-9 is nine hours ahead
        candidates.push_back(hours == 0 ? std::string("Etc/UTC")
                                        : "Etc/GMT" + std::string(hours > 0 ? "+" : "-") + std::to_string(std::labs(hours)));
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t raw = static_cast<int32_t>(standard * 1000);
    if (UEnumeration* all = icu.ucal_openTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, &raw, &status)) {
        int32_t length = 0;
        while (const char* name = uenum_next(all, &length, &status)) {
            if (U_FAILURE(status)) break;
            candidates.emplace_back(name, static_cast<std::size_t>(length));
        }
        uenum_close(all);
    }
    for (const std::string& zone : candidates)
        if (keeps(zone)) return canonical_zone(zone);
    return std::nullopt;
}

/// The zone that the TZ variable's value names, in any of its forms; nothing when none places it.
std::optional<std::string> zone_of_tz(std::string tz) {
    if (tz.starts_with(':')) tz.erase(0, 1);
    if (tz.empty()) return std::string(kFallbackZone);  // the C library's reading of an empty rule
    if (known_zone(tz)) return tz;
    if (tz.find('/') != std::string::npos)
        if (auto zone = zone_of_zoneinfo_path(tz)) return zone;
    if (looks_like_posix_rule(tz)) return zone_keeping_c_library_rule(tz);
    return std::nullopt;
}

// Feeds the suggestion in zone_problem. A failure to open gives an empty list and a failure on the
// way keeps the names read so far, so the problem can still be reported.
std::vector<std::string> zone_names() {
    std::vector<std::string> names;
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration* all = IcuI18nLibrary::get().ucal_openTimeZones(&status);
    if (U_FAILURE(status) || !all) return names;
    int32_t length = 0;
    while (const char* name = uenum_next(all, &length, &status)) {
        if (U_FAILURE(status)) break;
        // Copied at once, since ICU's pointer holds only until the next uenum_next.
        names.emplace_back(name, static_cast<std::size_t>(length));
    }
    uenum_close(all);
    return names;
}

std::string zone_problem(std::string_view zone) {
    const std::vector<std::string> names = zone_names();
    // The views point into the strings of `names`, which has to stay alive and unchanged while
    // they are used.
    const std::vector<std::string_view> views(names.begin(), names.end());
    return "unknown time zone " + quote_outside(zone) + did_you_mean(zone, views) +
           " (expected an IANA time zone such as \"Europe/Berlin\" or \"America/New_York\")";
}

/// The local wall time `wall` in `zone` as a UTC instant; the earlier of two when the clocks go
/// back over it; nothing when the zone skips it.
std::optional<Ticks> utc_of_wall_time(const std::string& zone, Ticks wall) {
    const IcuI18nLibrary& icu = IcuI18nLibrary::get();
    const IcuCalendar cal(zone, "en_US_POSIX@calendar=gregorian");
    const CivilTime c = to_civil(wall);
    // When Berlin's clocks go back, 02:30 happens at 00:30 UTC and again at 01:30 UTC; this picks
    // 00:30.
    icu.ucal_setAttribute(cal.get(), UCAL_REPEATED_WALL_TIME, UCAL_WALLTIME_FIRST);
    // When Berlin's clocks jump from 02:00 to 03:00, 02:30 comes back as 03:00. The comparison
    // below then finds hour 3 instead of 2 and returns nothing.
    icu.ucal_setAttribute(cal.get(), UCAL_SKIPPED_WALL_TIME, UCAL_WALLTIME_NEXT_VALID);
    // A new calendar holds the current time, and ucal_setDateTime leaves the milliseconds alone;
    // without the clear they would leak into the result.
    icu.ucal_clear(cal.get());
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts months from 0, so January goes in as 0.
    icu.ucal_setDateTime(cal.get(), c.year, c.month - 1, c.day, c.hour, c.minute, c.second, &status);
    // The instant is computed here. A failure of ucal_setDateTime is still in `status`, so one
    // check covers both calls.
    const UDate ms = icu.ucal_getMillis(cal.get(), &status);
    if (U_FAILURE(status)) return std::nullopt;
    // A skipped wall time comes back moved to the next valid one.
    if (cal.field(UCAL_YEAR) != c.year || cal.field(UCAL_MONTH) != c.month - 1 || cal.field(UCAL_DATE) != c.day ||
        cal.field(UCAL_HOUR_OF_DAY) != c.hour || cal.field(UCAL_MINUTE) != c.minute || cal.field(UCAL_SECOND) != c.second)
        return std::nullopt;
    // A tick is 100 ns, so 1,000 ms become 10,000,000 ticks. `ms` holds whole seconds, and the
    // part below a second is added back from `c`.
    return kUnixEpochTicks + static_cast<Ticks>(ms) * 10'000 + c.tick_of_second;
}

}  // namespace

std::optional<std::string> icu_locale_id(std::string_view text) {
    // ICU reads identifiers up to a NUL, so one inside would pass for the text before it.
    if (text.empty() || text.size() > 100 || text.find('\0') != std::string_view::npos) return std::nullopt;
    std::string posix(text);
    // POSIX names carry a character set and perhaps a modifier ("de_DE.UTF-8@euro"), which mean
    // nothing to ICU; ICU's own keywords ("@calendar=buddhist") stay.
    if (const auto at = posix.find('@'); at != std::string::npos && posix.find('=', at) == std::string::npos)
        posix.erase(at);
    if (const auto dot = posix.find('.'); dot != std::string::npos) {
        const auto at = posix.find('@', dot);
        posix.erase(dot, at == std::string::npos ? std::string::npos : at - dot);
    }
    if (posix == "C" || posix == "POSIX") return std::string(kPosixLocale);
    char id[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const bool tag =
        posix.find('_') == std::string::npos && posix.find('@') == std::string::npos && posix.find('-') != std::string::npos;
    if (tag) {
        int32_t parsed = 0;
        uloc_forLanguageTag(posix.c_str(), id, ULOC_FULLNAME_CAPACITY, &parsed, &status);
        if (U_FAILURE(status) || parsed != static_cast<int32_t>(posix.size())) return std::nullopt;
    } else {
        uloc_canonicalize(posix.c_str(), id, ULOC_FULLNAME_CAPACITY, &status);
        if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
    }
    char language[ULOC_LANG_CAPACITY], country[ULOC_COUNTRY_CAPACITY];
    status = U_ZERO_ERROR;
    uloc_getLanguage(id, language, ULOC_LANG_CAPACITY, &status);
    uloc_getCountry(id, country, ULOC_COUNTRY_CAPACITY, &status);
    if (U_FAILURE(status) || !*language || !*uloc_getISO3Language(id)) return std::nullopt;
    if (*country && !*uloc_getISO3Country(id) && !all_digits(country)) return std::nullopt;
    return std::string(id);
}

std::string IcuCalendarSystem::environment_time_zone() const {
    std::string given;
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        given = tz;
        if (auto zone = zone_of_tz(given)) return *zone;
    } else {
        UChar zone[128];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = IcuI18nLibrary::get().ucal_getDefaultTimeZone(zone, 128, &status);
        if (U_SUCCESS(status)) {
            given = from_icu_text(zone, length);
            if (known_zone(given)) return given;
        }
    }
    if (log_ && !warned_) {
        warned_ = true;
        log_->warning("the time zone " + quote_outside(given) +
                      " is neither a known IANA zone, nor a zoneinfo file, nor a POSIX rule that a known zone "
                      "keeps; local time is UTC");
    }
    return std::string(kFallbackZone);
}

std::string IcuCalendarSystem::environment_locale() const {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty value counts as unset. With LC_ALL empty, LC_TIME "xx_XX" and
        // LANG "de_DE", LC_TIME applies, and its unknown language leads to the POSIX locale, not
        // to LANG.
        if (!value || !*value) continue;
        if (auto id = icu_locale_id(value)) return *id;
        break;  // the variable that applies names no locale ICU knows
    }
    return std::string(kPosixLocale);
}

std::variant<CalendarSystem::Made, std::vector<TimeSettingProblem>> IcuCalendarSystem::make(
    const TimeSettings& settings) const {
    // Zone and locale problems are gathered together, so that one run reports both.
    std::vector<TimeSettingProblem> problems;
    std::string zone;
    if (settings.time_zone) {
        zone = *settings.time_zone;
        if (!known_zone(zone)) problems.push_back({"time_zone", zone_problem(zone)});
    } else {
        zone = environment_time_zone();
    }
    std::string locale;
    if (settings.locale) {
        if (auto id = icu_locale_id(*settings.locale)) locale = *id;
        else
            problems.push_back({"locale", "unknown locale " + quote_outside(*settings.locale) +
                                              ": expected a language code with an optional region, such as "
                                              "\"de_DE\", \"fa-IR\" or \"en\""});
    } else {
        locale = environment_locale();
    }
    std::optional<Ticks> pinned_utc;
    if (settings.now && problems.empty()) {
        const WallTime& now = *settings.now;
        if (now.utc_offset_seconds) {
            // Local time is UTC plus the offset: 12:00 with an offset of 7,200 s is 10:00 UTC. An
            // offset of 0 is still an offset and keeps the zone out of it.
            pinned_utc = now.ticks - static_cast<Ticks>(*now.utc_offset_seconds) * kTicksPerSecond;
        } else {
            pinned_utc = utc_of_wall_time(zone, now.ticks);
            if (!pinned_utc)
                problems.push_back({"now", quote_outside(format_wall_time(now.ticks)) + " is a wall time that " + zone +
                                               " skips (its clocks move forward over it)"});
        }
    }
    if (!problems.empty()) return problems;
    // From here on a refusal by ICU comes out as the exception of IcuCalendar, not as a problem in
    // the list.
    Made made;
    made.clock = std::make_unique<IcuClock>(zone, pinned_utc);
    made.locale = std::make_unique<IcuDeviceLocale>(locale, settings.first_day, settings.week_rule);
    return made;
}

std::unique_ptr<CalendarSystem> make_icu_calendar_system(Log* log) { return std::make_unique<IcuCalendarSystem>(log); }

}  // namespace korvex
