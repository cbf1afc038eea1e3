// The field table of the ShipMethod record.
#include "library/lists/ShipMethods.h"

namespace quadrel {

std::span<const Field<ShipMethod>> ShipMethod::Fields() {
    static constexpr auto kRows = FlatListRows<ShipMethod>();
    return kRows;
}

}  // namespace quadrel
