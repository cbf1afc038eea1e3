// The readers of the customer-side export types besides "Invoice"
// (InvoiceReader.h): "Sales Receipt" (`frmMain.GetSalesReceipts`), "Credit
// Memo" (`frmMain.GetCreditMemos`), "Estimate" (`frmMain.GetEstimates`)
// "Sales Order" (`frmMain.GetSalesOrders`), "Receive Payment"
// (`frmMain.GetRecPayments`, a row per application of a payment) and
// "Statement Charge" (`frmMain.GetStatementCharge`, a row per charge) and
// "Invoice w/ Payments" (`frmMain.GetInvoicesWithPayments`, a row per
// payment, credit or deposit linked to an invoice).
//
// Each is a kind on the reader frame (ReaderFrame.h): a table of column
// rules standing row for row beside its layout (SalesLayouts.h) and the
// points where it departs from the invoice reader, declared in its own
// source file. None filters by paid status. Receipts, estimates and orders
// write a group line's members under "SHOW_GROUP"; receipts and estimates
// retitle the tax columns "GST" and "PST" on non-US editions; credit memos
// do neither.
#pragma once

#include "exporter/readers/ReaderContext.h"

namespace tessaly::readers {

void GetSalesReceipts(ReaderContext& context);
void GetCreditMemos(ReaderContext& context);
void GetEstimates(ReaderContext& context);
void GetSalesOrders(ReaderContext& context);
void GetRecPayments(ReaderContext& context);
void GetStatementCharge(ReaderContext& context);
void GetInvoicesWithPayments(ReaderContext& context);

}  // namespace tessaly::readers
