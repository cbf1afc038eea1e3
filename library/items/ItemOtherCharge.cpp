// The field table of the other-charge item.
#include "library/items/ItemOtherCharge.h"

namespace quadrel {

std::span<const Field<ItemOtherCharge>> ItemOtherCharge::Fields() {
    using I = ItemOtherCharge;
    static constexpr Field<I> kRows[] = {
        ListIDRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        NameRow<I>(),
        FullNameRow<I>(),
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kRecord | kAdd | kMod, .ret_flag = FlagText::TrueFalse,
         .request_flag = FlagText::TrueFalse, .setter = FieldGuard::FromVersion(1)},
        ParentRefRow<I>(),
        SublevelRow<I>(),
        {.element = "TaxCodeForPurchaseRef", .slot = &I::tax_code_for_purchase_, .bodies = kRecord | kAdd | kMod,
         .edition = EditionGate::Canada, .setter = FieldGuard::FromVersion(3)},
        {.element = "TaxCodeForSaleRef", .slot = &I::tax_code_for_sale_, .bodies = kRecord | kAdd | kMod,
         .edition = EditionGate::Canada, .setter = FieldGuard::FromVersion(3)},
        // A stored item names its tax code by ListID; a new name drops it.
        {.element = "SalesTaxCodeRef", .slot = &I::sales_tax_code_, .bodies = kRecord | kAdd,
         .edition = EditionGate::US, .setter = FieldGuard::FromVersion(1)},
        {.element = "SalesTaxCodeRef", .slot = &I::sales_tax_code_, .bodies = kMod, .ref_form = RefForm::ListID,
         .edition = EditionGate::US},
        SubRecordRow(),
        SubRecordBothRow(),
        UserDataRow<I>(),
        DataExtRow<I>(),
        // The setter rule of the record's form.
        {.element = "SalesAndPurchase", .slot = &I::has_sales_and_purchase_, .bodies = 0,
         .setter = FieldGuard::FromVersion(1)},
    };
    return kRows;
}

std::span<const RefCheck<ItemOtherCharge>> ItemOtherCharge::RefChecks() {
    static constexpr RefCheck<ItemOtherCharge> kChecks[] = {
        ParentCheck<ItemOtherCharge>,
        {&ItemOtherCharge::sales_tax_code_, RefRule::ResolveWhenSet, ErrorId::BadSalesTaxCode, "SalesTaxCode"},
    };
    return kChecks;
}

}  // namespace quadrel
