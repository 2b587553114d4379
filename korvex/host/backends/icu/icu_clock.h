#pragma once
// The clock in an IANA time zone: local time is UTC plus the zone's offset at that instant
// (standard offset and daylight saving), from ICU's zone data. It reads the system's clock, or an
// instant it was pinned to.

#include <memory>
#include <optional>
#include <string>

#include "korvex/host/backends/icu/icu_calendar.h"
#include "korvex/host/services/clock.h"

namespace korvex {

class IcuClock final : public Clock {
public:
    /// `zone` must be a zone ICU knows (IcuCalendarSystem checks it); `pinned_utc`, when given, is
    /// the one instant the clock reads.
    IcuClock(std::string zone, std::optional<Ticks> pinned_utc);

    Ticks utc_ticks() const override;
    Ticks local_ticks() const override;
    std::string time_zone() const override { return zone_; }
    bool pinned() const override { return pinned_utc_.has_value(); }

    /// The zone's offset from UTC at the instant `utc`, in seconds.
    int utc_offset_seconds(Ticks utc) const;

private:
    std::string zone_;
    std::optional<Ticks> pinned_utc_;
    IcuCalendar calendar_;
};

}  // namespace korvex
