// The three report readers as rows of the report frame: the columns each
// asks for (qbEnumReportFields) and its finishing steps, column numbers as
// they stand at each step.
#include "exporter/readers/ReportReaders.h"

#include <cstdint>

#include "exporter/readers/ReportFrame.h"

namespace tessaly::readers {
namespace {

// The report fields the readers ask for (qbEnumReportFields).
enum ReportField : std::int32_t {
    kAccount = 1,
    kAmount = 8,
    kClass = 12,
    kCredit = 14,
    kDate = 16,
    kDebit = 17,
    kMemo = 24,
    kName = 27,
    kPayrollItem = 32,
    kRefNumber = 40,
    kSplitAccount = 51,
    kTxnNumber = 57,
    kTxnType = 58,
    kWageBase = 60,
    kClearedStatus = 62,
};

// The reports (qbEnumReports).
constexpr std::int32_t kJournalReport = 14;
constexpr std::int32_t kPayrollTransactionDetailReport = 81;
constexpr std::int32_t kCustomDetailReport = 88;

// The grid's data type of currency values.
constexpr int kCurrencyDataType = 6;

// --- "Journal Report": "Trans #" "Type" "Date" "Num" "Name" "Memo" "Class" "Account" "Debit" "Credit" ---
constexpr std::int32_t kJournalFields[] = {kTxnNumber, kTxnType, kDate,    kRefNumber, kName,
                                           kMemo,      kClass,   kAccount, kDebit,     kCredit};
constexpr FinishStep kJournalFinish[] = {
    {FinishOp::RemoveEmptyKeyRows, 8},          // rows without an account
    {FinishOp::FillDown, 1, 1, 5},              // "Trans #" over the transaction's five header cells
    {FinishOp::DropFirstColumn},
};
constexpr ReportSettings kJournal{
    .reader = "GetJournal",
    .exportType = "Journal Report",
    .status = "Retrieving Journal",
    .baseReport = kJournalReport,
    .columns = kJournalFields,
    .inputs = ReportInputs::PeriodListsAndBasis,
    .cutsToAnswer = true,
    .finish = kJournalFinish,
};

// --- "Transaction Detail Report": ... "Clr" "Split" "Debit/Credit" ---
constexpr std::int32_t kTransactionDetailFields[] = {kTxnType, kDate,  kRefNumber,     kName,         kMemo, kAccount,
                                                     kClass,   kClearedStatus, kSplitAccount, kDebit, kCredit};
constexpr FinishStep kTransactionDetailFinish[] = {
    {FinishOp::RemoveEmptyKeyRows, 8},  // rows without a cleared status
    {FinishOp::FillDown, 1, 1, 5},      // "Type" over type, date, number, name and memo
    {FinishOp::DropFirstColumn},
    {FinishOp::MergeAmounts, 0, 9, 10},  // the debit, else "-" and the credit, into the credit column
    {FinishOp::DropColumn, 9},          // the debit column
    {FinishOp::RetitleLast, 0, 0, 0, "Debit/Credit", kCurrencyDataType},
};
constexpr ReportSettings kTransactionDetail{
    .reader = "GetTransactionDetailReport",
    .exportType = "Transaction Detail Report",
    .status = "Retrieving Transaction Detail Report",
    .baseReport = kCustomDetailReport,
    .columns = kTransactionDetailFields,
    .inputs = ReportInputs::PeriodListsAndBasis,
    .cutsToAnswer = true,
    .finish = kTransactionDetailFinish,
};

// --- "Payroll Detail Report": the layout's columns, the two accounts looked up ---
constexpr std::int32_t kPayrollFields[] = {kDate,        kRefNumber, kTxnType,      kName,
                                           kPayrollItem, kWageBase,  kSplitAccount, kAmount};
constexpr FinishStep kPayrollFinish[] = {
    {FinishOp::DropFirstColumn},
    {FinishOp::FillDown, 1, 0, 2},          // "Num" over date, number and type
    {FinishOp::ShortDates, 0},
    {FinishOp::RemoveEmptyKeyRows, 3},      // rows without a source name
    {FinishOp::PayrollAccounts, 4, 8, 9},   // the payroll item's expense and liability accounts
    {FinishOp::AccountNumbers, 6},          // "Split"
};
constexpr ReportSettings kPayrollDetail{
    .reader = "GetPayrollDetail",
    .exportType = "Payroll Detail Report",
    .status = "Retrieving Payroll Detail",
    .baseReport = kPayrollTransactionDetailReport,
    .columns = kPayrollFields,
    .inputs = ReportInputs::EmployeeRangeOrPeriod,
    .cutsToAnswer = false,
    .finish = kPayrollFinish,
};

}  // namespace

void GetJournal(ReaderContext& context) { ReadReport(kJournal, context); }
void GetTransactionDetailReport(ReaderContext& context) { ReadReport(kTransactionDetail, context); }
void GetPayrollDetail(ReaderContext& context) { ReadReport(kPayrollDetail, context); }

}  // namespace tessaly::readers
