// The field table of the discount item.
#include "library/items/ItemDiscount.h"

#include "library/framework/Convert.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// "DiscountRate" or "DiscountRatePercent": the one read last decides the
// form; an add sends a rate that is not 0, the record always one.
struct DiscountRows {
    static void ReadRate(ItemDiscount& d, platform::XmlNode child) {
        d.amount_is_percent_ = false;
        d.amount_ = ParseQbPercent(child.Text());
    }
    static void ReadPercent(ItemDiscount& d, platform::XmlNode child) {
        d.amount_is_percent_ = true;
        d.amount_ = ParseQbPercent(child.Text());
    }
    static void WriteRate(const ItemDiscount& d, xmlBldr& builder, std::string_view, Body body) {
        if (body == kAdd && d.amount_ == 0) return;
        builder.CreateElement(d.amount_is_percent_ ? "DiscountRatePercent" : "DiscountRate", FormatQbFixed5(d.amount_));
    }
    static void WriteNothing(const ItemDiscount&, xmlBldr&, std::string_view, Body) {}
    // As on a new discount: no rate, a percentage.
    static void Clear(ItemDiscount& d) {
        d.amount_ = 0;
        d.amount_is_percent_ = true;
    }
    static constexpr FieldCodec<ItemDiscount> kRate{&ReadRate, &WriteRate, &Clear};
    static constexpr FieldCodec<ItemDiscount> kPercent{&ReadPercent, &WriteNothing};
};

ItemDiscount::ItemDiscount()
    : account_(yxListObjectRef::Make(ywListAccounts)),
      sales_tax_code_(yxListObjectRef::Make(ywListSalesTaxCodes)),
      tax_code_(yxListObjectRef::Make(ywListTaxCodes)) {}

std::span<const Field<ItemDiscount>> ItemDiscount::Fields() {
    using I = ItemDiscount;
    constexpr FieldGuard kNewOnly = FieldGuard::NewOnly();
    static constexpr Field<I> kRows[] = {
        ListIDRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        NameRow<I>(),
        {.element = "FullName", .slot = &I::received_full_name_, .bodies = kParse},
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kRecord | kAdd, .ret_flag = FlagText::TrueFalse},
        ParentRefRow<I>(),
        SublevelRow<I>(),
        {.element = "ItemDesc", .slot = &I::description_, .bodies = kRecord | kAdd, .setter = kNewOnly},
        // Canada's own qbXML has no sales tax code for a discount.
        {.element = "SalesTaxCodeRef", .slot = &I::sales_tax_code_, .bodies = kRecord | kAdd,
         .edition = EditionGate::NotCanada, .setter = kNewOnly},
        {.element = "DiscountRate", .slot = &DiscountRows::kRate, .bodies = kRecord | kAdd},
        {.element = "DiscountRatePercent", .slot = &DiscountRows::kPercent, .bodies = kParse},
        {.element = "AccountRef", .slot = &I::account_, .bodies = kRecord | kAdd, .setter = kNewOnly},
        {.element = "TaxCodeRef", .slot = &I::tax_code_, .bodies = kParse},
        UserDataRow<I>(),
        DataExtRow<I>(),
        // The setter rules of the rate's two members.
        {.element = "DiscountRate", .slot = &I::amount_, .bodies = 0, .setter = kNewOnly},
        {.element = "DiscountRatePercent", .slot = &I::amount_is_percent_, .bodies = 0, .setter = kNewOnly},
    };
    return kRows;
}

std::span<const RefCheck<ItemDiscount>> ItemDiscount::RefChecks() {
    static constexpr RefCheck<ItemDiscount> kChecks[] = {
        ParentCheck<ItemDiscount>,
        {&ItemDiscount::sales_tax_code_, RefRule::ResolveWhenSet, ErrorId::BadSalesTaxCode,
         "ItemDiscount.SalesTaxCode"},
        {&ItemDiscount::account_, RefRule::MustResolve, ErrorId::BadAccount, "Account"},
    };
    return kChecks;
}

}  // namespace quadrel
