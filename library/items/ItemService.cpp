// The field table of the service item.
#include "library/items/ItemService.h"

namespace quadrel {

std::span<const Field<ItemService>> ItemService::Fields() {
    using I = ItemService;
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
        {.element = "UnitOfMeasureSetRef", .slot = &I::unit_of_measure_set_, .bodies = kParse | kAdd | kMod,
         .min_version = Amount::FromWhole(7), .setter = FieldGuard::FromVersion(1)},
        {.element = "TaxCodeForPurchaseRef", .slot = &I::tax_code_for_purchase_, .bodies = kParse | kAdd | kMod,
         .edition = EditionGate::Canada, .setter = FieldGuard::FromVersion(3)},
        {.element = "TaxCodeForSaleRef", .slot = &I::tax_code_for_sale_, .bodies = kParse | kAdd | kMod,
         .edition = EditionGate::Canada, .setter = FieldGuard::FromVersion(3)},
        {.element = "SalesTaxCodeRef", .slot = &I::sales_tax_code_, .bodies = kParse | kAdd | kMod,
         .edition = EditionGate::US, .setter = FieldGuard::FromVersion(1)},
        {.element = "SalesTaxCodeRef", .slot = &I::sales_tax_code_, .bodies = kRet, .ref_form = RefForm::ListID},
        SubRecordRow(),
        SubRecordBothRow(),
        UserDataRow<I>(),
        DataExtRow<I>(),
    };
    return kRows;
}

std::span<const RefCheck<ItemService>> ItemService::RefChecks() {
    static constexpr RefCheck<ItemService> kChecks[] = {
        ParentCheck<ItemService>,
        {&ItemService::sales_tax_code_, RefRule::ResolveWhenSet, ErrorId::BadSalesTaxCode, "SalesTaxCode"},
    };
    return kChecks;
}

}  // namespace quadrel
