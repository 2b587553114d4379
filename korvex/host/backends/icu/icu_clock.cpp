/*
 * Reads UTC from the system or a pinned instant, and gets local time by moving one ICU calendar to
 * that instant and adding its offset.
 */
#include "korvex/host/backends/icu/icu_clock.h"

namespace korvex {

IcuClock::IcuClock(std::string zone, std::optional<Ticks> pinned_utc)
    : zone_(std::move(zone)), pinned_utc_(pinned_utc), calendar_(zone_, "en_US_POSIX@calendar=gregorian") {}

Ticks IcuClock::utc_ticks() const { return pinned_utc_ ? *pinned_utc_ : SystemClock().utc_ticks(); }

Ticks IcuClock::local_ticks() const {
    // Read once, so that the offset belongs to the instant it is added to.
    const Ticks utc = utc_ticks();
    return utc + static_cast<Ticks>(utc_offset_seconds(utc)) * kTicksPerSecond;
}

int IcuClock::utc_offset_seconds(Ticks utc) const {
    calendar_.set_ticks(utc);
    // Berlin in summer: 3,600,000 + 3,600,000 ms give 7,200 s.
    const int ms = calendar_.field(UCAL_ZONE_OFFSET) + calendar_.field(UCAL_DST_OFFSET);
    return ms / 1000;
}

}  // namespace korvex
