// The field table of the inventory part.
#include "library/items/ItemInventory.h"

#include "library/framework/Convert.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// "ReorderPoint": read as it stands; sent in a request once a client set it.
struct InventoryRows {
    static void Read(ItemInventory& item, platform::XmlNode child) {
        item.reorder_point_ = ParseQbPercent(child.Text());
        item.reorder_point_held_ = true;
    }
    static void Write(const ItemInventory& item, xmlBldr& builder, std::string_view element, Body) {
        if (item.reorder_point_set_) builder.CreateElement(element, FormatQbFixed5(item.reorder_point_));
    }
    static void Clear(ItemInventory& item) {
        item.reorder_point_ = 0;
        item.reorder_point_held_ = false;
    }
    static constexpr FieldCodec<ItemInventory> kReorderPoint{&Read, &Write, &Clear};
};

std::span<const Field<ItemInventory>> ItemInventory::Fields() {
    using I = ItemInventory;
    constexpr FieldGuard kMarks = FieldGuard::FromVersion(1);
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
        {.element = "ManufacturerPartNumber", .slot = &I::manufacturer_part_number_, .bodies = kParse | kAdd | kMod,
         .min_version = k7, .setter = kMarks},
        {.element = "UnitOfMeasureSetRef", .slot = &I::unit_of_measure_set_, .bodies = kParse | kAdd | kMod,
         .min_version = k7, .setter = kMarks},
        {.element = "TaxCodeForPurchaseRef", .slot = &I::tax_code_for_purchase_, .bodies = kParse | kAdd | kMod,
         .edition = EditionGate::Canada, .setter = kMarks},
        {.element = "TaxCodeForSaleRef", .slot = &I::tax_code_for_sale_, .bodies = kParse | kAdd | kMod,
         .edition = EditionGate::Canada, .setter = kMarks},
        {.element = "SalesTaxCodeRef", .slot = &I::sales_tax_code_, .bodies = kParse | kAdd | kMod,
         .edition = EditionGate::US, .setter = kMarks},
        {.element = "SalesTaxCodeRef", .slot = &I::sales_tax_code_, .bodies = kRet},
        {.element = "SalesDesc", .slot = &I::sales_description_, .bodies = kRecord | kAdd | kMod, .setter = kMarks},
        {.element = "SalesPrice", .slot = &I::sales_price_, .bodies = kRecord | kAdd | kMod,
         .number_form = NumberForm::Fixed5, .setter = kMarks},
        // A modify names the income account from qbXML 7.0, and so the
        // setter changes a stored item from 7.0 on.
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
        {.element = "ReorderPoint", .slot = &InventoryRows::kReorderPoint, .bodies = kParse | kAdd | kMod},
        {.element = "ReorderPoint", .slot = &I::reorder_point_, .bodies = kRet, .number_form = NumberForm::Fixed5,
         .setter = kMarks},
        {.element = "QuantityOnHand", .slot = &I::quantity_on_hand_, .bodies = kRecord | kAdd,
         .number_form = NumberForm::Fixed5},
        {.element = "AverageCost", .slot = &I::average_cost_, .bodies = kRecord, .number_form = NumberForm::Fixed5},
        {.element = "QuantityOnOrder", .slot = &I::quantity_on_order_, .bodies = kRecord,
         .number_form = NumberForm::Fixed5},
        {.element = "QuantityOnSalesOrder", .slot = &I::quantity_on_sales_order_, .bodies = kParse},
        {.element = "TotalValue", .slot = &I::total_value_, .bodies = kParse | kAdd},
        {.element = "InventoryDate", .slot = &I::inventory_date_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty},
        UserDataRow<I>(),
        DataExtRow<I>(),
    };
    return kRows;
}

}  // namespace quadrel
