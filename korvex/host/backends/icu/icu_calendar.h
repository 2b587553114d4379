#pragma once
// One open ICU calendar (a UCalendar), closed with its owner. The clock keeps one in its time zone,
// the device locale one of its calendar in UTC, on which it reads local wall times as dates.

#include <unicode/ucal.h>

#include <string>
#include <string_view>

#include "korvex/host/services/clock.h"

namespace korvex {

class IcuCalendar {
public:
    /// Opens the calendar of `locale` (ICU's form; its calendar type, first day and minimal days)
    /// in the IANA zone `zone`. Gregorian calendars are made proleptic, as to_civil is (ICU refuses the change
    /// for the calendars built on the Gregorian one; IcuDeviceLocale makes those proleptic itself). Throws
    /// std::runtime_error with ICU's error name when ICU refuses.
    IcuCalendar(std::string_view zone, const std::string& locale);
    IcuCalendar(const IcuCalendar&) = delete;
    IcuCalendar& operator=(const IcuCalendar&) = delete;
    ~IcuCalendar();

    UCalendar* get() const { return cal_; }
    /// ICU's reading of a field at the instant last set.
    int field(UCalendarDateFields which) const;
    /// Sets the instant: `ticks` in milliseconds since 1970 (the sub-millisecond rest is dropped).
    void set_ticks(Ticks ticks) const;

private:
    UCalendar* cal_ = nullptr;
};

/// ASCII or UTF-8 text as UTF-16 for ICU (zone identifiers are ASCII).
std::u16string to_icu_text(std::string_view text);
std::string from_icu_text(const UChar* text, int length);

}  // namespace korvex
