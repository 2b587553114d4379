#include "korvex/host/backends/icu/icu_calendar.h"

#include <unicode/ustring.h>

#include <cmath>
#include <stdexcept>

#include "korvex/host/backends/icu/icu_i18n_library.h"

namespace korvex {

namespace {
constexpr Ticks kTicksPerMillisecond = 10'000;
/// Far enough before any date a clock reads that the Julian calendar never applies.
constexpr UDate kNoJulianDates = -1.0e17;
}  // namespace

IcuCalendar::IcuCalendar(std::string_view zone, const std::string& locale) {
    const IcuI18nLibrary& icu = IcuI18nLibrary::get();
    const std::u16string z = to_icu_text(zone);
    UErrorCode status = U_ZERO_ERROR;
    cal_ = icu.ucal_open(z.data(), static_cast<int32_t>(z.size()), locale.c_str(), UCAL_DEFAULT, &status);
    if (U_FAILURE(status) || !cal_) {
        if (cal_) icu.ucal_close(cal_);
        cal_ = nullptr;
        throw std::runtime_error("ICU cannot open a calendar for " + locale + " in " + std::string(zone) + ": " +
                                 u_errorName(status));
    }
    status = U_ZERO_ERROR;
    const char* type = icu.ucal_getType(cal_, &status);
    if (U_SUCCESS(status) && type && std::string_view(type) == "gregorian") {
        icu.ucal_setGregorianChange(cal_, kNoJulianDates, &status);
    }
}

IcuCalendar::~IcuCalendar() {
    if (cal_) IcuI18nLibrary::get().ucal_close(cal_);
}

int IcuCalendar::field(UCalendarDateFields which) const {
    UErrorCode status = U_ZERO_ERROR;
    const int value = IcuI18nLibrary::get().ucal_get(cal_, which, &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU cannot read a calendar field: ") + u_errorName(status));
    return value;
}

void IcuCalendar::set_ticks(Ticks ticks) const {
    const Ticks since_epoch = ticks - kUnixEpochTicks;
    // Whole milliseconds towards the past, so that a time just before midnight stays on its day.
    Ticks ms = since_epoch / kTicksPerMillisecond;
    if (since_epoch % kTicksPerMillisecond < 0) --ms;
    UErrorCode status = U_ZERO_ERROR;
    IcuI18nLibrary::get().ucal_setMillis(cal_, static_cast<UDate>(ms), &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU cannot set a calendar's time: ") + u_errorName(status));
}

std::u16string to_icu_text(std::string_view text) {
    std::u16string out(text.size() * 2 + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(), static_cast<int32_t>(text.size()),
                  &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string from_icu_text(const UChar* text, int length) {
    std::string out(static_cast<std::size_t>(length) * 3 + 1, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, text, length, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace korvex
