// The field table of the currency record and its number readers.
#include "library/lists/CurrencyTypes.h"

#include <array>
#include <charconv>
#include <cmath>

#include "library/framework/Convert.h"
#include "library/framework/Errors.h"
#include "library/framework/LocaleDateText.h"

namespace quadrel {

std::int16_t ReadRoundedInt16(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec == std::errc::invalid_argument) return 0;
    // The default rounding of the floating-point environment: to nearest,
    // a tie going to the even neighbour.
    const double whole = std::nearbyint(value);
    if (ec == std::errc::result_out_of_range || whole < INT16_MIN || whole > INT16_MAX) throw Overflow(text);
    return static_cast<std::int16_t>(whole);
}

std::span<const Field<CurrencyType>> CurrencyType::Fields() {
    using C = CurrencyType;
    static constexpr std::array<Field<C>, 19> kRows = {{
        ListIDRow<C>(),
        TimeCreatedRow<C>(),
        TimeModifiedRow<C>(),
        EditSequenceRow<C>(),
        NameRow<C>(),
        IsActiveRow<C>(FlagText::TrueFalse, FlagText::TrueFalse),
        {"ExchangeRate", &kReadOnlyCodec<C, &C::exchange_rate_, &ParseQbPercent>, kParse},
        {"Symbol", &C::symbol_, kParse},
        {"Code", &C::code_, kParse},
        {"IsEmu", &C::is_emu_, kParse},
        {"Country", &C::country_, kParse},
        {"EMURate", &kReadOnlyCodec<C, &C::emu_rate_, &ParseQbPercent>, kParse},
        {"CurrencyHotKey", &C::currency_hot_key_, kParse},
        {"SymbolPos", &kReadOnlyCodec<C, &C::symbol_pos_, &ReadRoundedInt16>, kParse},
        {"DecimalSep", &C::decimal_sep_, kParse},
        {"DecimalPlaces", &kReadOnlyCodec<C, &C::decimal_places_, &ReadRoundedInt16>, kParse},
        {"ThousandSep", &C::thousand_sep_, kParse},
        {"CurrencyCode", &C::currency_code_, kParse},
        UserDataRow<C>(),
    }};
    return kRows;
}

std::string CurrencyType::TimeCreated() const { return LocaleDateTimeText(time_created_); }
std::string CurrencyType::TimeModified() const { return LocaleDateTimeText(time_modified_); }

}  // namespace quadrel
