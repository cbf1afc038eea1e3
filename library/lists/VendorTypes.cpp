// The field table of the VendorType record.
#include "library/lists/VendorTypes.h"

namespace quadrel {

std::span<const Field<VendorType>> VendorType::Fields() {
    static constexpr auto kRows = HierarchicalListRows<VendorType>(FlagText::TrueFalse);
    return kRows;
}

}  // namespace quadrel
