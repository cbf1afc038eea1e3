// The field tables of the two sales and purchase records.
#include "library/items/SalesAndPurchase.h"

#include "library/framework/Convert.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

// Ties the fields of an item's two price records to their qbXML elements, and writes and validates
// the records. Each Fields() table states per row which bodies an element belongs to (parsing,
// add, modify), how it is written and what its setter does. WriteAggregate, shared by both
// records, hands the record's table to WriteFields between the opening and closing element. The
// validation methods check the account and vendor references and pass a clean record unchecked.
constexpr FieldGuard kNewOnly = FieldGuard::NewOnly();
constexpr FieldGuard kMarks = FieldGuard::MarksDirty();

}  // namespace

// The cast to the derived record picks that record's own table at compile time, without a virtual
// call.
template <class Derived>
void ItemSubRecord<Derived>::WriteAggregate(xmlBldr& builder, Body body, std::string_view element) const {
    builder.OpenAggregateOnly(element);
    WriteFields(static_cast<const Derived&>(*this), Derived::Fields(), builder, body, &Index(), &held_);
    builder.EndAggregate(element);
}

// The template's body is visible in this source only, so a further record type needs its own
// instantiation here or its callers will not link.
template class ItemSubRecord<itemSalesOrPurchase>;
template class ItemSubRecord<itemSalesAndPurchase>;

// The references of both records are written by their ListID when they
// hold one (a name given since drops it), else by their FullName.

// --- itemSalesOrPurchase -------------------------------------------------------------

// "Price" or "PricePercent": the one read last decides the form.
struct SalesOrPurchaseRows {
    using R = itemSalesOrPurchase;
    // Price and PricePercent share one amount, so each reader sets the flag together with the
    // number; one without the other would turn an amount into a percent or the reverse.
    static void ReadPrice(R& r, platform::XmlNode child) {
        r.amount_is_percent_ = false;
        r.amount_ = ParseQbPercent(child.Text());
    }
    static void ReadPercent(R& r, platform::XmlNode child) {
        r.amount_is_percent_ = true;
        r.amount_ = ParseQbPercent(child.Text());
    }
    // The flag chooses the element, so exactly one of the two forms is written: an amount of 10
    // goes out as PricePercent when the flag is set and as Price when it is not.
    static void WritePrice(const R& r, xmlBldr& b, std::string_view, Body) {
        b.CreateElement(r.amount_is_percent_ ? "PricePercent" : "Price", FormatQbFixed5(r.amount_));
    }
    // The Price row already writes both forms; a real writer here could send the price twice.
    static void WriteNothing(const R&, xmlBldr&, std::string_view, Body) {}
    static constexpr FieldCodec<R> kPrice{&ReadPrice, &WritePrice};
    static constexpr FieldCodec<R> kPercent{&ReadPercent, &WriteNothing};
};

std::span<const Field<itemSalesOrPurchase>> itemSalesOrPurchase::Fields() {
    using R = itemSalesOrPurchase;
    // An element may have one row per body: an add leaves an empty description out, a modify sends
    // it. The account has no modify row, which is why its setter is limited to new records.
    static constexpr Field<R> kRows[] = {
        // A description that is cleared is sent empty in a modify.
        {.element = "Desc", .slot = &R::description_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kMarks},
        {.element = "Desc", .slot = &R::description_, .bodies = kMod},
        {.element = "Price", .slot = &SalesOrPurchaseRows::kPrice, .bodies = kParse | kAdd | kMod},
        {.element = "PricePercent", .slot = &SalesOrPurchaseRows::kPercent, .bodies = kParse},
        {.element = "AccountRef", .slot = &R::account_, .bodies = kParse | kAdd, .ref_form = RefForm::ListID,
         .setter = kNewOnly},
        // The setter rules of the price's two members.
        {.element = "Price", .slot = &R::amount_, .bodies = 0, .setter = kMarks},
        {.element = "PricePercent", .slot = &R::amount_is_percent_, .bodies = 0, .setter = kMarks},
    };
    return kRows;
}

