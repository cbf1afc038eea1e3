// The table of the readers of this build.
#include "exporter/readers/BuiltReaders.h"

#include "exporter/readers/BankingReaders.h"
#include "exporter/readers/InvoiceReader.h"
#include "exporter/readers/ListReaders.h"
#include "exporter/readers/ReportReaders.h"
#include "exporter/readers/PurchaseReaders.h"
#include "exporter/readers/SalesReaders.h"
#include "exporter/readers/SpendingReaders.h"

namespace tessaly::readers {

// Pairs each reader's name with the function that runs it and hands the whole table out as a
// read-only view, so a caller can find a reader by name and call it with a ReaderContext. The
// compiler checks that each function exists, but not that the text beside it is spelled as the
// caller looks it up, so a renamed reader needs both halves of its row changed. Variants such as
// "GetBills" and "GetBills_NON_US" are separate rows, so the choice between them is made by
// whoever picks the name.
std::span<const ReaderEntry> BuiltReaders() {
    // Static because the returned span owns nothing: a plain local array would be gone by the time
    // the caller read it. It is built once, on the first call.
    static const ReaderEntry kReaders[] = {
        {"GetInvoices", &GetInvoices},
        {"GetSalesReceipts", &GetSalesReceipts},
        {"GetCreditMemos", &GetCreditMemos},
        {"GetEstimates", &GetEstimates},
        {"GetSalesOrders", &GetSalesOrders},
        {"GetRecPayments", &GetRecPayments},
        {"GetStatementCharge", &GetStatementCharge},
        {"GetInvoicesWithPayments", &GetInvoicesWithPayments},
        {"GetChecks", &GetChecks},
        {"GetChecks_NON_US", &GetChecks_NON_US},
        {"GetCreditCardCharges", &GetCreditCardCharges},
        {"GetCreditCardCredits", &GetCreditCardCredits},
        {"GetDeposits", &GetDeposits},
        {"GetDepositsBankExport", &GetDepositsBankExport},
        {"GetJournalEntries", &GetJournalEntries},
        {"GetTimeTracking", &GetTimeTracking},
        {"GetJournal", &GetJournal},
        {"GetTransactionDetailReport", &GetTransactionDetailReport},
        {"GetPayrollDetail", &GetPayrollDetail},
        {"GetBills", &GetBills},
        {"GetBills_NON_US", &GetBills_NON_US},
        {"GetBillsOrrinth", &GetBillsOrrinth},
        {"GetVendorCredits", &GetVendorCredits},
        {"GetItemReceipts", &GetItemReceipts},
        {"GetBillPayments", &GetBillPayments},
        {"GetPurchaseOrders", &GetPurchaseOrders},
        {"GetAccountList", &GetAccountList},
        {"GetAccountListActiveInactive", &GetAccountListActiveInactive},
        {"GetCustomerList", &GetCustomerList},
        {"GetCustomerListActiveInactive", &GetCustomerListActiveInactive},
        {"GetVendorList", &GetVendorList},
        {"GetVendorListActiveInactive", &GetVendorListActiveInactive},
        {"GetOtherNameList", &GetOtherNameList},
        {"GetEmployeeList", &GetEmployeeList},
        {"GetItemList", &GetItemList},
        {"GetItemListActiveInactive", &GetItemListActiveInactive},
        {"GetGroupItemList", &GetGroupItemList},
        {"GetAssemblyItemList", &GetAssemblyItemList},
        {"GetPriceLevelList", &GetPriceLevelList},
    };
    // The span takes its length from the array's type, so a row added above is included with no
    // count to update.
    return kReaders;
}

}  // namespace tessaly::readers
