// The retrieval driver's dispatch table: for each of the 33 export types
// the lookup tables loaded before its reader, under which conditions, and
// the reader (with its alternative for foreign companies or for inactive
// records).
//
// Every row loads each table its reader reads, so that no reader looks a
// name up in a table of an earlier retrieval (the driver empties the
// tables first): the invoice and bill-payment readers read account numbers
// too, which the driver's account step leaves to their rows. Tables load
// in the order of the row. The conditions read the retrieval's session
// afresh (Edition.h): an early foreign edition is the version text
// "AU3.0", "UK3.0" or "CA3.0"; a foreign company is a version text that
// begins "UK", "AU" or "CA", or a version of 6.0 or more whose company is
// not in the US.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tessaly {

enum class LookupKind : std::uint8_t { Accounts, Customers, Vendors, PayrollItems };

enum class LoadWhen : std::uint8_t {
    Never,
    Always,
    AccountNumbers,  // the company uses account numbers
    // "Include Customer Acct No" is checked, "SHOW_EMAIL" is given, or an
    // early foreign edition runs with multicurrency.
    SalesCustomers,
    // "Include Customer Acct No" is checked, or an early foreign edition
    // runs with multicurrency ("SHOW_EMAIL" plays no part).
    PaymentCustomers,
    ForeignCompanyMultiCurrency,  // a foreign company with multicurrency
    EarlyForeign,                 // an early foreign edition
};

// Whether a customer load fills the currency column.
enum class WithCurrency : std::uint8_t { No, Yes, OnEarlyForeign };

struct TableLoad {
    LookupKind table = LookupKind::Accounts;
    LoadWhen when = LoadWhen::Never;
    WithCurrency currency = WithCurrency::No;
};

// When the alternative reader is called instead.
enum class ReaderChoice : std::uint8_t { Only, ForeignCompany, IncludeInactive };

struct DispatchRow {
    std::string_view exportType;
    std::array<TableLoad, 2> loads;
    std::string_view reader;
    std::string_view alternative = {};
    ReaderChoice choice = ReaderChoice::Only;
};

namespace dispatch {
using enum LookupKind;
using enum LoadWhen;
inline constexpr TableLoad kSalesCustomers{Customers, SalesCustomers, WithCurrency::OnEarlyForeign};
inline constexpr TableLoad kAccountNumbers{Accounts, AccountNumbers};
inline constexpr std::array<TableLoad, 2> kNone{};
inline constexpr std::array<TableLoad, 2> kSales{kSalesCustomers};
inline constexpr std::array<TableLoad, 2> kForeignVendorsAndCustomers{
    {{Vendors, ForeignCompanyMultiCurrency}, {Customers, ForeignCompanyMultiCurrency, WithCurrency::Yes}}};
inline constexpr std::array<TableLoad, 2> kEarlyForeignCustomersAndVendors{
    {{Customers, EarlyForeign, WithCurrency::Yes}, {Vendors, EarlyForeign}}};
}  // namespace dispatch

inline constexpr std::array<DispatchRow, 33> kDispatchTable = [] {
    using namespace dispatch;
    using enum ReaderChoice;
    return std::array<DispatchRow, 33>{{
        {"Invoice", {{kAccountNumbers, kSalesCustomers}}, "GetInvoices"},
        {"Invoice w/ Payments", {{{Customers, PaymentCustomers, WithCurrency::OnEarlyForeign}}},
         "GetInvoicesWithPayments"},
        {"Sales Receipt", kSales, "GetSalesReceipts"},
        {"Deposit", kForeignVendorsAndCustomers, "GetDeposits"},
        {"Deposit ABA", kNone, "GetDepositsBankExport"},
        {"Check", kForeignVendorsAndCustomers, "GetChecks", "GetChecks_NON_US", ForeignCompany},
        {"Journal Entry", kNone, "GetJournalEntries"},
        {"Bill", {{{Vendors, ForeignCompanyMultiCurrency}}}, "GetBills", "GetBills_NON_US", ForeignCompany},
        {"Orrinth Bill", kNone, "GetBillsOrrinth"},
        {"Vendor Credit", kNone, "GetVendorCredits"},
        {"Sales Order", kSales, "GetSalesOrders"},
        {"Credit Memo", kSales, "GetCreditMemos"},
        {"Purchase Order", kNone, "GetPurchaseOrders"},
        {"Credit Card Charge", kEarlyForeignCustomersAndVendors, "GetCreditCardCharges"},
        {"Credit Card Credit", kEarlyForeignCustomersAndVendors, "GetCreditCardCredits"},
        {"Receive Payment", kSales, "GetRecPayments"},
        {"Bill Payment", {{kAccountNumbers, {Vendors, EarlyForeign}}}, "GetBillPayments"},
        {"Estimate", kSales, "GetEstimates"},
        {"Item Receipt", {{{Vendors, EarlyForeign}}}, "GetItemReceipts"},
        {"Time Tracking", kNone, "GetTimeTracking"},
        {"Payroll Detail Report", {{{PayrollItems, Always}}}, "GetPayrollDetail"},
        {"Other Name List", kNone, "GetOtherNameList"},
        {"Vendor List", kNone, "GetVendorList", "GetVendorListActiveInactive", IncludeInactive},
        {"Employee List", kNone, "GetEmployeeList"},
        {"Item List", kNone, "GetItemList", "GetItemListActiveInactive", IncludeInactive},
        {"Group Item List", kNone, "GetGroupItemList"},
        {"Assembly Item List", kNone, "GetAssemblyItemList"},
        {"Account List", kNone, "GetAccountList", "GetAccountListActiveInactive", IncludeInactive},
        {"Customer List", kNone, "GetCustomerList", "GetCustomerListActiveInactive", IncludeInactive},
        {"Statement Charge", kNone, "GetStatementCharge"},
        {"Price Level List", kNone, "GetPriceLevelList"},
        {"Journal Report", kNone, "GetJournal"},
        {"Transaction Detail Report", kNone, "GetTransactionDetailReport"},
    }};
}();

// The row of `exportType` (compared exactly, case counting); nullptr for a
// text that is no export type.
constexpr const DispatchRow* FindDispatchRow(std::string_view exportType) noexcept {
    for (const DispatchRow& row : kDispatchTable) {
        if (row.exportType == exportType) return &row;
    }
    return nullptr;
}

// The types whose readers the driver's account step leaves to their rows.
inline constexpr std::array<std::string_view, 5> kNoAccountStepTypes = {
    "Bill Payment", "Invoice", "Sales Receipt", "Sales Order", "Estimate"};

}  // namespace tessaly
