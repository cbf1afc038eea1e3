// The cell text of dates, amounts, numbers and flags.
#include "exporter/readers/CellText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "exporter/text/DateText.h"

namespace tessaly::readers {

std::string DateCell(quadrel::OleDate date) {
    const auto value = FromOleDate(date.Days());
    return value ? FormatGeneralDate(*value) : std::string(kZeroDateText);
}

std::string ServiceDateCell(quadrel::OleDate date) {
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

std::string NumberCell(double value) {
    if (value == 0) value = 0;  // no "-0"
    // Without a precision, to_chars writes the shortest text that reads back
    // as `value`.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         plain ? std::chars_format::fixed : std::chars_format::scientific);
    if (ec != std::errc()) return {};
    std::string text(buffer, end);
    if (const auto e = text.find('e'); e != std::string::npos) text[e] = 'E';
    return text;
}

std::string FlagCell(bool flag) { return flag ? "True" : "False"; }

std::string CustomFieldCell(const quadrel::DataExtVariant& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int32_t n) const { return std::to_string(n); }
        std::string operator()(quadrel::Amount a) const { return CurrencyCell(a); }
        std::string operator()(double d) const { return NumberCell(d); }
        std::string operator()(quadrel::OleDate d) const { return d.IsNone() ? std::string() : DateCell(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace tessaly::readers
