// The field table of the Class record.
#include "library/lists/Classes.h"

namespace quadrel {

std::span<const Field<Class>> Class::Fields() {
    static constexpr auto kRows = HierarchicalListRows<Class>(FlagText::TrueFalse);
    return kRows;
}

}  // namespace quadrel
