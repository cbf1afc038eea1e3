// The column runs that several export layouts share, each written once:
// the addresses, the contact of a name and the line columns of the sales
// and purchase forms. A layout table is composed of these and its own rows
// with Columns (LayoutTable.h).
#pragma once

#include "exporter/layouts/LayoutTable.h"

namespace tessaly::layouts {

// The bill-to address of a sales form.
inline constexpr ColumnRow kBillToColumns[] = {
    {"Bill To Line1"},
    {"Bill To Line2"},
    {"Bill To Line3"},
    {"Bill To Line4"},
    {"Bill To City"},
    {"Bill To State"},
    {"Bill To Postal Code"},
    {"Bill To Country"},
};

// The ship-to address of a sales form or a purchase order.
inline constexpr ColumnRow kShipToColumns[] = {
    {"Ship To Line1"},
    {"Ship To Line2"},
    {"Ship To Line3"},
    {"Ship To Line4"},
    {"Ship To City"},
    {"Ship To State"},
    {"Ship To Postal Code"},
    {"Ship To Country"},
};

// The item lines of a sales form.
inline constexpr ColumnRow kSalesLineColumns[] = {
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
    {"TxnLine CDNTaxCode", kWithLines},
};

// The vendor or payee address of a purchase, check or card charge.
inline constexpr ColumnRow kPayeeAddressColumns[] = {
    {"Address Line 1"},
    {"Address Line2"},
    {"Address Line3"},
    {"Address Line4"},
    {"Address City"},
    {"Address State"},
    {"Address Postal Code"},
    {"Address Country"},
};

// The expense lines of a purchase or check.
inline constexpr ColumnRow kExpenseLineColumns[] = {
    {"TxnExpLine Account", kWithLines},
    {"TxnExpLine Amount", kWithLines},
    {"TxnExpLine Memo", kWithLines},
    {"TxnExpLine Customer", kWithLines},
    {"TxnExpLine Billable Status", kWithLines},
    {"TxnExpLine Class", kWithLines},
};

// The expense lines of a card charge or credit.
inline constexpr ColumnRow kCardExpenseLineColumns[] = {
    {"ExpLine Account", kWithLines},
    {"ExpLine Amount", kWithLines},
    {"ExpLine Memo", kWithLines},
    {"ExpLine Customer", kWithLines},
    {"ExpLine Billable Status", kWithLines},
    {"ExpLine Class", kWithLines},
};

// The item lines of a purchase, check or card charge.
inline constexpr ColumnRow kPurchaseItemLineColumns[] = {
    {"TxnItemLine Item", kWithLines},
    {"TxnItemLine Description", kWithLines},
    {"TxnItemLine Quantity", kWithLines},
    {"TxnItemLine Cost", kWithLines},
    {"TxnItemLine Amount", kWithLines},
    {"TxnItemLine Customer", kWithLines},
    {"TxnItemLine Billable Status", kWithLines},
    {"TxnItemLine Class", kWithLines},
};

// The address of a vendor, employee or other name.
inline constexpr ColumnRow kNameAddressColumns[] = {
    {"Address Line1"},
    {"Address Line2"},
    {"Address Line3"},
    {"Address Line4"},
    {"Address Line5"},
    {"Address City"},
    {"Address State"},
    {"Address Country"},
    {"Address Postal Code"},
};

// The contact of a customer, vendor or other name.
inline constexpr ColumnRow kContactColumns[] = {
    {"Contact"},
    {"Alt Contact"},
    {"Email"},
    {"Phone"},
    {"Alt Phone"},
    {"Fax"},
    {"Saluation"},
    {"First Name"},
    {"Middle Name"},
    {"Last Name"},
};

}  // namespace tessaly::layouts
