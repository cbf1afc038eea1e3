// The cell text of dates, amounts, numbers and flags.
#include "exporter/readers/CellText.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "exporter/text/DateText.h"

namespace tessaly::readers {
namespace {

// The general decimal form with `digits` significant digits, the exponent
// written as "E+08" or "E-05".
std::string GeneralNumber(double value, int digits) {
    if (value == 0) value = 0;  // no "-0"
    char buffer[48];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    if (ec != std::errc()) return {};
    std::string text(buffer, end);
    if (const auto e = text.find('e'); e != std::string::npos) text[e] = 'E';
    return text;
}

}  // namespace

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

std::string SingleCell(double value) { return GeneralNumber(static_cast<float>(value), 7); }

std::string DoubleCell(double value) { return GeneralNumber(value, 15); }

std::string FlagCell(bool flag) { return flag ? "True" : "False"; }

std::string CustomFieldCell(const quadrel::DataExtVariant& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int32_t n) const { return std::to_string(n); }
        std::string operator()(quadrel::Amount a) const { return CurrencyCell(a); }
        std::string operator()(double d) const { return DoubleCell(d); }
        std::string operator()(quadrel::OleDate d) const { return d.IsNone() ? std::string() : DateCell(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace tessaly::readers
