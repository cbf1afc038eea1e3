// The field table of the JobType record.
#include "library/lists/JobTypes.h"

namespace quadrel {

std::span<const Field<JobType>> JobType::Fields() {
    static constexpr auto kRows = HierarchicalListRows<JobType>(FlagText::TrueFalse);
    return kRows;
}

}  // namespace quadrel
