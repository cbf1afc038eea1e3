// The text of the values the readers put into the grid.
//
// Every reader turns the library's values into cell text the same way, and
// the export files carry that text as it stands: dates in the US general
// form ("1/15/2024", "1/15/2024 3:04:05 PM"; a transaction date that is
// missing reads as the midnight time alone, "12:00:00 AM", a line's service
// date as empty text), amounts as plain decimals of up to four places
// without trailing zeros ("950", "2.5", "-0.0125"), other numbers
// (quantities, rates, prices, percentages, exchange rates) as the company
// holds them: the shortest decimal text that reads back as the same value,
// so no digit is lost or made up ("12345.678", "19.99",
// "0.12345678901234566"), with an exponent below 0.0001 and from 1E+15 on
// ("1E-05", "1.5E+15"); flags as "True" or "False". No form depends on the
// locale, so a file reads the same wherever it was written.
#pragma once

#include <string>
#include <string_view>

#include "library/framework/Amount.h"
#include "library/framework/OleDate.h"
#include "library/records/DataExtension.h"

namespace tessaly::readers {

// The zero date's text, as a header date shows it.
inline constexpr std::string_view kZeroDateText = "12:00:00 AM";

std::string DateCell(quadrel::OleDate date);
// `frmMain.FormatNullDate` of a date's text: the zero date is empty.
std::string ServiceDateCell(quadrel::OleDate date);
std::string CurrencyCell(quadrel::Amount value);
std::string NumberCell(double value);
std::string FlagCell(bool flag);
// A custom-field value in its own form: text as it stands, numbers and
// dates as above, nothing as empty text.
std::string CustomFieldCell(const quadrel::DataExtVariant& value);

}  // namespace tessaly::readers
