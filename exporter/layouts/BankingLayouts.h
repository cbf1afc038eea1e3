// The column tables of the banking, time and report exports: checks, card
// charges and credits, deposits and the bank deposit file, journal entries,
// time tracking and the three reports.
//
// Each table is the field order of its export file; the readers fill every
// row in exactly this order. "Check" and the card types show their line
// columns only with lines, and a sales-tax-code column after each line part
// only for non-US editions; the other tables have one variant.
#pragma once

#include "exporter/layouts/ColumnGroups.h"
#include "exporter/layouts/LayoutTable.h"

namespace tessaly::layouts {

// "Check": expense lines "TxnExpLine", item lines "TxnItemLine".
inline constexpr auto kCheckColumns = Columns(
    {
        {"TxnId"},
        {"Bank Account"},
        {"Check Number"},
        {"TxnDate"},
        {"Payee"},
    },
    kPayeeAddressColumns,
    {
        {"Amount"},
        {"To be printed"},
        {"Memo"},
    },
    kExpenseLineColumns,
    {
        {"TxnExpLine Sales Tax Code", kWithLines | kNonUs},
    },
    kPurchaseItemLineColumns,
    {
        {"TxnItemLine Sales Tax Code", kWithLines | kNonUs},
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
    });

// "Credit Card Charge" and "Credit Card Credit": expense lines "ExpLine", no "To be printed".
inline constexpr auto kCreditCardColumns = Columns(
    {
        {"TxnId"},
        {"Credit Card"},
        {"Ref Number"},
        {"TxnDate"},
        {"Payee"},
    },
    kPayeeAddressColumns,
    {
        {"Amount"},
        {"Memo"},
    },
    kCardExpenseLineColumns,
    {
        {"ExpLine Sales Tax Code", kWithLines | kNonUs},
    },
    kPurchaseItemLineColumns,
    {
        {"TxnItemLine Sales Tax Code", kWithLines | kNonUs},
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
    });

// "Deposit": no edition test; currency on multicurrency alone.
inline constexpr ColumnRow kDepositColumns[] = {
    {"TxnID"},
    {"Deposit To"},
    {"Date"},
    {"Memo"},
    {"Received From"},
    {"From Account"},
    {"Memo Line"},
    {"Chk No."},
    {"Pmt Meth."},
    {"Amount"},
    {"Class"},
    {"Currency", kMultiCurrency},
    {"Exchange Rate", kMultiCurrency},
};

// "Deposit ABA": the bank deposit file, written without a title line.
inline constexpr ColumnRow kDepositAbaColumns[] = {
    {"ABA Routing Number"},
    {"Bank Account Number"},
    {"Amount"},
    {"Receiver Name"},
};

// "Journal Entry": the currency pair needs qbXML 8.0 as well.
inline constexpr ColumnRow kJournalEntryColumns[] = {
    {"TxnId"},
    {"TxnDate"},
    {"RefNumber"},
    {"Line Account"},
    {"Line Debit"},
    {"Line Credit"},
    {"Line Memo"},
    {"Line Entity"},
    {"Line Class"},
    {"Billable"},
    {"Is Adjustment"},
    {"Currency", kQbxml8 | kMultiCurrency},
    {"Exchange Rate", kQbxml8 | kMultiCurrency},
};

// "Time Tracking".
inline constexpr ColumnRow kTimeTrackingColumns[] = {
    {"TxnID"},
    {"TxnDate"},
    {"Entity"},
    {"Customer"},
    {"Item Service"},
    {"Payroll Item Wage"},
    {"Duration"},
    {"Hours"},
    {"Minutes"},
    {"Rate"},
    {"Class"},
    {"Notes"},
    {"IsBillable"},
    {"IsBilled"},
};

// "Journal Report": column 0 has the empty title and key.
inline constexpr ColumnRow kJournalReportColumns[] = {
    {""},
    {"Trans #"},
    {"Type"},
    {"Date"},
    {"Num"},
    {"Name"},
    {"Memo"},
    {"Class"},
    {"Account"},
    {"Debit"},
    {"Credit"},
    {"1"},
    {"2"},
};

// "Transaction Detail Report": column 0 has the empty title.
inline constexpr ColumnRow kTransactionDetailReportColumns[] = {
    {""},
    {"Type"},
    {"Date"},
    {"Num"},
    {"Name"},
    {"Memo"},
    {"Account"},
    {"Class"},
    {"Clr"},
    {"Split"},
    {"Debit"},
    {"Credit"},
    {"Balance"},
};

// "Payroll Detail Report": column 0 has the empty title.
inline constexpr ColumnRow kPayrollDetailReportColumns[] = {
    {""},
    {"Date"},
    {"Num"},
    {"Type"},
    {"Source Name"},
    {"Payroll Item"},
    {"Wage Base"},
    {"Split"},
    {"Amount"},
    {"Payroll Item Expense Account"},
    {"Payroll Item Liability Account"},
};

}  // namespace tessaly::layouts
