// The field table of the PayrollItemNonWage record.
#include "library/lists/PayrollItemNonWages.h"

#include <array>

#include "library/engine/EnumText.h"

namespace quadrel {

std::span<const Field<PayrollItemNonWage>> PayrollItemNonWage::Fields() {
    using N = PayrollItemNonWage;
    // Read from records and written back as one; no request carries an item.
    static constexpr std::array<Field<N>, 10> kRows = {{
        {"ListID", &N::list_id_, kRecord},
        {"TimeCreated", &N::time_created_, kRecord},
        {"TimeModified", &N::time_modified_, kRecord},
        {"EditSequence", &N::edit_sequence_, kRecord},
        {"Name", &N::name_, kRecord},
        {.element = "IsActive", .slot = &N::is_active_, .bodies = kRecord, .ret_flag = FlagText::TrueFalse},
        {"NonWageType",
         &kEnumText<N, &N::non_wage_type_, ywePayrollItemNonWage,
                    EnumForm{.zero_in_ret = true, .unknown_reads_zero = true}>,
         kRecord},
        {"ExpenseAccountRef", &N::expense_account_, kParse},
        {"LiabilityAccountRef", &N::liability_account_, kParse},
        {"UserData", &N::user_data_, kRecord},
    }};
    return kRows;
}

}  // namespace quadrel
