// The three report readers as rows of the report frame: the columns each
// asks for (qbEnumReportFields) and its finishing steps, column numbers as
// they stand at each step.
#include "exporter/readers/ReportReaders.h"

#include <cstdint>

#include "exporter/readers/ReportFrame.h"
#include "library/framework/CatalogueCodes.h"

namespace tessaly::readers {
namespace {

// The reports (qbEnumReports) and the report fields (qbEnumReportFields)
// the readers ask for.
using enum quadrel::qbEnumReports;
using enum quadrel::qbEnumReportFields;

// The grid's data type of currency values.
constexpr int kCurrencyDataType = 6;

// --- "Journal Report": "Trans #" "Type" "Date" "Num" "Name" "Memo" "Class" "Account" "Debit" "Credit" ---
constexpr std::int32_t kJournalFields[] = {qbFldTxnNumber, qbFldTxnType, qbFldDate,    qbFldRefNumber, qbFldName,
                                           qbFldMemo,      qbFldClass,   qbFldAccount, qbFldDebit,     qbFldCredit};
constexpr FinishStep kJournalFinish[] = {
    {FinishOp::RemoveEmptyKeyRows, 8},          // rows without an account
    {FinishOp::FillDown, 1, 1, 5},              // "Trans #" over the transaction's five header cells
    {FinishOp::DropFirstColumn},
};
constexpr ReportSettings kJournal{
    .reader = "GetJournal",
    .exportType = "Journal Report",
    .status = "Retrieving Journal",
    .baseReport = qbRptJournal,
    .columns = kJournalFields,
    .inputs = ReportInputs::PeriodListsAndBasis,
    .cutsToAnswer = true,
    .finish = kJournalFinish,
};

// --- "Transaction Detail Report": ... "Clr" "Split" "Debit/Credit" ---
constexpr std::int32_t kTransactionDetailFields[] = {qbFldTxnType, qbFldDate,          qbFldRefNumber,
                                                     qbFldName,    qbFldMemo,          qbFldAccount,
                                                     qbFldClass,   qbFldClearedStatus, qbFldSplitAccount,
                                                     qbFldDebit,   qbFldCredit};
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
    .baseReport = qbRptCustomDetail,
    .columns = kTransactionDetailFields,
    .inputs = ReportInputs::PeriodListsAndBasis,
    .cutsToAnswer = true,
    .finish = kTransactionDetailFinish,
};

// --- "Payroll Detail Report": the layout's columns, the two accounts looked up ---
constexpr std::int32_t kPayrollFields[] = {qbFldDate,    qbFldRefNumber, qbFldTxnType,      qbFldName,
                                           qbFldPayrollItem, qbFldWageBase,  qbFldSplitAccount, qbFldAmount};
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
    .baseReport = qbRptPayrollTransactionDetail,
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
