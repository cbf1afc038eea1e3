// The readers of the vendor-side export types: "Bill" (`frmMain.GetBills`
// for US company files, `frmMain.GetBills_NON_US` for the others, both
// boxed as "GetBills"), "Orrinth Bill" (`frmMain.GetBillsOrrinth`, the
// bills with their time of modification and the bills deleted within the
// date pickers' range), "Vendor Credit" (`frmMain.GetVendorCredits`) and
// "Item Receipt" (`frmMain.GetItemReceipts`) and "Bill Payment"
// (`frmMain.GetBillPayments`, a row per entry a payment is applied to) and
// "Purchase Order" (`frmMain.GetPurchaseOrders`, group members under
// "SHOW_GROUP").
//
// Each is a kind on the reader frame (ReaderFrame.h): a table of column
// rules standing row for row beside its layout (PurchaseLayouts.h), the
// expense and item lines of a form side by side, and the points where it
// departs from the frame, declared in its own source file. Only the bill
// readers filter by paid status.
#pragma once

#include "exporter/readers/ReaderContext.h"

namespace tessaly::readers {

void GetBills(ReaderContext& context);
void GetBills_NON_US(ReaderContext& context);
void GetBillsOrrinth(ReaderContext& context);
void GetVendorCredits(ReaderContext& context);
void GetItemReceipts(ReaderContext& context);
void GetBillPayments(ReaderContext& context);
void GetPurchaseOrders(ReaderContext& context);

}  // namespace tessaly::readers
