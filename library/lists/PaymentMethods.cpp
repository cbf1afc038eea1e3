// The field table of the PaymentMethod record.
#include "library/lists/PaymentMethods.h"

namespace quadrel {

std::span<const Field<PaymentMethod>> PaymentMethod::Fields() {
    static constexpr auto kRows = FlatListRows<PaymentMethod>();
    return kRows;
}

}  // namespace quadrel
