// The report readers: "Journal Report" (`frmMain.GetJournal`),
// "Transaction Detail Report" (`frmMain.GetTransactionDetailReport`, the
// debit and credit merged into one signed "Debit/Credit") and "Payroll
// Detail Report" (`frmMain.GetPayrollDetail`, each row with its payroll
// item's expense and liability accounts from the payroll item table), each
// a row of settings of the report frame (ReportFrame.h).
#pragma once

#include "exporter/readers/ReaderContext.h"

namespace tessaly::readers {

void GetJournal(ReaderContext& context);
void GetTransactionDetailReport(ReaderContext& context);
void GetPayrollDetail(ReaderContext& context);

}  // namespace tessaly::readers
