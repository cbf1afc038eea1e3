// The field table of the fixed-asset item and its checks.
#include "library/items/ItemFixedAsset.h"

#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

constexpr Amount k3 = Amount::FromWhole(3);
constexpr FieldGuard kMarks = FieldGuard::MarksDirty();

}  // namespace

// The parts the main table hands to a codec: "AcquiredAs" and the sale's
// aggregate, whose rows are a table of their own.
struct FixedAssetRows {
    using I = ItemFixedAsset;

    static void ReadAcquired(I& a, platform::XmlNode child) { a.acquired_as_new_ = child.Text() == "New"; }
    static void WriteAcquired(const I& a, xmlBldr& builder, std::string_view element, Body) {
        builder.CreateElement(element, a.acquired_as_new_ ? "New" : "Old");
    }
    static void ClearAcquired(I& a) { a.acquired_as_new_ = false; }
    static constexpr FieldCodec<I> kAcquired{&ReadAcquired, &WriteAcquired, &ClearAcquired};

    // The sale: an add needs its description and date (sent when the asset
    // has a sales date); a modify sends what is set, and clears what a
    // caller cleared of the sale QuickBooks holds.
    static constexpr Field<I> kSaleRows[] = {
        {.element = "SalesDesc", .slot = &I::sales_desc_, .bodies = kParse | kAdd, .min_version = k3},
        {.element = "SalesDesc", .slot = &I::sales_desc_, .bodies = kMod, .when = WriteWhen::NotEmpty,
         .min_version = k3},
        {.element = "SalesDate", .slot = &I::sales_date_, .bodies = kParse | kAdd | kMod, .when = WriteWhen::NotEmpty,
         .min_version = k3},
        {.element = "SalesPrice", .slot = &I::sales_price_, .bodies = kParse | kAdd | kMod, .min_version = k3,
         .number_form = NumberForm::Fixed5},
        {.element = "SalesExpense", .slot = &I::sales_expense_, .bodies = kParse | kAdd | kMod, .min_version = k3,
         .number_form = NumberForm::Fixed5},
    };
    static void MarkSaleHeld(I& a) {
        a.MarkHeld(&I::sales_desc_, !a.sales_desc_.empty());
        a.MarkHeld(&I::sales_date_, !a.sales_date_.IsNone());
    }
    static bool SaleHeld(const I& a) { return a.RecordHeld(&I::sales_desc_) || a.RecordHeld(&I::sales_date_); }
    static void ReadSale(I& a, platform::XmlNode child) {
        static const FieldIndex index{std::span<const Field<I>>(kSaleRows)};
        ParseFields(a, std::span<const Field<I>>(kSaleRows), index, child, I::kDescriptor.object_context);
        MarkSaleHeld(a);
    }
    static void WriteSale(const I& a, xmlBldr& builder, std::string_view element, Body body) {
        const bool sold = body == kAdd ? !a.sales_date_.IsNone()
                                       : (!a.sales_desc_.empty() || !a.sales_date_.IsNone() || SaleHeld(a));
        if (!sold) return;
        builder.OpenAggregateOnly(element);
        for (const Field<I>& row : kSaleRows) {
            const bool held = std::visit(
                [&a](auto member) {
                    if constexpr (std::is_member_object_pointer_v<decltype(member)>) {
                        return a.RecordHeld(member);
                    } else {
                        return false;
                    }
                },
                row.slot);
            WriteField(a, row, builder, body, held);
        }
        builder.EndAggregate(element);
    }
    static void ClearSale(I& a) {
        ClearParsedFields(a, std::span<const Field<I>>(kSaleRows));
        MarkSaleHeld(a);
    }
    static constexpr FieldCodec<I> kSale{&ReadSale, &WriteSale, &ClearSale};
};

ItemFixedAsset::ItemFixedAsset() : asset_account_(yxListObjectRef::Make(ywListAccounts)) {}

