// The column rules the readers of the sales forms share (invoices, and
// after them sales receipts, credit memos, sales orders and estimates):
// the bill-to and ship-to addresses, the item line columns, the customer
// lookups, the tax columns of the edition and the values appended after a
// form's own columns, each written once for every form that has them, as
// the layouts' ColumnGroups.h writes their titles once.
#pragma once

#include <string>

#include "exporter/layouts/ColumnGroups.h"
#include "exporter/lookups/ReaderHelpers.h"
#include "exporter/readers/ReaderFrame.h"
#include "library/records/Address.h"
#include "library/records/ItemLine.h"

namespace tessaly::readers {

template <class Form>
using SalesRow = FormRow<Form, quadrel::txnItemLine>;

using AddressPart = const std::string& (quadrel::Address::*)() const;

// A part of the address the form's `AddressOf` holds.
template <class Row, auto AddressOf, AddressPart Part>
std::string FormAddressPart(const Row& r) { return ((*(r.form.*AddressOf)()).*Part)(); }

// An address of the form under the titles of a layout's address run,
// whose rows name the parts in this order.
template <class Row, auto AddressOf, const layouts::ColumnRow (&Titles)[8]>
inline constexpr ColumnRule<Row> kFormAddressRules[] = {
    {Titles[0].title, &FormAddressPart<Row, AddressOf, &quadrel::Address::Line1>},
    {Titles[1].title, &FormAddressPart<Row, AddressOf, &quadrel::Address::Line2>},
    {Titles[2].title, &FormAddressPart<Row, AddressOf, &quadrel::Address::Line3>},
    {Titles[3].title, &FormAddressPart<Row, AddressOf, &quadrel::Address::Line4>},
    {Titles[4].title, &FormAddressPart<Row, AddressOf, &quadrel::Address::City>},
    {Titles[5].title, &FormAddressPart<Row, AddressOf, &quadrel::Address::State>},
    {Titles[6].title, &FormAddressPart<Row, AddressOf, &quadrel::Address::PostalCode>},
    {Titles[7].title, &FormAddressPart<Row, AddressOf, &quadrel::Address::Country>},
};

// The customer's account number and e-mail from the customer table.
template <class Row>
std::string CustomerAccountNumber(const Row& r) {
    return GetCustomerAccountNumber(r.Lookups().customers, r.form.Customer());
}
template <class Row>
std::string CustomerEmail(const Row& r) { return GetCustomerEmail(r.Lookups().customers, r.form.Customer()); }

// The receivables account, by number where the company numbers accounts.
template <class Row>
std::string ReceivablesAccount(const Row& r) { return FormAccount<Row, &Row::FormType::ARAccount>(r); }

// Non-US editions put the two tax totals where the US ones put the rate
// and the total (and the reader retitles them "GST" and "PST").
template <class Row>
std::string TaxRateOrFirstTax(const Row& r) {
    return CurrencyCell(r.facts.nonUsTax ? r.form.Tax1TotalTotal() : r.form.SalesTaxPercentage());
}
template <class Row>
std::string TaxTotalOrSecondTax(const Row& r) {
    return CurrencyCell(r.facts.nonUsTax ? r.form.Tax2TotalTotal() : r.form.SalesTaxTotal());
}

// The line's tax code, on non-US editions only.
template <class Row>
std::string LineTaxCode(const Row& r) { return r.facts.nonUsTax ? r.line->TaxCode() : std::string(); }

// The currency: the customer's from the customer table on the early
// foreign editions, else the form's; a group member's row always takes
// the form's.
template <class Row>
std::string FormCurrency(const Row& r) {
    if (r.facts.earlyForeign && !r.member) return GetCustomerCurrency(r.Lookups().customers, r.form.Customer());
    return r.form.CurrencyRef();
}

template <class Row>
inline constexpr auto& kBillToRules = kFormAddressRules<Row, &Row::FormType::BillTo, layouts::kBillToColumns>;
template <class Row>
inline constexpr auto& kShipToRules = kFormAddressRules<Row, &Row::FormType::ShipTo, layouts::kShipToColumns>;

// The item lines of a sales form (beside ColumnGroups.h's kSalesLineColumns).
template <class Row>
inline constexpr ColumnRule<Row> kSalesLineRules[] = {
    {"TxnLine Service Date", &LineDate<Row, &quadrel::txnItemLine::ServiceDate>, kFromLine},
    {"TxnLine Quantity", &LineHeldDecimal<Row, &quadrel::txnItemLine::Quantity, &quadrel::txnItemLine::HasQuantity>, kFromLine},
    {"TxnLine Item", &LineText<Row, &quadrel::txnItemLine::Item>, kFromLine},
    {"TxnLine Description", &LineText<Row, &quadrel::txnItemLine::Description>, kFromLine},
    {"TxnLine Other1", &LineText<Row, &quadrel::txnItemLine::Other1>, kFromLine},
    {"TxnLine Other2", &LineText<Row, &quadrel::txnItemLine::Other2>, kFromLine},
    {"TxnLine Cost", &LineHeldDecimal<Row, &quadrel::txnItemLine::Cost, &quadrel::txnItemLine::HasCost>, kFromLine},
    {"TxnLine Amount", &LineAmount<Row, &quadrel::txnItemLine::GetAmount>, kFromLine},
    {"TxnLine SalesTaxCode", &LineText<Row, &quadrel::txnItemLine::SalesTaxCode>, kFromLine},
    {"TxnLine Class", &LineText<Row, &quadrel::txnItemLine::Class>, kFromLine},
    {"TxnLine TaxCode", &LineTaxCode<Row>, kFromLine},
    {"TxnLine CDNTaxCode", &LineTaxCode<Row>, kFromLine},
};

// --- the values appended after a form's own columns, in the layouts' order ---
template <class Row>
inline constexpr ColumnRule<Row> kUnitOfMeasureRule{"Unit of Measure",
                                                    &LineText<Row, &quadrel::txnItemLine::UnitOfMeasure>, kFromLine};
template <class Row>
inline constexpr ColumnRule<Row> kInventorySiteRule{"Inventory Site",
                                                    &LineText<Row, &quadrel::txnItemLine::InventorySiteRef>, kFromLine};
template <class Row>
inline constexpr ColumnRule<Row> kCurrencyRule{"Currency", &FormCurrency<Row>, kReadForMembers};
template <class Row>
inline constexpr ColumnRule<Row> kExchangeRateRule{"Exchange Rate",
                                                   &FormDecimal<Row, &Row::FormType::ExchangeRate>};
// The switch columns: filled in line rows only.
inline constexpr RuleFlags kLineRowsOnly = kEmptyPerTransaction | kEmptyForMembers;
template <class Row>
inline constexpr ColumnRule<Row> kCustomerEmailRule{"Customer Email", &CustomerEmail<Row>, kLineRowsOnly};
template <class Row>
inline constexpr ColumnRule<Row> kTemplateNameRule{"Template Name", &FormText<Row, &Row::FormType::Template>,
                                                   kLineRowsOnly};
template <class Row>
inline constexpr ColumnRule<Row> kCustomerMessageRule{
    "Customer Message", &FormText<Row, &Row::FormType::CustomerMessage>, kLineRowsOnly};

// The tail of the invoice, sales receipt and sales order layouts, from
// "Unit of Measure" to "Customer Message".
template <class Row>
inline constexpr ColumnRule<Row> kSalesFormTailRules[] = {
    kUnitOfMeasureRule<Row>, kInventorySiteRule<Row>, CustomFieldRule<Row>(), kCurrencyRule<Row>,
    kExchangeRateRule<Row>,  kCustomerEmailRule<Row>, kTemplateNameRule<Row>, kCustomerMessageRule<Row>,
};

}  // namespace tessaly::readers
