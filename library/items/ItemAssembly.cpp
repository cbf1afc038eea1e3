// The field table of the inventory assembly.
#include "library/items/ItemAssembly.h"

namespace quadrel {

ItemAssembly::ItemAssembly() { components_->SetOwnerGuard(GuardOnThis(FieldGuard::CheckedFromVersion(2))); }

ItemAssembly::~ItemAssembly() { components_->SetOwnerGuard(nullptr); }

std::span<const Field<ItemAssembly>> ItemAssembly::Fields() {
    using I = ItemAssembly;
    constexpr FieldGuard kMarks = FieldGuard::CheckedFromVersion(2);
    constexpr Amount k7 = Amount::FromWhole(7);
    static constexpr Field<I> kRows[] = {
        ListIDRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        NameRow<I>(),
        FullNameRow<I>(),
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kParse | kAdd, .setter = kMarks},
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kMod | kRet, .ret_flag = FlagText::TrueFalse,
         .request_flag = FlagText::TrueFalse},
        ParentRefRow<I>(),
        SublevelRow<I>(),
        {.element = "UnitOfMeasureSetRef", .slot = &I::unit_of_measure_set_, .bodies = kParse | kAdd | kMod,
         .min_version = k7, .setter = FieldGuard::FromVersion(1)},
        {.element = "TaxCodeForPurchaseRef", .slot = &I::tax_code_for_purchase_, .bodies = kParse | kAdd | kMod,
         .edition = EditionGate::Canada, .setter = FieldGuard::FromVersion(4)},
        {.element = "TaxCodeForSaleRef", .slot = &I::tax_code_for_sale_, .bodies = kParse | kAdd | kMod,
         .edition = EditionGate::Canada, .setter = FieldGuard::FromVersion(4)},
        {.element = "SalesTaxCodeRef", .slot = &I::sales_tax_code_, .bodies = kParse | kAdd | kMod,
         .edition = EditionGate::US, .setter = kMarks},
        {.element = "SalesTaxCodeRef", .slot = &I::sales_tax_code_, .bodies = kRet},
        {.element = "SalesDesc", .slot = &I::sales_description_, .bodies = kRecord | kAdd | kMod, .setter = kMarks},
        {.element = "SalesPrice", .slot = &I::sales_price_, .bodies = kRecord | kAdd | kMod,
         .number_form = NumberForm::Fixed5, .setter = kMarks},
        // A modify names the income account from qbXML 7.0.
        {.element = "IncomeAccountRef", .slot = &I::income_account_, .bodies = kRecord | kAdd,
         .setter = FieldGuard::FromVersion(7)},
        {.element = "IncomeAccountRef", .slot = &I::income_account_, .bodies = kMod, .min_version = k7},
        {.element = "PurchaseDesc", .slot = &I::purchase_description_, .bodies = kRecord | kAdd | kMod,
         .setter = kMarks},
        {.element = "PurchaseCost", .slot = &I::purchase_cost_, .bodies = kRecord | kAdd | kMod,
         .number_form = NumberForm::Fixed5, .setter = kMarks},
        {.element = "COGSAccountRef", .slot = &I::cogs_account_, .bodies = kRecord | kAdd | kMod, .setter = kMarks},
        {.element = "PrefVendorRef", .slot = &I::vendor_, .bodies = kRecord | kAdd | kMod, .setter = kMarks},
        {.element = "AssetAccountRef", .slot = &I::asset_account_, .bodies = kRecord | kAdd | kMod, .setter = kMarks},
        {.element = "BuildPoint", .slot = &I::build_point_, .bodies = kParse | kAdd | kMod,
         .number_form = NumberForm::Fixed5, .setter = kMarks},
        {.element = "QuantityOnHand", .slot = &I::quantity_on_hand_, .bodies = kRecord | kAdd,
         .number_form = NumberForm::Fixed5},
        {.element = "AverageCost", .slot = &I::average_cost_, .bodies = kRecord, .number_form = NumberForm::Fixed5},
        {.element = "QuantityOnOrder", .slot = &I::quantity_on_order_, .bodies = kRecord,
         .number_form = NumberForm::Fixed5},
        {.element = "QuantityOnSalesOrder", .slot = &I::quantity_on_sales_order_, .bodies = kParse},
        {.element = "TotalValue", .slot = &I::total_value_, .bodies = kParse | kAdd},
        {.element = "InventoryDate", .slot = &I::inventory_date_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty},
        {.element = "ItemInventoryAssemblyLine",
         .slot = &GroupLinesCodec<I, &I::components_, qbItemAssembly>::kCodec,
         .bodies = kParse | kAdd | kMod},
        UserDataRow<I>(),
        DataExtRow<I>(),
    };
    return kRows;
}

}  // namespace quadrel
