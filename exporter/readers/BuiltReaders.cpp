// The table of the readers of this build.
#include "exporter/readers/BuiltReaders.h"

#include "exporter/readers/InvoiceReader.h"
#include "exporter/readers/ListReaders.h"

namespace tessaly::readers {

std::span<const ReaderEntry> BuiltReaders() {
    static const ReaderEntry kReaders[] = {
        {"GetInvoices", &GetInvoices},
        {"GetAccountList", &GetAccountList},
        {"GetAccountListActiveInactive", &GetAccountListActiveInactive},
        {"GetCustomerList", &GetCustomerList},
        {"GetCustomerListActiveInactive", &GetCustomerListActiveInactive},
        {"GetVendorList", &GetVendorList},
        {"GetVendorListActiveInactive", &GetVendorListActiveInactive},
        {"GetOtherNameList", &GetOtherNameList},
        {"GetEmployeeList", &GetEmployeeList},
        {"GetItemList", &GetItemList},
        {"GetItemListActiveInactive", &GetItemListActiveInactive},
        {"GetGroupItemList", &GetGroupItemList},
        {"GetAssemblyItemList", &GetAssemblyItemList},
        {"GetPriceLevelList", &GetPriceLevelList},
    };
    return kReaders;
}

}  // namespace tessaly::readers
