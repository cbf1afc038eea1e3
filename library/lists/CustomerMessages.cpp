// The field table of the CustomerMessage record.
#include "library/lists/CustomerMessages.h"

namespace quadrel {

std::span<const Field<CustomerMessage>> CustomerMessage::Fields() {
    static constexpr auto kRows = FlatListRows<CustomerMessage>(WriteWhen::NotEmpty);
    return kRows;
}

}  // namespace quadrel
