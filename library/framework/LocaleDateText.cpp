// The locale's date and time texts, through the C library's strftime_l.
#include "library/framework/LocaleDateText.h"

#include <cmath>
#include <ctime>
#include <locale.h>

namespace quadrel {
namespace {

// A locale for dates; the C locale when `name` is none that is installed.
locale_t OpenDateLocale(const char* name) {
    if (locale_t opened = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(nullptr))) return opened;
    return newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
}

std::string Format(const char* pattern, const std::tm& parts, locale_t locale) {
    char buffer[128];
    const std::size_t length = locale ? strftime_l(buffer, sizeof buffer, pattern, &parts, locale)
                                      : std::strftime(buffer, sizeof buffer, pattern, &parts);
    return std::string(buffer, length);
}

std::string DateTimeText(OleDate value, locale_t locale) {
    const CivilDateTime c = value.ToCivil();
    std::tm parts{};
    parts.tm_year = c.year - 1900;
    parts.tm_mon = c.month - 1;
    parts.tm_mday = c.day;
    parts.tm_hour = c.hour;
    parts.tm_min = c.minute;
    parts.tm_sec = c.second;
    parts.tm_isdst = -1;
    const bool has_date = std::trunc(value.Days()) != 0.0;
    const bool has_time = c.hour != 0 || c.minute != 0 || c.second != 0;
    if (!has_date) return Format("%X", parts, locale);
    if (!has_time) return Format("%x", parts, locale);
    return Format("%x %X", parts, locale);
}

}  // namespace

std::string LocaleDateTimeText(OleDate value) {
    // Made once and kept for the life of the process (locales are not
    // freed while another thread may be formatting with them).
    static const locale_t user_locale = OpenDateLocale("");
    return DateTimeText(value, user_locale);
}

std::string LocaleDateTimeText(OleDate value, const std::string& locale_name) {
    const locale_t locale = OpenDateLocale(locale_name.c_str());
    std::string text = DateTimeText(value, locale);
    if (locale) freelocale(locale);
    return text;
}

}  // namespace quadrel
