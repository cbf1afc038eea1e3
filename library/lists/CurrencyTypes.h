// The currency list: the currencies of a company file as QuickBooks lists
// them (name, exchange rate, symbol and number format), read-only. No
// currency collection is ever a master collection, so Add and Commit always
// refuse (0x800403FD). The company root makes its collection on the first
// read of CurrencyTypes and keeps it; it is not filed in Lists, but
// references of list type 26 find it under "Currencies" (made on that use):
// a customer's, vendor's or account's currency names a currency QuickBooks
// has, and resolving it gives that currency rather than the registry's
// missing-key error. Creation and
// modification times are handed out as the user's date text.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class CurrencyType final : public ListObject<CurrencyType> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Currency",
        .class_name = "Currency",
        .collection_context = "Currency",
        .object_context = "Currency",
        .mirror_table = "Currency",
        .registry_key = "Currencies",
        .object_type = ywObjectTypeCurrency,
        .list_type = ywListCurrencies,
        .shape = ListShape::Flat,
        // Only an empty name is refused; no currency a caller holds is
        // ever anything but Clean.
        .name_limit = std::numeric_limits<std::size_t>::max(),
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not supported",
        .list_object_modify_refusal = "Modify not supported",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<CurrencyType>> Fields();

    // Rates as read ("1.25%" is 1.25).
    double ExchangeRate() const noexcept { return exchange_rate_; }
    double EMURate() const noexcept { return emu_rate_; }
    const std::string& Symbol() const noexcept { return symbol_; }
    const std::string& Code() const noexcept { return code_; }
    bool IsEmu() const noexcept { return is_emu_; }
    const std::string& Country() const noexcept { return country_; }
    const std::string& CurrencyHotKey() const noexcept { return currency_hot_key_; }
    // Whole numbers, read rounded half to even ("2.5" is 2, "3.5" is 4).
    std::int16_t SymbolPos() const noexcept { return symbol_pos_; }
    std::int16_t DecimalPlaces() const noexcept { return decimal_places_; }
    const std::string& DecimalSep() const noexcept { return decimal_sep_; }
    const std::string& ThousandSep() const noexcept { return thousand_sep_; }
    const std::string& CurrencyCode() const noexcept { return currency_code_; }
    // The user's date text of the stored times (LocaleDateText.h).
    std::string TimeCreated() const;
    std::string TimeModified() const;

private:
    double exchange_rate_ = 0;
    std::string symbol_;
    std::string code_;
    bool is_emu_ = false;
    std::string country_;
    double emu_rate_ = 0;
    std::string currency_hot_key_;
    std::int16_t symbol_pos_ = 0;
    std::string decimal_sep_;
    std::int16_t decimal_places_ = 0;
    std::string thousand_sep_;
    std::string currency_code_;
};

class CurrencyTypes final : public ListCollection<CurrencyType> {};

// The number at the start of `text` (blanks before it skipped; 0 when it
// starts with none), rounded to a whole number with halves to the even
// one; the overflow error outside -32768 to 32767.
std::int16_t ReadRoundedInt16(std::string_view text);

}  // namespace quadrel
