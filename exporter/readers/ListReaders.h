// The readers of the list export types (`frmMain.GetCustomerList` and its
// siblings): one row per list record, per component line of a group or
// assembly item, or per item price of a price level, in the column order of
// the list's layout (ListLayouts.h). The base readers ask QuickBooks for the
// records of the name range (active ones only); the all-records readers,
// run under "INCLUDE_INACTIVE", fetch every record and test the range
// themselves, and name their base reader in their error box.
#pragma once

#include "exporter/readers/ReaderContext.h"

namespace tessaly::readers {

void GetAccountList(ReaderContext& context);
void GetAccountListActiveInactive(ReaderContext& context);
void GetCustomerList(ReaderContext& context);
void GetCustomerListActiveInactive(ReaderContext& context);
void GetVendorList(ReaderContext& context);
void GetVendorListActiveInactive(ReaderContext& context);
void GetOtherNameList(ReaderContext& context);
void GetEmployeeList(ReaderContext& context);
void GetItemList(ReaderContext& context);
void GetItemListActiveInactive(ReaderContext& context);
void GetGroupItemList(ReaderContext& context);
void GetAssemblyItemList(ReaderContext& context);
void GetPriceLevelList(ReaderContext& context);

}  // namespace tessaly::readers
