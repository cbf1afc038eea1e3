// The date value of the object library.
//
// A date is held as QuickBooks' clients have always held it: a double whose
// whole part counts days from 30 December 1899 and whose fraction is the
// time of day (for days before that epoch the fraction still counts forward
// from midnight, so -1.25 is 29 December 1899 06:00). The value 0 means "no
// date" and its text form is "None". Building a date from parts rolls over
// months and days out of range the way calendar arithmetic does (month 13 is
// January of the next year, 30 February 2011 is 2 March 2011).
#pragma once

#include <compare>
#include <cstdint>

namespace quadrel {

// A date and time of day split into its calendar parts.
struct CivilDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const CivilDateTime&) const = default;
};

class OleDate {
public:
    constexpr OleDate() noexcept = default;
    explicit constexpr OleDate(double days) noexcept : days_(days) {}

    // The date of the given parts; months, days, hours, minutes and seconds
    // out of their range roll over into the next larger part.
    static OleDate FromParts(std::int64_t year, std::int64_t month, std::int64_t day,
                             std::int64_t hour = 0, std::int64_t minute = 0, std::int64_t second = 0);

    constexpr double Days() const noexcept { return days_; }
    constexpr bool IsNone() const noexcept { return days_ == 0.0; }

    // The calendar parts, the time rounded to the nearest second.
    CivilDateTime ToCivil() const noexcept;

    // The same day at midnight.
    OleDate DateOnly() const noexcept;

    // The date `days` calendar days later (earlier for a negative count),
    // at the same time of day.
    OleDate PlusDays(std::int64_t days) const;
    // The date `months` calendar months later (earlier for a negative
    // count), at the same time of day; a day the target month lacks becomes
    // its last day (31 January plus one month is 28 or 29 February).
    OleDate PlusMonths(std::int64_t months) const;
    // The calendar days from this date to `other`, times of day ignored;
    // negative when `other` is the earlier one.
    std::int64_t DaysUntil(OleDate other) const noexcept;
    // True for the years 100 to 9999, the range a date of QuickBooks'
    // clients can hold.
    bool InDateRange() const noexcept;

    constexpr auto operator<=>(const OleDate&) const noexcept = default;

private:
    double days_ = 0.0;
};

// Days from 30 December 1899 to the given proleptic Gregorian date (month
// 1..12, day 1..31 already in range).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) noexcept;

// True when year/month/day names a day of the calendar.
bool IsValidCivilDate(std::int64_t year, int month, int day) noexcept;

}  // namespace quadrel
