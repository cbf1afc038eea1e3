// The readers of the money paid out of the company's bank and card
// accounts: "Check" (`frmMain.GetChecks` for US company files,
// `frmMain.GetChecks_NON_US` for the other editions, both titling their
// error box "GetChecks"), "Credit Card Charge" (`frmMain.GetCreditCardCharges`)
// and "Credit Card Credit" (`frmMain.GetCreditCardCredits`).
//
// Each is a kind on the reader frame (ReaderFrame.h) beside its layout
// (BankingLayouts.h). A spending form has expense lines and item lines; a
// line row holds expense line k beside item line k, the longer list
// driving, the other's cells empty where it has no line k (a form without
// lines gives no line row). No query asks by paid status, "Since Last
// Export" neither: QuickBooks keeps none for these forms and refuses the
// filter. The non-US layouts end each half of a line with a
// tax code; the currency is the form's own, or the payee's from the lookup
// tables (the non-US check reader always, the card readers on the early
// foreign editions). Neither asks for custom fields.
#pragma once

#include "exporter/readers/ReaderContext.h"

namespace tessaly::readers {

void GetChecks(ReaderContext& context);
void GetChecks_NON_US(ReaderContext& context);
void GetCreditCardCharges(ReaderContext& context);
void GetCreditCardCredits(ReaderContext& context);

}  // namespace tessaly::readers
