// The non-wage payroll items of the company: additions, deductions,
// company contributions, taxes, direct deposits and other taxes, each with
// its type and its expense and liability accounts. The list is read-only:
// items are loaded by the list queries and written back only as records;
// nothing is added, changed, deleted or committed. The company root makes
// its collection on the first read and never files it in Lists or makes
// it a master; the payroll detail export reads the items' names and
// accounts from it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

// qbEnumNonWageType, the codes of the catalogue's "Payroll Items Non-Wage".
enum qbEnumNonWageType : std::int32_t {
    qbNonWageAddition = 1,
    qbNonWageDeduction = 2,
    qbNonWageCompanyContribution = 3,
    qbNonWageTax = 4,
    qbNonWageDirectDeposit = 5,
    qbNonWageOtherTax = 6,
};

class PayrollItemNonWage final : public ListObject<PayrollItemNonWage> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "PayrollItemNonWage",
        .class_name = "PayrollItemNonWage",
        .collection_context = "PayrollItemNonWage",
        .object_context = "PayrollItemNonWage",
        .mirror_table = "PayrollItemNonWage",
        .registry_key = "PayrollItemNonWage",
        .object_type = ywObjectTypePayrollItemNonWage,
        .list_type = ywListPayrollItemNonWage,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not allowed",
        .list_object_modify_refusal = "XMLModify not allowed",
        .commit_family = CommitFamily::ReadOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<PayrollItemNonWage>> Fields();

    // The type (qbEnumNonWageType); 0 before a record set it, or when the
    // record named a type the catalogue does not know (the item is loaded
    // all the same, not the load ended).
    std::int32_t NonWageType() const noexcept { return non_wage_type_; }
    // The full names of the two accounts; "" when the record named one by
    // ListID only, or not at all.
    std::string ExpenseAccount() const { return ReferencedName(*expense_account_); }
    std::string LiabilityAccount() const { return ReferencedName(*liability_account_); }

    // True while the item's errors are empty; nothing is checked and
    // nothing cleared.
    bool Validate() override { return Errors()->Count() == 0; }

private:
    std::int32_t non_wage_type_ = 0;
    std::shared_ptr<yxListObjectRef> expense_account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> liability_account_ = yxListObjectRef::Make(ywListAccounts);
};

class PayrollItemNonWages final : public ListCollection<PayrollItemNonWage> {
public:
    // Nothing to commit or check: Commit sends nothing and answers 0,
    // Validate answers true.
    std::int32_t Commit() override { return 0; }
    bool Validate() override { return true; }

    // What the list has not: it never adds, deletes or commits.
    Pointer Add(std::string, bool) = delete;
    std::int32_t Delete(std::string_view, bool) = delete;
    std::int32_t Commit(std::shared_ptr<yxListObject>) = delete;
    std::int32_t Commit2() = delete;

private:
    bool AddRequests(xmlBldr&, bool) override { return false; }
    bool AddRequest(std::shared_ptr<yxListObject>, xmlBldr&, bool, std::int16_t) override { return false; }
};

}  // namespace quadrel
