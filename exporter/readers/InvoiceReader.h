// The reader of the export type "Invoice" (`frmMain.GetInvoices`).
//
// One row per invoice line, the invoice's own columns repeated on every
// line row, or one row per invoice with "Suppress Transaction Lines"; under
// "SHOW_GROUP" a group line gives one row per member line instead of its
// own. The rules stand beside the layout's columns (SalesLayouts.h,
// kInvoiceColumns) row for row; the frame (ReaderFrame.h) does the rest.
#pragma once

#include "exporter/readers/ReaderContext.h"

namespace tessaly::readers {

void GetInvoices(ReaderContext& context);

}  // namespace tessaly::readers
