// The column tables of the customer-side transaction exports: invoices,
// invoices with their payments, credit memos, estimates, statement charges,
// sales orders, sales receipts and received payments.
//
// Each table is the field order of its export file, in the order of the
// with-lines variant; with lines suppressed the line rows drop out and the
// rest close up ("SubTotal" of "Invoice" moves from 50 to 38). The title
// "Class" stands twice in "Invoice", "Invoice w/ Payments", "Credit Memo",
// "Estimate" and "Sales Order": the readers fill both with the class.
#pragma once

#include "exporter/layouts/ColumnGroups.h"
#include "exporter/layouts/LayoutTable.h"

namespace tessaly::layouts {

// "Invoice".
inline constexpr auto kInvoiceColumns = Columns(
    {
        {"TxnId"},
        {"Customer"},
        {"Customer Account Number"},
        {"TxnDate"},
        {"RefNumber"},
        {"Class"},
        {"ARAccount"},
        {"BalanceRemaining"},
    },
    kBillToColumns,
    kShipToColumns,
    {
        {"PO Number"},
        {"Terms"},
        {"Sales Rep"},
        {"Ship Date"},
        {"Due Date"},
        {"Ship Method"},
        {"FOB"},
        {"Class"},
        {"Memo"},
        {"SalesTaxCode"},
        {"SalesTaxItem"},
        {"SalesTaxPercentage"},
        {"SalesTaxTotal"},
        {"Other"},
    },
    kSalesLineColumns,
    {
        {"SubTotal"},
        {"Unit of Measure", kWithLines | kUnitsOfMeasure},
        {"Inventory Site", kWithLines | kInventorySites},
        CustomFieldColumns(kCustomerOwner, kCustomerOwner | kItemOwner),
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
        {"Customer Email", kShowEmail},
        {"Template Name", kShowTemplate},
        {"Customer Message", kShowCustomerMessage},
    });

// "Invoice w/ Payments": one row per linked payment, credit or deposit.
inline constexpr auto kInvoiceWithPaymentsColumns = Columns(
    {
        {"TxnId"},
        {"Customer"},
        {"Customer Acct Number"},
        {"TxnDate"},
        {"RefNumber"},
        {"Class"},
        {"ARAccount"},
        {"BalanceRemaining"},
    },
    kBillToColumns,
    kShipToColumns,
    {
        {"PO Number"},
        {"Terms"},
        {"Sales Rep"},
        {"Ship Date"},
        {"Due Date"},
        {"Ship Method"},
        {"FOB"},
        {"Class"},
        {"SalesTaxCode"},
        {"SalesTaxItem"},
        {"SalesTaxPercentage"},
        {"SalesTaxTotal"},
        {"SubTotal"},
        {"Payment Txn Date"},
        {"Payment TxnType"},
        {"Payment RefNumber"},
        {"Payment Amount"},
    });

// "Credit Memo": no units, sites or customer message.
inline constexpr auto kCreditMemoColumns = Columns(
    {
        {"TxnId"},
        {"Customer"},
        {"Customer Account Number"},
        {"TxnDate"},
        {"RefNumber"},
        {"Class"},
        {"ARAccount"},
    },
    kBillToColumns,
    kShipToColumns,
    {
        {"PO Number"},
        {"Terms"},
        {"Sales Rep"},
        {"Ship Date"},
        {"Due Date"},
        {"Ship Method"},
        {"FOB"},
        {"Class"},
        {"SalesTaxCode"},
        {"SalesTaxItem"},
        {"SalesTaxPercentage"},
        {"SalesTaxTotal"},
        {"Other"},
    },
    kSalesLineColumns,
    {
        {"SubTotal"},
        CustomFieldColumns(kCustomerOwner, kCustomerOwner | kItemOwner),
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
        {"Customer Email", kShowEmail},
        {"Template Name", kShowTemplate},
    });

// "Estimate": "SubTotal" before the line columns.
inline constexpr auto kEstimateColumns = Columns(
    {
        {"TxnId"},
        {"Customer"},
        {"TxnDate"},
        {"RefNumber"},
        {"Class"},
    },
    kBillToColumns,
    kShipToColumns,
    {
        {"PO Number"},
        {"Terms"},
        {"Sales Rep"},
        {"Due Date"},
        {"FOB"},
        {"Class"},
        {"SalesTaxCode"},
        {"SalesTaxItem"},
        {"SalesTaxPercentage"},
        {"SalesTaxTotal"},
        {"Other"},
        {"SubTotal"},
    },
    kSalesLineColumns,
    {
        {"Markup", kWithLines},
        {"Markup Is Percent", kWithLines},
        {"Unit of Measure", kWithLines | kUnitsOfMeasure},
        {"Inventory Site", kWithLines | kInventorySites},
        CustomFieldColumns(kCustomerOwner, kCustomerOwner | kItemOwner),
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
        {"Customer Email", kShowEmail},
        {"Template Name", kShowTemplate},
        {"Customer Message", kShowCustomerMessage},
    });

// "Statement Charge".
inline constexpr ColumnRow kStatementChargeColumns[] = {
    {"TxnID"},
    {"Customer"},
    {"RefNumber"},
    {"Item"},
    {"Description"},
    {"Quantity"},
    {"Rate"},
    {"Amount"},
    {"Billed Date"},
    {"DueDate"},
    {"Class"},
    {"AR Account"},
};

// "Sales Order".
inline constexpr auto kSalesOrderColumns = Columns(
    {
        {"TxnId"},
        {"Customer"},
        {"TxnDate"},
        {"RefNumber"},
        {"Class"},
    },
    kBillToColumns,
    kShipToColumns,
    {
        {"PO Number"},
        {"Terms"},
        {"Sales Rep"},
        {"Ship Date"},
        {"Due Date"},
        {"Ship Method"},
        {"FOB"},
        {"Class"},
        {"SalesTaxCode"},
        {"SalesTaxItem"},
        {"SalesTaxPercentage"},
        {"SalesTaxTotal"},
        {"Memo"},
        {"Other"},
        {"TxnLine Service Date", kWithLines},
        {"TxnLine Quantity", kWithLines},
        {"TxnLine Item", kWithLines},
        {"TxnLine Description", kWithLines},
        {"TxnLine Other1", kWithLines},
        {"TxnLine Other2", kWithLines},
        {"TxnLine Cost", kWithLines},
        {"TxnLine Amount", kWithLines},
        {"TxnLine SalesTaxCode", kWithLines},
        {"TxnLine Class", kWithLines},
        {"TxnLine TaxCode", kWithLines},
        {"SubTotal"},
        {"TxnLine Qty Invoiced", kWithLines},
        {"Customer Account Number"},
        {"Unit of Measure", kWithLines | kUnitsOfMeasure},
        {"Inventory Site", kWithLines | kInventorySites},
        CustomFieldColumns(kCustomerOwner, kCustomerOwner | kItemOwner),
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
        {"Customer Email", kShowEmail},
        {"Template Name", kShowTemplate},
        {"Customer Message", kShowCustomerMessage},
    });

// "Sales Receipt".
inline constexpr auto kSalesReceiptColumns = Columns(
    {
        {"TxnId"},
        {"Customer"},
        {"TxnDate"},
        {"RefNumber"},
        {"Class"},
    },
    kBillToColumns,
    kShipToColumns,
    {
        {"Sales Rep"},
        {"Ship Date"},
        {"Due Date"},
        {"Ship Method"},
        {"FOB"},
        {"Memo"},
        {"SalesTaxCode"},
        {"SalesTaxItem"},
        {"SalesTaxPercentage"},
        {"SalesTaxTotal"},
        {"Other"},
    },
    kSalesLineColumns,
    {
        {"SubTotal"},
        {"Check Number"},
        {"Payment Method"},
        {"Deposit to Account"},
        {"Unit of Measure", kWithLines | kUnitsOfMeasure},
        {"Inventory Site", kWithLines | kInventorySites},
        CustomFieldColumns(kCustomerOwner, kCustomerOwner | kItemOwner),
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
        {"Customer Email", kShowEmail},
        {"Template Name", kShowTemplate},
        {"Customer Message", kShowCustomerMessage},
    });

// "Receive Payment": the e-mail switch adds a pair of columns.
inline constexpr ColumnRow kReceivePaymentColumns[] = {
    {"TxnID"},
    {"Customer"},
    {"Date"},
    {"AR Account"},
    {"RefNumber"},
    {"Payment Method"},
    {"Payment Amount"},
    {"Deposit To Account"},
    {"Memo"},
    {"Applied to Invoice Ref", kWithLines},
    {"Applied to Invoice Amount", kWithLines},
    {"Applied to Invoice Disc Account", kWithLines},
    {"Applied to Invoice Disc Amount", kWithLines},
    {"Customer Email", kShowEmail},
    {"Customer Account Number", kShowEmail},
    {"Currency", kMultiCurrency},
    {"Exchange Rate", kMultiCurrency},
};

}  // namespace tessaly::layouts
