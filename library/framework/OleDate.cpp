// Calendar arithmetic of the OLE date: civil parts to day counts and back.
//
// Day counts use the proleptic Gregorian calendar (H. Hinnant's civil-date
// algorithms, counted from 1 January 1970) shifted so that day 0 is
// 30 December 1899, 25569 days earlier.
#include "library/framework/OleDate.h"

#include <cmath>

#include "platform/text/DateTexts.h"

namespace quadrel {
namespace {

constexpr std::int64_t kDaysTo1970 = 25569;  // 1899-12-30 .. 1970-01-01
constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

void CivilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d) noexcept {
    std::int64_t z = days - kDaysTo1970 + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) noexcept {
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + kDaysTo1970;
}

bool IsValidCivilDate(std::int64_t year, int month, int day) noexcept {
    return platform::IsCalendarDay(year, month, day);
}

OleDate OleDate::FromParts(std::int64_t year, std::int64_t month, std::int64_t day,
                           std::int64_t hour, std::int64_t minute, std::int64_t second) {
    // Months roll into years, then the day counts on from the 1st.
    const std::int64_t month0 = month - 1;
    const std::int64_t y = year + FloorDiv(month0, 12);
    const auto m = static_cast<unsigned>(month0 - FloorDiv(month0, 12) * 12 + 1);
    std::int64_t days = DaysFromCivil(y, m, 1) + (day - 1);

    std::int64_t seconds = hour * 3600 + minute * 60 + second;
    days += FloorDiv(seconds, kSecondsPerDay);
    seconds -= FloorDiv(seconds, kSecondsPerDay) * kSecondsPerDay;

    const double fraction = static_cast<double>(seconds) / static_cast<double>(kSecondsPerDay);
    const auto whole = static_cast<double>(days);
    return OleDate(days >= 0 ? whole + fraction : whole - fraction);
}

CivilDateTime OleDate::ToCivil() const noexcept {
    double whole_part = 0.0;
    const double fraction = std::fabs(std::modf(days_, &whole_part));
    auto days = static_cast<std::int64_t>(whole_part);
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * kSecondsPerDay));
    if (seconds >= kSecondsPerDay) {  // a time that rounds up to midnight
        seconds -= kSecondsPerDay;
        days += 1;  // the calendar's next day, before or after the epoch
    }
    CivilDateTime out;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    out.year = static_cast<int>(y);
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds / 60 % 60);
    out.second = static_cast<int>(seconds % 60);
    return out;
}

OleDate OleDate::DateOnly() const noexcept {
    return OleDate(std::trunc(days_));
}

OleDate OleDate::PlusDays(std::int64_t days) const {
    const CivilDateTime c = ToCivil();
    return FromParts(c.year, c.month, c.day + days, c.hour, c.minute, c.second);
}

OleDate OleDate::PlusMonths(std::int64_t months) const {
    const CivilDateTime c = ToCivil();
    const std::int64_t month0 = c.month - 1 + months;
    const std::int64_t year = c.year + FloorDiv(month0, 12);
    const auto month = static_cast<int>(month0 - FloorDiv(month0, 12) * 12 + 1);
    int day = c.day;
    while (day > 28 && !IsValidCivilDate(year, month, day)) --day;
    return FromParts(year, month, day, c.hour, c.minute, c.second);
}

std::int64_t OleDate::DaysUntil(OleDate other) const noexcept {
    const CivilDateTime from = ToCivil();
    const CivilDateTime to = other.ToCivil();
    return DaysFromCivil(to.year, static_cast<unsigned>(to.month), static_cast<unsigned>(to.day)) -
           DaysFromCivil(from.year, static_cast<unsigned>(from.month), static_cast<unsigned>(from.day));
}

bool OleDate::InDateRange() const noexcept {
    const int year = ToCivil().year;
    return year >= 100 && year <= 9999;
}

}  // namespace quadrel
