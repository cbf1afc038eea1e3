// The field table of the CustomerType record.
#include "library/lists/CustomerTypes.h"

namespace quadrel {

std::span<const Field<CustomerType>> CustomerType::Fields() {
    static constexpr auto kRows = HierarchicalListRows<CustomerType>(FlagText::OneZero);
    return kRows;
}

}  // namespace quadrel
