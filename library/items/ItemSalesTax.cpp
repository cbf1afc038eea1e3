// The sales-tax item: its field table and its tax.
#include "library/items/ItemSalesTax.h"

#include "platform/numbers/Rounding.h"

namespace quadrel {
namespace {

// n / d rounded to the nearest whole, a tie to the even one (d > 0), as
// currency arithmetic rounds.
std::int64_t RoundedQuotient(__int128 n, __int128 d) {
    return static_cast<std::int64_t>(platform::DivideRounded(n, d, platform::Tie::kToEven));
}

}  // namespace

Amount MultiplyAmounts(Amount a, Amount b) {
    return Amount::FromUnits(RoundedQuotient(static_cast<__int128>(a.Units()) * b.Units(), Amount::kScale));
}

Amount HundredthOf(Amount amount) { return Amount::FromUnits(RoundedQuotient(amount.Units(), 100)); }

Amount TaxAtRate(Amount amount, Amount rate) {
    return Amount::FromUnits(RoundedQuotient(static_cast<__int128>(amount.Units()) * rate.Units(), Amount::kScale * 100));
}

ItemSalesTax::ItemSalesTax() : vendor_(yxListObjectRef::Make(ywListVendors)) {}

std::span<const Field<ItemSalesTax>> ItemSalesTax::Fields() {
    using I = ItemSalesTax;
    constexpr FieldGuard kFrom3 = FieldGuard::FromVersion(3);
    static constexpr Field<I> kRows[] = {
        ListIDRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        NameRow<I>(),
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kParse | kAdd},
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kMod | kRet, .ret_flag = FlagText::TrueFalse,
         .request_flag = FlagText::TrueFalse},
        {.element = "ItemDesc", .slot = &I::description_, .bodies = kRecord | kAdd | kMod, .setter = kFrom3},
        {.element = "TaxRate", .slot = &I::tax_rate_, .bodies = kRecord | kAdd | kMod,
         .number_form = NumberForm::Fixed5, .setter = kFrom3},
        {.element = "TaxVendorRef", .slot = &I::vendor_, .bodies = kRecord | kAdd | kMod, .setter = kFrom3},
        UserDataRow<I>(),
        DataExtRow<I>(),
    };
    return kRows;
}

std::span<const RefCheck<ItemSalesTax>> ItemSalesTax::RefChecks() {
    static constexpr RefCheck<ItemSalesTax> kChecks[] = {
        {&ItemSalesTax::vendor_, RefRule::ResolveWhenSet, ErrorId::BadVendor, "Vendor"},
    };
    return kChecks;
}

// The fixed-point product of the amount and the rate, then a hundredth of
// it, each to four decimals.
Amount ItemSalesTax::CalculateTax(Amount amount) { return HundredthOf(MultiplyAmounts(amount, tax_rate_)); }

}  // namespace quadrel
