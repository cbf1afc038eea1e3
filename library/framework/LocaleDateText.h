// Dates as the user's locale writes them.
//
// A few lists (sales tax codes, tax codes, currencies) hand their creation
// and modification times to callers as text, the way the desktop has always
// shown a date-time in the user's settings: the locale's short date, then
// its time of day unless that is midnight; a value without a date (0, or a
// time alone) gives the time of day only. The user's locale is the one the
// environment names for dates (LC_ALL, LC_TIME, LANG), read once per
// process; when it names none that is installed, the C locale.
#pragma once

#include <string>

#include "library/framework/OleDate.h"

namespace quadrel {

std::string LocaleDateTimeText(OleDate value);

// The same in the locale `locale_name` ("C", "de_DE.UTF-8"; "" is the
// user's); the C locale when that one is not installed.
std::string LocaleDateTimeText(OleDate value, const std::string& locale_name);

}  // namespace quadrel
