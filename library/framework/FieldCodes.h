// The field codes (ywFields) by which a caller names the fields a query
// returns: the customers' field list (IncludeRetElement) and the entry
// readers' columns share them.
#pragma once

#include <cstdint>

namespace quadrel {

enum ywFields : std::int32_t {
    ywFldFullName = 1, ywFldListId = 2, ywFldItemSalesDesc = 3, ywFldItemType = 4, ywFldTxnId = 5,
    ywFldIsActive = 6, ywFldCustom1 = 7, ywFldCustom2 = 8, ywFldCustom3 = 9, ywFldCustom4 = 10,
    ywFldCustom5 = 11, ywFldCustom6 = 12, ywFldCustom7 = 13, ywFldName = 14, ywFldEntityType = 15,
    ywFldCustCompanyName = 100, ywFldCustSalutation = 102, ywFldCustFirstName = 103, ywFldCustLastName = 104,
    ywFldCustPhone = 105, ywFldCustAltPhone = 106, ywFldCustFax = 107, ywFldCustEmail = 108,
    ywFldCustContact = 109, ywFldCustAltContact = 110, ywFldCustType = 111, ywFldCustTerms = 112,
    ywFldCustSalesRep = 113, ywFldCustBalance = 114, ywFldCustTotalBalance = 115, ywFldCustResaleNumber = 118,
    ywFldCustAccountNumber = 119, ywFldCustBillToAddress = 120, ywFldItemOnHand = 200,
    ywFldItemOnSalesOrder = 201, ywFldItemOnOrder = 202, ywFldItemPrice = 203,
};

}  // namespace quadrel
