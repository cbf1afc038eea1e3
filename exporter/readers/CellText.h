// The text of the values the readers put into the grid.
//
// Every reader turns the library's values into cell text the same way, and
// the export files carry that text as it stands: dates in the US general
// form ("1/15/2024", "1/15/2024 3:04:05 PM"), amounts as plain decimals of
// up to four places without trailing zeros ("950", "2.5", "-0.0125"), other
// numbers (quantities, rates, prices, percentages, exchange rates) as the
// company holds them: the shortest plain decimal that reads back as the
// same value, so no digit is lost or made up ("12345.678", "19.99",
// "0.12345678901234566", "0.00001"), never with an exponent; flags as
// "True" or "False". A value the record does not hold is an empty cell: the
// zero date (a ship date, due date or service date the company left out)
// is empty text, as is a custom field without a value. No form depends on
// the locale, so a file reads the same wherever it was written.
#pragma once

#include <string>

#include "library/framework/Amount.h"
#include "library/framework/OleDate.h"
#include "library/records/DataExtension.h"

namespace tessaly::readers {

// The zero date is empty.
std::string DateCell(quadrel::OleDate date);
std::string CurrencyCell(quadrel::Amount value);
std::string NumberCell(double value);
std::string FlagCell(bool flag);
// A custom-field value in its own form: text as it stands, numbers and
// dates as above, nothing as empty text.
std::string CustomFieldCell(const quadrel::DataExtVariant& value);

}  // namespace tessaly::readers
