// The 33 export layouts in list order, with the filter settings of each.
//
// The filter settings say what a layout does to the filter options ("Ref
// No"/"Name" and "Date"; "Since Last Export" is never touched) and to the
// suppress box. The transaction types with a reference number enable both
// options; the types that can only be read by date select "Date" (deposits
// and time entries only in place of "Ref No", as they can also be read
// since the last export); the lists select option 0, their name range; the
// reports tick the suppress box, since they have no lines to show.
#include "exporter/layouts/LayoutCatalogue.h"

#include <array>

#include "exporter/layouts/BankingLayouts.h"
#include "exporter/layouts/ListLayouts.h"
#include "exporter/layouts/PurchaseLayouts.h"
#include "exporter/layouts/SalesLayouts.h"

namespace tessaly::layouts {
namespace {

using enum Toggle;
using enum StartGroup;

// Reference number or date, lines or not.
constexpr FilterRule kTransaction{Selection::Keep, Enable, Enable, SuppressBox::Enable};
// Reference number or date, one row per record whatever the box says. The
// option states are set as for the other invoices, so that an option a
// previous type disabled can be chosen again.
constexpr FilterRule kInvoiceWithPayments{Selection::Keep, Enable, Enable, SuppressBox::Disable};
// Read by date (or since the last export): leaves "Ref No" only when it was
// the selected option, so that the date pickers can be used.
constexpr FilterRule kStatementCharge{Selection::DateInsteadOfRefNo, Disable, Enable,
                                      SuppressBox::Enable};
// Read by date only.
constexpr FilterRule kByDate{Selection::Date, Disable, Keep, SuppressBox::Disable};
// Read by date or since the last export: "Ref No" gives way to "Date", and
// a chosen "Since Last Export" stays, so that it is the filter the
// retrieval uses.
constexpr FilterRule kTimeTracking{Selection::DateInsteadOfRefNo, Disable, Keep, SuppressBox::Disable};
constexpr FilterRule kDeposit{Selection::DateInsteadOfRefNo, Disable, Enable, SuppressBox::Disable};
// Reference number or date, no lines.
constexpr FilterRule kNoLines{Selection::Keep, Enable, Enable, SuppressBox::Disable};
// Reports of one row per line: date only, the box ticked and locked.
constexpr FilterRule kReport{Selection::Date, Disable, Keep, SuppressBox::TickAndDisable};
// Lists: the name range of option 0. Option 0 is enabled too, so that it
// can be chosen again after a layout that disabled it.
constexpr FilterRule kList{Selection::RefNo, Enable, Disable, SuppressBox::Disable};

constexpr std::array<ExportLayout, 33> kCatalogue = {{
    {"Account List", Lists, kAccountListColumns, kList},
    {"Orrinth Bill", Others, kBillColumns, kTransaction},
    {"Assembly Item List", Lists, kAssemblyItemListColumns, kList},
    {"Bill", Others, kBillColumns, kTransaction},
    {"Bill Payment", Others, kBillPaymentColumns, kTransaction},
    {"Check", Others, kCheckColumns, kTransaction},
    {"Credit Card Charge", Others, kCreditCardColumns, kTransaction},
    {"Credit Card Credit", Others, kCreditCardColumns, kTransaction},
    {"Credit Memo", Sales, kCreditMemoColumns, kTransaction},
    {"Customer List", Lists, kCustomerListColumns, kList},
    {"Deposit", Others, kDepositColumns, kDeposit},
    {"Deposit ABA", Others, kDepositAbaColumns, kByDate},
    {"Employee List", Lists, kEmployeeListColumns, kList},
    {"Estimate", Sales, kEstimateColumns, kTransaction},
    {"Group Item List", Lists, kGroupItemListColumns, kList},
    {"Journal Entry", Others, kJournalEntryColumns, kNoLines},
    {"Journal Report", Reports, kJournalReportColumns, kReport},
    {"Invoice", Sales, kInvoiceColumns, kTransaction},
    {"Invoice w/ Payments", Sales, kInvoiceWithPaymentsColumns, kInvoiceWithPayments},
    {"Item List", Lists, kItemListColumns, kList},
    {"Item Receipt", Others, kItemReceiptColumns, kTransaction},
    // Not in the lists group: its option 0 keeps the caption "Ref No".
    {"Other Name List", Others, kOtherNameListColumns, kList},
    {"Payroll Detail Report", Reports, kPayrollDetailReportColumns, kNoLines},
    {"Price Level List", Lists, kPriceLevelListColumns, kList},
    {"Purchase Order", Others, kPurchaseOrderColumns, kTransaction},
    {"Receive Payment", Others, kReceivePaymentColumns, kTransaction},
    {"Sales Order", Sales, kSalesOrderColumns, kTransaction},
    {"Sales Receipt", Others, kSalesReceiptColumns, kTransaction},
    {"Statement Charge", Others, kStatementChargeColumns, kStatementCharge},
    {"Time Tracking", Others, kTimeTrackingColumns, kTimeTracking},
    {"Transaction Detail Report", Reports, kTransactionDetailReportColumns, kReport},
    {"Vendor Credit", Others, kVendorCreditColumns, kTransaction},
    {"Vendor List", Lists, kVendorListColumns, kList},
}};

}  // namespace

std::span<const ExportLayout> Catalogue() noexcept { return kCatalogue; }

const ExportLayout* FindLayout(std::string_view exportType) noexcept {
    for (const ExportLayout& entry : kCatalogue) {
        if (entry.exportType == exportType) return &entry;
    }
    return nullptr;
}

}  // namespace tessaly::layouts
