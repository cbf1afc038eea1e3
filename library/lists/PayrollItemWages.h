// The wage payroll items of the company: the items that pay employees
// (hourly and salary pay, sick and vacation pay, bonus, commission,
// overtime), each with its wage type and its expense account. Wage items
// are added, never modified or deleted: their setters work only while an
// item is New, and the collection has no Delete. The expense account is
// checked when it is set (it must be an account of the company), so Add
// refuses an unknown one at once; Validate checks no field. Add works on
// any instance, Commit on the company root's master only; references of
// list type 22 (an employee's earnings, a time entry) find the master
// under "PayrollItemWage".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

// qbEnumWageType, the codes of the catalogue's WageType enumeration.
enum qbEnumWageType : std::int32_t {
    qbWageTypeHourlyRegular = 1,
    qbWageTypeHourlySick = 2,
    qbWageTypeHourlyVacation = 3,
    qbWageTypeSalaryRegular = 4,
    qbWageTypeSalarySick = 5,
    qbWageTypeSalaryVacation = 6,
    qbWageTypeBonus = 7,
    qbWageTypeCommission = 8,
    qbWageTypeHourlyOverTime = 9,
};

class PayrollItemWage final : public ListObject<PayrollItemWage> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "PayrollItemWage",
        .class_name = "PayrollItemWage",
        .collection_context = "PayrollItemWage",
        .object_context = "PayrollItemWage",
        .mirror_table = "PayrollItemWage",
        .registry_key = "PayrollItemWage",
        .object_type = ywObjectTypePayrollItemWage,
        .list_type = ywListPayrollItemWages,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not allowed",
        .list_object_modify_refusal = "XMLModify not allowed",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<PayrollItemWage>> Fields();

    // The wage type (qbEnumWageType); 0 when none is set, or when the record
    // named a type the catalogue does not know (the item is loaded all the
    // same, not the load ended). Set only while the item is
    // New (0x800403EA afterwards), stored as given: an add body of a code
    // outside 1-9 raises 0x800403EF.
    std::int32_t WageType() const noexcept { return wage_type_; }
    void SetWageType(std::int32_t wage_type);
    // The full name of the expense account; "" when the record named it by
    // ListID only. Set only while the item is New: the name must be an
    // account the master accounts hold or QuickBooks knows, else
    // 0x800407E3 (source "Quadrel:PayrollItemWage") and the item keeps its
    // account.
    std::string ExpenseAccount() const { return ReferencedName(*expense_account_); }
    void SetExpenseAccount(std::string full_name);

    // True while the item's errors are empty (only a refused commit files
    // any); nothing is checked and nothing cleared.
    bool Validate() override { return Errors()->Count() == 0; }

private:
    friend struct PayrollItemWageRows;

    std::int32_t wage_type_ = 0;
    std::shared_ptr<yxListObjectRef> expense_account_ = yxListObjectRef::Make(ywListAccounts);
};

class PayrollItemWages final : public ListCollection<PayrollItemWage> {
public:
    // A new item filed under `name` (on any instance; nothing is sent before
    // Commit). The account is checked first: an unknown one, the empty name
    // included, raises 0x800407E3 and adds nothing. A name already held
    // raises the store's duplicate-key error.
    Pointer Add(std::string name, std::string expense_account = {}, std::int32_t wage_type = 0);

    // Wage items are never deleted.
    std::int32_t Delete(std::string_view, bool) = delete;
};

}  // namespace quadrel
