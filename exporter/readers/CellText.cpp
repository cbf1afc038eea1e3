// The cell text of dates, amounts, numbers and flags.
#include "exporter/readers/CellText.h"

#include <cstdint>

#include "exporter/text/DateText.h"
#include "library/framework/Convert.h"

namespace tessaly::readers {

std::string DateCell(quadrel::OleDate date) {
    const auto value = FromOleDate(date.Days());
    return value ? FormatGeneralDate(*value) : std::string();
}

std::string CurrencyCell(quadrel::Amount value) {
    const std::int64_t units = value.Units();
    // The magnitude as unsigned, so that the smallest amount has one too.
    const std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    const auto scale = static_cast<std::uint64_t>(quadrel::Amount::kScale);
    std::string text = units < 0 ? "-" : "";
    text += std::to_string(magnitude / scale);
    std::uint64_t fraction = magnitude % scale;
    if (fraction != 0) {
        int places = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        std::string digits = std::to_string(fraction);
        text += '.';
        text.append(static_cast<std::size_t>(places) - digits.size(), '0');
        text += digits;
    }
    return text;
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
