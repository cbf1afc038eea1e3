// The cell text of dates, amounts, numbers and flags.
#include "exporter/readers/CellText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

#include "exporter/text/DateText.h"
#include "library/framework/Convert.h"

namespace tessaly::readers {

std::string DateCell(quadrel::OleDate date) {
    const auto value = FromOleDate(date.Days());
    return value ? FormatGeneralDate(*value) : std::string();
}

std::string CurrencyCell(quadrel::Amount value) {
    static_assert(quadrel::Amount::kScale == 10000, "an amount holds four decimal places");
    const std::int64_t units = value.Units();
    // The magnitude as unsigned, so that the smallest amount has one too.
    const std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    const auto scale = static_cast<std::uint64_t>(quadrel::Amount::kScale);
    char text[32];
    char* at = text;
    if (units < 0) *at++ = '-';
    at = std::to_chars(at, std::end(text), magnitude / scale).ptr;
    std::uint64_t fraction = magnitude % scale;
    if (fraction != 0) {
        // The four places without their trailing zeros.
        char places[4];
        for (char* place = std::end(places); place != places;) {
            *--place = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        const char* last = std::end(places);
        while (last[-1] == '0') --last;
        *at++ = '.';
        at = std::copy(static_cast<const char*>(places), last, at);
    }
    return std::string(text, at);
}

// The library writes a number's shortest plain decimal form (no exponent,
// no "-0") for QuickBooks; a cell takes the same text.
std::string NumberCell(double value) { return quadrel::FormatQbNumber(value); }

std::string FlagCell(bool flag) { return flag ? "True" : "False"; }

std::string CustomFieldCell(const quadrel::DataExtVariant& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int32_t n) const { return std::to_string(n); }
        std::string operator()(quadrel::Amount a) const { return CurrencyCell(a); }
        std::string operator()(double d) const { return NumberCell(d); }
        std::string operator()(quadrel::OleDate d) const { return DateCell(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace tessaly::readers
