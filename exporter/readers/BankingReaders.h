// The readers of the ledger and time export types: "Deposit"
// (`frmMain.GetDeposits`, a row per deposit line, sorted on "TxnID"),
// "Deposit ABA" (`frmMain.GetDepositsBankExport`, the records of the bank
// deposit file: a row per deposit line with its customer's bank routing
// and account numbers, sorted on the routing number), "Journal Entry"
// (`frmMain.GetJournalEntries`, a row per debit or credit line) and "Time
// Tracking" (`frmMain.GetTimeTracking`, a row per time entry).
//
// Each is a kind on the reader frame (ReaderFrame.h) beside its layout
// (BankingLayouts.h), with its departures in its own source file. None
// filters by paid status, and every one writes its rows whatever
// "Suppress Transaction Lines" says.
#pragma once

#include "exporter/readers/ReaderContext.h"

namespace tessaly::readers {

void GetDeposits(ReaderContext& context);
void GetDepositsBankExport(ReaderContext& context);
void GetJournalEntries(ReaderContext& context);
void GetTimeTracking(ReaderContext& context);

}  // namespace tessaly::readers
