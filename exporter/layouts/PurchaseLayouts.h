// The column tables of the vendor-side transaction exports: purchase
// orders, item receipts, vendor credits, bills (also "Orrinth Bill") and
// bill payments.
//
// Each table is the field order of its export file: the header columns of
// the transaction, then its line columns, which only the with-lines variant
// holds. Bills with lines add a sales-tax-code column after each line part
// for non-US editions.
#pragma once

#include "exporter/layouts/ColumnGroups.h"
#include "exporter/layouts/LayoutTable.h"

namespace tessaly::layouts {

// The vendor address written on a purchase order.
inline constexpr ColumnRow kOrderVendorAddressColumns[] = {
    {"Vendor Address Line 1"},
    {"Vendor Address Line2"},
    {"Vendor Address Line3"},
    {"Vendor Address Line4"},
    {"Vendor Address City"},
    {"Vendor Address State"},
    {"Vendor Address Postal Code"},
    {"Vendor Address Country"},
};

// "Purchase Order": the manufacturer part number from qbXML 7.0.
inline constexpr auto kPurchaseOrderColumns = Columns(
    {
        {"TxnId"},
        {"Terms"},
        {"RefNumber"},
        {"TxnDate"},
        {"Vendor"},
    },
    kOrderVendorAddressColumns,
    {
        {"Ship To Entity"},
    },
    kShipToColumns,
    {
        {"Class"},
        {"Due Date"},
        {"Expected Date"},
        {"FOB"},
        {"Is Fully Received"},
        {"Is Manually Closed"},
        {"Is To Be Printed"},
        {"Memo"},
        {"Ship Method"},
        {"Total Amount"},
        {"Vendor Message"},
        {"TxnLine Amount", kWithLines},
        {"TxnLine Billable Status", kWithLines},
        {"TxnLine Class", kWithLines},
        {"TxnLine Cost", kWithLines},
        {"TxnLine Cost Is Percent", kWithLines},
        {"TxnLine Customer", kWithLines},
        {"TxnLine Description", kWithLines},
        {"TxnLine Invoiced", kWithLines},
        {"TxnLine Is Manually Closed", kWithLines},
        {"TxnLine Is Taxable", kWithLines},
        {"TxnLine Item", kWithLines},
        {"TxnLine Markup", kWithLines},
        {"TxnLine Markup Is Percent", kWithLines},
        {"TxnLine Other1", kWithLines},
        {"TxnLine Other2", kWithLines},
        {"TxnLine Quantity", kWithLines},
        {"TxnLine Received Quantity", kWithLines},
        {"TxnLine Sales Tax Code", kWithLines},
        {"TxnLine Service Date", kWithLines},
        {"TxnLine Manuf Part Number", kWithLines | kQbxml7},
        {"Unit of Measure", kWithLines | kUnitsOfMeasure},
        {"Inventory Site", kWithLines | kInventorySites},
        CustomFieldColumns(kVendorOwner, kVendorOwner | kItemOwner),
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
        {"Template Name", kShowTemplate},
    });

// "Item Receipt".
inline constexpr auto kItemReceiptColumns = Columns(
    {
        {"TxnId"},
        {"RefNumber"},
        {"TxnDate"},
        {"Vendor"},
    },
    kPayeeAddressColumns,
    {
        {"Memo"},
        {"AP Account"},
    },
    kExpenseLineColumns,
    kPurchaseItemLineColumns,
    {
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
    });

// "Vendor Credit".
inline constexpr auto kVendorCreditColumns = Columns(
    {
        {"TxnId"},
        {"RefNumber"},
        {"TxnDate"},
        {"Vendor"},
    },
    kPayeeAddressColumns,
    {
        {"Amount"},
        {"Open Amount"},
        {"Memo"},
        {"AP Account"},
    },
    kExpenseLineColumns,
    kPurchaseItemLineColumns,
    {
        {"Currency", kMultiCurrency},
        {"Exchange Rate", kMultiCurrency},
    });

// "Bill" and "Orrinth Bill".
inline constexpr auto kBillColumns = Columns(
    {
        {"TxnId"},
        {"Terms"},
        {"RefNumber"},
        {"TxnDate"},
        {"Vendor"},
    },
    kPayeeAddressColumns,
    {
        {"Amount"},
        {"Open Amount"},
        {"Memo"},
        {"AP Account"},
        {"Due Date"},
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

// "Bill Payment": with lines, one row per bill paid.
inline constexpr ColumnRow kBillPaymentColumns[] = {
    {"TxnID"},
    {"AP Account"},
    {"Bank Account"},
    {"Credit Card Account"},
    {"RefNumber"},
    {"TxnDate"},
    {"Payee"},
    {"Payment Method"},
    {"Payment Amount"},
    {"Memo"},
    {"Bill TxnDate", kWithLines},
    {"Applied to Bill Ref Number", kWithLines},
    {"Amount", kWithLines},
    {"Balance Remaining", kWithLines},
    {"Discount Account", kWithLines},
    {"Discount Amount", kWithLines},
    {"Currency", kMultiCurrency},
    {"Exchange Rate", kMultiCurrency},
};

}  // namespace tessaly::layouts
