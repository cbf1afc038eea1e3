// The owner types of lines as data: for each transaction type that has
// item lines, which side of the books it is on, the form its lines are
// written in, its line element, whether it has expense lines, and which of
// the line's fields its request forms carry. The item and expense lines'
// setters, writers and grid read their rules here instead of comparing
// owner type codes; a new kind of transaction with lines is one row.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/framework/CatalogueCodes.h"

namespace quadrel {

// The side of the books a transaction is on; None for every owner type
// without item lines (and for a line not yet given an owner).
enum class LineSide : std::uint8_t { None, Purchase, Sales };

// The shape of a line's request and record: a purchase-order line, a sales
// line (invoices, sales receipts, credit memos, sales orders), an estimate
// line, or a purchase line (bills, checks, credits, charges, receipts).
enum class LineForm : std::uint8_t { None, Purchase, PurchaseOrder, Sales, Estimate };

// When a line sends its own sales tax code: always (the sales side), only
// outside the US from qbXML 6 (the purchase side), never (item receipts).
enum class LineTaxCodeRule : std::uint8_t { Never, OutsideUs, Always };

struct LineOwner {
    std::int32_t type = 0;                 // ywEnumListObjectType
    LineSide side = LineSide::None;
    LineForm form = LineForm::None;
    std::string_view line = {};            // "InvoiceLine": ...Add, ...Mod, ...Ret, ...GroupAdd; "ItemLine"
    bool expense_lines = false;            // has ExpenseLine... beside its item lines
    LineTaxCodeRule sales_tax_code = LineTaxCodeRule::Never;
    bool link_to_txn = false;              // LinkToTxn (TxnID, TxnLineID)
    bool others = false;                   // Other1, Other2
    bool inventory_site = false;           // InventorySiteRef
    bool billable = false;                 // BillableStatus
    bool percent_cost = false;             // RatePercent: a cost given as a percentage
    bool service_date = false;             // ServiceDate
    bool override_account = false;         // OverrideItemAccountRef
    bool part_number = false;              // ManufacturerPartNumber
    bool markup = false;                   // MarkupRate, MarkupRatePercent; the amount includes the markup
    bool sales_order = false;              // Invoiced, IsManuallyClosed
};

inline constexpr LineOwner kLineOwners[] = {
    {.type = ywObjectTypeBill, .side = LineSide::Purchase, .form = LineForm::Purchase, .line = "ItemLine",
     .expense_lines = true, .sales_tax_code = LineTaxCodeRule::OutsideUs, .link_to_txn = true,
     .inventory_site = true, .billable = true},
    {.type = ywObjectTypeCheck, .side = LineSide::Purchase, .form = LineForm::Purchase, .line = "ItemLine",
     .expense_lines = true, .sales_tax_code = LineTaxCodeRule::OutsideUs, .link_to_txn = true, .billable = true},
    {.type = ywObjectTypePurchaseOrder, .side = LineSide::Purchase, .form = LineForm::PurchaseOrder,
     .line = "PurchaseOrderLine", .sales_tax_code = LineTaxCodeRule::OutsideUs, .others = true,
     .percent_cost = true, .service_date = true, .part_number = true},
    {.type = ywObjectTypeVendorCredit, .side = LineSide::Purchase, .form = LineForm::Purchase, .line = "ItemLine",
     .expense_lines = true, .sales_tax_code = LineTaxCodeRule::OutsideUs, .link_to_txn = true, .billable = true},
    {.type = ywObjectTypeCreditCardCharge, .side = LineSide::Purchase, .form = LineForm::Purchase,
     .line = "ItemLine", .expense_lines = true, .sales_tax_code = LineTaxCodeRule::OutsideUs, .link_to_txn = true,
     .billable = true},
    {.type = ywObjectTypeCreditCardCredit, .side = LineSide::Purchase, .form = LineForm::Purchase,
     .line = "ItemLine", .expense_lines = true, .sales_tax_code = LineTaxCodeRule::OutsideUs, .link_to_txn = true,
     .billable = true},
    {.type = ywObjectTypeInvoice, .side = LineSide::Sales, .form = LineForm::Sales, .line = "InvoiceLine",
     .sales_tax_code = LineTaxCodeRule::Always, .link_to_txn = true, .others = true, .inventory_site = true,
     .percent_cost = true, .service_date = true, .override_account = true},
    {.type = ywObjectTypeSalesReceipt, .side = LineSide::Sales, .form = LineForm::Sales, .line = "SalesReceiptLine",
     .sales_tax_code = LineTaxCodeRule::Always, .link_to_txn = true, .others = true, .inventory_site = true,
     .percent_cost = true, .service_date = true, .override_account = true},
    {.type = ywObjectTypeCreditMemo, .side = LineSide::Sales, .form = LineForm::Sales, .line = "CreditMemoLine",
     .sales_tax_code = LineTaxCodeRule::Always, .link_to_txn = true, .others = true, .inventory_site = true,
     .percent_cost = true, .service_date = true},
    {.type = ywObjectTypeEstimate, .side = LineSide::Sales, .form = LineForm::Estimate, .line = "EstimateLine",
     .sales_tax_code = LineTaxCodeRule::Always, .others = true, .percent_cost = true, .markup = true},
    {.type = ywObjectTypeSalesOrder, .side = LineSide::Sales, .form = LineForm::Sales, .line = "SalesOrderLine",
     .sales_tax_code = LineTaxCodeRule::Always, .link_to_txn = true, .others = true, .inventory_site = true,
     .sales_order = true},
    {.type = ywObjectTypeItemReceipt, .side = LineSide::Purchase, .form = LineForm::Purchase, .line = "ItemLine",
     .expense_lines = true, .link_to_txn = true, .inventory_site = true, .billable = true},
};

// The row of `type`. A type without item lines (0 included: a line not
// yet given an owner) has a row of nothing but its link, which the owner's
// form decides about when the line is written.
constexpr LineOwner LineOwnerOf(std::int32_t type) noexcept {
    for (const LineOwner& owner : kLineOwners) {
        if (owner.type == type) return owner;
    }
    return LineOwner{.type = type, .link_to_txn = true};
}

}  // namespace quadrel
