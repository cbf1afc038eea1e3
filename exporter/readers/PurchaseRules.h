// The column rules the readers of the vendor-side forms share (bills,
// vendor credits, item receipts, and the line columns of checks and card
// charges and credits): the vendor's address, the expense lines
// and the item lines side by side, the payables account, the line tax code
// of the non-US editions and the currency, each written once for every form
// that has them, as the layouts' ColumnGroups.h writes their titles once.
//
// A purchase row reads a form, its expense line k (the row's line) and its
// item line k (the row's paired line); the frame pairs them (ReaderFrame.h).
// The address cells are the vendor's as the vendor list holds it, not an
// address written on the form. A vendor the company cannot resolve leaves
// them empty and the row stands; its failure (QuickBooks' refusal of the
// lookup, or the vendor missing from the list) is raised after the last
// row, so the reader still ends in its error box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "exporter/layouts/ColumnGroups.h"
#include "exporter/lookups/ReaderHelpers.h"
#include "exporter/readers/ReaderFrame.h"
#include "exporter/readers/SalesRules.h"
#include "library/names/Vendors.h"
#include "library/records/ExpenseLine.h"
#include "library/records/ItemLine.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/error/Error.h"

namespace tessaly::readers {

template <class Form>
using PurchaseRow = FormRow<Form, quadrel::txnExpenseLine, quadrel::txnItemLine>;

// The library's number for a vendor name the company does not know.
inline constexpr std::uint32_t kUnknownVendor = 0x800407D3;

// After a lookup of the form's vendor that gave none: true when QuickBooks
// holds no such vendor; a refusal of the lookup is kept, as QuickBooks gave
// it, for the end of the rows (it is no vendor the company lacks).
template <class Row>
bool VendorNotFound(const Row& r) {
    const auto vendors = quadrel::QuadrelGlobals::Vendors();
    if (FoundNoRecord(*vendors->Errors())) return true;
    try {
        RaiseIfRefused(*vendors->Errors(), vendors->Descriptor().class_name);
    } catch (...) {
        DeferFailure(r.facts, std::current_exception());
    }
    return false;
}

// The vendor of the form, as the form resolves its vendor reference.
template <class Row>
std::shared_ptr<quadrel::Vendor> FormVendor(const Row& r) {
    auto vendor = r.form.VendorObject();
    if (!vendor && !r.form.Vendor().empty()) VendorNotFound(r);
    return vendor;
}
// The vendor of the form's vendor name, from the master vendor list (which
// keeps what it fetched: one query per vendor and retrieval; a name the
// company does not know is remembered for the retrieval, so it too is asked
// for once; a refused lookup is not).
template <class Row>
std::shared_ptr<quadrel::Vendor> ListedVendor(const Row& r) {
    const std::string& name = r.form.Vendor();
    if (r.facts.namesNotFound.Contains("Vendor", name)) return nullptr;
    auto vendor = quadrel::QuadrelGlobals::Vendors()->GetByFullName(name, {});
    if (!vendor && VendorNotFound(r)) r.facts.namesNotFound.Add("Vendor", name);
    return vendor;
}

template <class Row>
using VendorSource = std::shared_ptr<quadrel::Vendor> (*)(const Row&);

template <class Row, VendorSource<Row> VendorOf, AddressPart Part>
std::string VendorAddressPart(const Row& r) {
    const auto vendor = VendorOf(r);
    if (!vendor || !vendor->Address()) {
        DeferFailure(r.facts, std::make_exception_ptr(quadrel::Error(
                                  kUnknownVendor, "Tessaly",
                                  "The vendor \"" + r.form.Vendor() + "\" of transaction " + r.form.TxnId() +
                                      " is not in the company's vendor list; its address cells are empty")));
        return {};
    }
    return ((*vendor->Address()).*Part)();
}

// The address of the vendor (beside ColumnGroups.h's kPayeeAddressColumns).
template <class Row, VendorSource<Row> VendorOf>
inline constexpr ColumnRule<Row> kVendorAddressRules[] = {
    {"Address Line 1", &VendorAddressPart<Row, VendorOf, &quadrel::Address::Line1>},
    {"Address Line2", &VendorAddressPart<Row, VendorOf, &quadrel::Address::Line2>},
    {"Address Line3", &VendorAddressPart<Row, VendorOf, &quadrel::Address::Line3>},
    {"Address Line4", &VendorAddressPart<Row, VendorOf, &quadrel::Address::Line4>},
    {"Address City", &VendorAddressPart<Row, VendorOf, &quadrel::Address::City>},
    {"Address State", &VendorAddressPart<Row, VendorOf, &quadrel::Address::State>},
    {"Address Postal Code", &VendorAddressPart<Row, VendorOf, &quadrel::Address::PostalCode>},
    {"Address Country", &VendorAddressPart<Row, VendorOf, &quadrel::Address::Country>},
};

// The payables account, by number where the company numbers accounts.
template <class Row>
std::string PayablesAccount(const Row& r) { return FormAccount<Row, &Row::FormType::APAccount>(r); }

// The line tax code of the non-US editions: the line's tax code on a
// version text that begins "UK", "AU" or "CA", else (a company outside the
// US reached by its country) its sales tax code.
template <class Row, auto TaxCode, auto SalesTaxCode>
std::string EditionTaxCode(const Row& r) {
    const auto* line = LineOf<TaxCode>(r);
    return r.facts.nonUsTax ? (line->*TaxCode)() : (line->*SalesTaxCode)();
}

// The currency of the form's own reference, or of its vendor from the
// vendor table (empty when the vendor is not there).
template <class Row>
std::string CurrencyOfForm(const Row& r) { return r.form.CurrencyRef(); }
template <class Row>
std::string CurrencyOfVendor(const Row& r) { return GetVendorCurrency(r.Lookups().vendors, r.form.Vendor()); }

// The expense lines of a purchase, under the titles of the layout's
// expense-line run (kExpenseLineColumns, or the cards' "ExpLine" run).
template <class Row, const layouts::ColumnRow (&Titles)[6] = layouts::kExpenseLineColumns>
inline constexpr ColumnRule<Row> kExpenseLineRules[] = {
    {Titles[0].title, &LineAccount<Row, &quadrel::txnExpenseLine::Account>, kFromLine},
    {Titles[1].title, &LineAmount<Row, &quadrel::txnExpenseLine::GetAmount>, kFromLine},
    {Titles[2].title, &LineText<Row, &quadrel::txnExpenseLine::Memo>, kFromLine},
    {Titles[3].title, &LineText<Row, &quadrel::txnExpenseLine::Customer>, kFromLine},
    {Titles[4].title, &LineNumber<Row, &quadrel::txnExpenseLine::BillableStatus>, kFromLine},
    {Titles[5].title, &LineText<Row, &quadrel::txnExpenseLine::Class>, kFromLine},
};

// The item lines of a purchase (beside kPurchaseItemLineColumns).
template <class Row>
inline constexpr ColumnRule<Row> kPurchaseItemLineRules[] = {
    {"TxnItemLine Item", &LineText<Row, &quadrel::txnItemLine::Item>, kFromPairedLine},
    {"TxnItemLine Description", &LineText<Row, &quadrel::txnItemLine::Description>, kFromPairedLine},
    {"TxnItemLine Quantity", &LineHeldDecimal<Row, &quadrel::txnItemLine::Quantity, &quadrel::txnItemLine::HasQuantity>, kFromPairedLine},
    {"TxnItemLine Cost", &LineHeldDecimal<Row, &quadrel::txnItemLine::Cost, &quadrel::txnItemLine::HasCost>, kFromPairedLine},
    {"TxnItemLine Amount", &LineAmount<Row, &quadrel::txnItemLine::GetAmount>, kFromPairedLine},
    {"TxnItemLine Customer", &LineText<Row, &quadrel::txnItemLine::Customer>, kFromPairedLine},
    {"TxnItemLine Billable Status", &LineNumber<Row, &quadrel::txnItemLine::BillableStatus>, kFromPairedLine},
    {"TxnItemLine Class", &LineText<Row, &quadrel::txnItemLine::Class>, kFromPairedLine},
};

// The two currency columns, the currency from `Currency`; the exchange
// rate the form's, unless `ExchangeRate` gives it.
template <class Row, std::string (*Currency)(const Row&), std::string (*ExchangeRate)(const Row&) = nullptr>
inline constexpr ColumnRule<Row> kCurrencyRules[] = {
    {"Currency", Currency},
    ExchangeRate == nullptr ? kExchangeRateRule<Row> : ColumnRule<Row>{"Exchange Rate", ExchangeRate},
};

// The collections of a purchase or spending form's lines, for its kind:
// the expense lines drive, the item lines stand beside them.
template <class Form>
struct PurchaseLines {
    using Line = quadrel::txnExpenseLine;
    using PairedLine = quadrel::txnItemLine;
    static std::shared_ptr<quadrel::txnExpenseLines> Lines(Form& form) { return form.ExpenseLines(); }
    static std::shared_ptr<quadrel::txnItemLines> PairedLines(Form& form) { return form.ItemLines(); }
};

}  // namespace tessaly::readers
