// Conversions between qbXML element text and the library's value types.
//
// The response parsers read amounts, prices, quantities, rates, dates and
// date-times through the parsers below; the request writers and the library's
// record file write values and flags through the writers. The text forms are
// exactly what QuickBooks receives and what the library accepts back: "."
// as decimal point, no thousands separator (except the display form), dates
// as yyyy-mm-dd, no time zone ever written. Nothing here depends on the
// process locale. The only outside value read is the session's qbXML version,
// which chooses the date-time writer's form.
//
// The parsers raise the platform's conversion errors (type mismatch,
// overflow) for a text that is not a number or does not fit; the calling
// parser decides what that means. They pass over XML white space around
// the value (an element's text is read as sent, and " 12.50\t" is still
// the amount 12.50).
#pragma once

#include <string>
#include <string_view>

#include "library/framework/Amount.h"
#include "library/framework/OleDate.h"

namespace quadrel {

// --- Reading -------------------------------------------------------------

// Quantities, prices, rates, percentages, markups and exchange rates are
// decimal numbers in qbXML (five or six decimals, more than a single or an
// amount holds); the library holds them as double, not as a single or an
// amount of four decimals, which would change the digits. The double nearest
// to a decimal text gives that text back as its shortest form, and the
// writers below round that form, so a number read from QuickBooks is written
// back digit for digit.

// "" gives 0; otherwise a decimal number (optional "-", digits, optional "."
// and decimals), read to the nearest double: every digit counts.
double ParseQbNumber(std::string_view text);

// "" gives 0; one trailing "%" is dropped; the rest is a decimal number
// (optional "-", digits, optional "." and decimals) rounded to four decimals,
// a tie going to the even ten-thousandth.
Amount ParseQbAmount(std::string_view text);

// "" gives 0; one trailing "%" is dropped; the rest is read as by
// ParseQbNumber (a number too small for a double reads as 0).
double ParseQbPercent(std::string_view text);

// "None" (that spelling only) and "" give 0. Otherwise the fixed layout
// yyyy-mm-dd[Thh:mm:ss...]: the date parts roll over out of range
// (2011-02-30 is 2 March 2011) and anything after the seconds (a zone offset
// such as -08:00) is ignored, giving the wall-clock time as written. A text
// off that layout is read by ParseGeneralDate.
OleDate ParseQbDateTime(std::string_view text);

// The general date reading behind ParseQbDateTime: year-month-day with "-"
// or "/" (one- or two-digit month and day, a four-digit year), optionally
// followed by "T" or blanks and a time h:mm or h:mm:ss, optionally with AM or
// PM. The date must exist (no rollover here). Raises a type mismatch for
// anything else.
OleDate ParseGeneralDate(std::string_view text);

// --- Writing -------------------------------------------------------------

// "None" for no date, else yyyy-mm-dd (the time of day dropped).
std::string FormatQbDate(OleDate date);

// "None" for no date; yyyy-mm-ddThh:mm:ss while the session's qbXML version
// is 2.0 or more, else yyyy-mm-dd.
std::string FormatQbDateTime(OleDate date);

// Mask 0000000.0000 ("-0000001.5000" for -1.5).
std::string FormatQbFixed4(Amount value);

// Mask 0000000.00000: quantities, prices, rates, percentages and markups.
// The number's shortest decimal form is rounded to five decimals, half away
// from zero (1234.56 gives 0001234.56000, 1.000005 gives 0000001.00001).
std::string FormatQbFixed5(double value);

// Mask 0.000000 (exchange rates), rounded as FormatQbFixed5.
std::string FormatQbDecimal6(double value);

// The number's shortest decimal form, without exponent or trailing zeros
// (12.5, -10, 0.125): percentages written as the value was set or read.
std::string FormatQbNumber(double value);

// `usual` (a value's usual form, an amount's two decimals) where it reads
// back as `value`, else the value digit for digit (FormatQbNumber): a price
// or rate QuickBooks holds to more decimals goes back with all of them.
std::string FormatQbKeepingDigits(double value, std::string usual);

// Mask #,##0.00: display text only, never sent.
std::string FormatQbDisplayAmount(Amount value);

// Every amount written to QuickBooks: the exact amount rounded to
// hundredths, half away from zero, and written #######0.00. So 1.0049 gives
// 1.00, 1.005 gives 1.01 and -1.005 gives -1.01; zero never carries a minus
// sign. Nothing is added before rounding (adding 0.001 first turned 1.0049
// into 1.01, and the total QuickBooks stored differed).
std::string FormatQbAmount(Amount value);

// "1" for true, "0" for false.
std::string FormatBoolFlag(bool flag);

}  // namespace quadrel