// The reference exists from the start, because ValidateRecord dereferences it without a null
// check.
itemSalesOrPurchase::itemSalesOrPurchase() : account_(yxListObjectRef::Make(ywListAccounts)) {}

bool itemSalesOrPurchase::ValidateRecord() {
    auto errors = Errors();
    // Old errors go before the clean test, so a record that has become clean does not keep them.
    errors->Clear();
    if (ObjectState() == ywObjectStateClean) return true;
    if (!ListRefExists(*account_)) errors->AddNotFound(ErrorId::BadAccount, "Account", account_->Named());
    return errors->Count() == 0;
}

// --- itemSalesAndPurchase ---------------------------------------------------------------

std::span<const Field<itemSalesAndPurchase>> itemSalesAndPurchase::Fields() {
    using R = itemSalesAndPurchase;
    // Both accounts belong to parsing and add only and are limited to new records, while the
    // preferred vendor is also sent in a modify and its setter marks the record dirty.
    static constexpr Field<R> kRows[] = {
        // The descriptions are sent in a modify also when cleared, so that
        // QuickBooks clears them too.
        {.element = "SalesDesc", .slot = &R::sales_description_, .bodies = kParse | kAdd,
         .when = WriteWhen::NotEmpty, .setter = kMarks},
        {.element = "SalesDesc", .slot = &R::sales_description_, .bodies = kMod},
        {.element = "SalesPrice", .slot = &R::sales_price_, .bodies = kParse | kAdd | kMod,
         .number_form = NumberForm::Fixed5, .setter = kMarks},
        {.element = "IncomeAccountRef", .slot = &R::income_account_, .bodies = kParse | kAdd,
         .ref_form = RefForm::ListID, .setter = kNewOnly},
        {.element = "PurchaseDesc", .slot = &R::purchase_description_, .bodies = kParse | kAdd,
         .when = WriteWhen::NotEmpty, .setter = kMarks},
        {.element = "PurchaseDesc", .slot = &R::purchase_description_, .bodies = kMod},
        {.element = "PurchaseCost", .slot = &R::purchase_cost_, .bodies = kParse | kAdd | kMod,
         .number_form = NumberForm::Fixed5, .setter = kMarks},
        {.element = "ExpenseAccountRef", .slot = &R::expense_account_, .bodies = kParse | kAdd,
         .ref_form = RefForm::ListID, .setter = kNewOnly},
        {.element = "PrefVendorRef", .slot = &R::vendor_, .bodies = kParse | kAdd | kMod, .ref_form = RefForm::ListID,
         .setter = kMarks},
    };
    return kRows;
}

// All three references are made here, as Validate dereferences each of them.
itemSalesAndPurchase::itemSalesAndPurchase()
    : income_account_(yxListObjectRef::Make(ywListAccounts)),
      expense_account_(yxListObjectRef::Make(ywListAccounts)),
      vendor_(yxListObjectRef::Make(ywListVendors)) {}

// The checks do not stop at the first failure, so an unknown income account and an unknown vendor
// give two errors in one pass.
bool itemSalesAndPurchase::Validate() {
    auto errors = Errors();
    errors->Clear();
    if (ObjectState() == ywObjectStateClean) return true;
    if (!ListRefExists(*income_account_)) {
        errors->AddNotFound(ErrorId::BadAccount, "IncomeAccount", income_account_->Named());
    }
    if (!ListRefExists(*expense_account_)) {
        errors->AddNotFound(ErrorId::BadAccount, "ExpenseAccount", expense_account_->Named());
    }
    // The vendor goes through IsValidListRef, not the ListRefExists test that the accounts must
    // pass.
    if (!IsValidListRef(*vendor_)) errors->AddNotFound(ErrorId::BadVendor, "Vendor", vendor_->Named());
    return errors->Count() == 0;
}

}  // namespace quadrel