std::span<const Field<ItemFixedAsset>> ItemFixedAsset::Fields() {
    using I = ItemFixedAsset;
    using R = FixedAssetRows;
    // A text QuickBooks takes from qbXML 3.0: an add leaves an empty one
    // out, a modify sends it empty (which clears it).
#define QUADREL_OPTIONAL_TEXT(tag, member)                                                            \
    {.element = tag, .slot = &I::member, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,            \
     .min_version = k3, .setter = kMarks},                                                                \
        {.element = tag, .slot = &I::member, .bodies = kMod, .min_version = k3}
    static constexpr Field<I> kRows[] = {
        ListIDRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        {.element = "Name", .slot = &I::name_, .bodies = kParse | kAdd | kMod},
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kParse | kAdd | kMod,
         .setter = FieldGuard::CheckedFromVersion(2)},
        {.element = "AcquiredAs", .slot = &R::kAcquired, .bodies = kParse | kAdd | kMod},
        {.element = "PurchaseDesc", .slot = &I::purchase_desc_, .bodies = kParse | kAdd | kMod, .setter = kMarks},
        {.element = "PurchaseDate", .slot = &I::purchase_date_, .bodies = kParse | kAdd | kMod,
         .when = WriteWhen::NotEmpty, .min_version = k3, .setter = kMarks},
        {.element = "PurchaseCost", .slot = &I::purchase_cost_, .bodies = kParse | kAdd | kMod,
         .number_form = NumberForm::Fixed5, .setter = kMarks},
        QUADREL_OPTIONAL_TEXT("VendorOrPayeeName", vendor_or_payee_name_),
        {.element = "AssetAccountRef", .slot = &I::asset_account_, .bodies = kParse | kAdd | kMod,
         .setter = FieldGuard::CheckedFromVersion(2)},
        {.element = "FixedAssetSalesInfo", .slot = &R::kSale, .bodies = kParse | kAdd},
        {.element = "FixedAssetSalesInfoMod", .slot = &R::kSale, .bodies = kMod},
        QUADREL_OPTIONAL_TEXT("AssetDesc", asset_desc_),
        QUADREL_OPTIONAL_TEXT("Location", location_),
        QUADREL_OPTIONAL_TEXT("PONumber", po_number_),
        QUADREL_OPTIONAL_TEXT("SerialNumber", serial_number_),
        {.element = "WarrantyExpDate", .slot = &I::warranty_exp_date_, .bodies = kParse | kAdd | kMod,
         .when = WriteWhen::NotEmpty, .min_version = k3, .setter = kMarks},
        QUADREL_OPTIONAL_TEXT("Notes", notes_),
        QUADREL_OPTIONAL_TEXT("AssetNumber", asset_number_),
        {.element = "CostBasis", .slot = &I::cost_basis_, .bodies = kParse | kAdd | kMod, .min_version = k3,
         .number_form = NumberForm::Fixed5, .setter = kMarks},
        {.element = "YearEndAccumulatedDepreciation", .slot = &I::year_end_accumulated_depreciation_,
         .bodies = kParse | kAdd | kMod, .min_version = k3, .setter = kMarks},
        {.element = "YearEndBookValue", .slot = &I::year_end_book_value_, .bodies = kParse | kAdd | kMod,
         .min_version = k3, .setter = kMarks},
        {.element = "UserData", .slot = &I::user_data_, .bodies = kParse},
        DataExtRow<I>(),
        // The setter rules of the fields a codec reads and writes.
        {.element = "AcquiredAs", .slot = &I::acquired_as_new_, .bodies = 0, .setter = kMarks},
        {.element = "SalesDesc", .slot = &I::sales_desc_, .bodies = 0, .setter = kMarks},
        {.element = "SalesDate", .slot = &I::sales_date_, .bodies = 0, .setter = kMarks},
        {.element = "SalesPrice", .slot = &I::sales_price_, .bodies = 0, .setter = kMarks},
        {.element = "SalesExpense", .slot = &I::sales_expense_, .bodies = 0, .setter = kMarks},
    };
#undef QUADREL_OPTIONAL_TEXT
    return kRows;
}

std::span<const RefCheck<ItemFixedAsset>> ItemFixedAsset::RefChecks() {
    static constexpr RefCheck<ItemFixedAsset> kChecks[] = {
        {&ItemFixedAsset::asset_account_, RefRule::MustResolve, ErrorId::BadAccount, "AssetAccount"},
    };
    return kChecks;
}

void ItemFixedAsset::ValidateFields() {
    ItemObject::ValidateFields();
    const auto errors = Errors();
    if (purchase_date_.IsNone()) errors->Add(ErrorId::FixedAssetPurchaseDate);
    if (purchase_desc_.empty()) errors->Add(ErrorId::FixedAssetPurchaseDesc, "PurchaseDesc");
}

}  // namespace quadrel
