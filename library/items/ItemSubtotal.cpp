// The subtotal item: its field table and its name rule.
#include "library/items/ItemSubtotal.h"

namespace quadrel {

std::span<const Field<ItemSubtotal>> ItemSubtotal::Fields() {
    using I = ItemSubtotal;
    static constexpr Field<I> kRows[] = {
        ListIDRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        {.element = "Name", .slot = &I::name_, .bodies = kRecord | kAdd},
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kRecord | kAdd, .ret_flag = FlagText::TrueFalse},
        {.element = "ItemDesc", .slot = &I::description_, .bodies = kRecord | kAdd | kMod,
         .setter = FieldGuard::FromVersion(3)},
        UserDataRow<I>(),
        DataExtRow<I>(),
    };
    return kRows;
}

bool ItemSubtotal::Validate() {
    const auto errors = Errors();
    errors->Clear();
    if (ListObjectBase::ObjectState() == ywObjectStateClean) return true;
    std::string_view problem;
    if (name_.empty()) {
        problem = "Name must be entered";
    } else if (TextLength(name_) > 31) {
        problem = "Name length cannot exceed 31";
    }
    if (!problem.empty()) errors->AddObject(detail::NewErrorEntry("0", 0, "Name", std::string(problem)));
    return errors->Count() == 0;
}

}  // namespace quadrel
