// The field table of the PayrollItemWage record, its two setters and the
// collection's add.
#include "library/lists/PayrollItemWages.h"

#include <array>

#include "library/engine/EnumText.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"

namespace quadrel {

namespace {

constexpr EnumForm kWageTypeForm{.zero_in_ret = true, .unknown_reads_zero = true, .add_checked = true};
// Both values of an item are set only while it is New.
constexpr FieldGuard kSetterRule = FieldGuard::NewOnly();

}  // namespace

// The rows of the record, with the reader of its wage type.
struct PayrollItemWageRows {
    using W = PayrollItemWage;

    // Before qbXML 2.0 QuickBooks named two types by their first word.
    static void ReadWageType(W& item, platform::XmlNode child) {
        std::string text = child.Text();
        if (Session().SessionVersion < Amount::FromWhole(2)) {
            if (text == "Salary") text = "Salary Regular";
            if (text == "Hourly") text = "Hourly Regular";
        }
        item.wage_type_ = detail::EnumKeyCodeOrZero(text, yweWageType);
    }

    static constexpr FieldCodec<W> kWageType{&ReadWageType,
                                             kEnumText<W, &W::wage_type_, yweWageType, kWageTypeForm>.write,
                                             kEnumText<W, &W::wage_type_, yweWageType, kWageTypeForm>.clear};

    static constexpr std::array<Field<W>, 9> kRows = {{
        W::ListIDRow<W>(),
        W::TimeCreatedRow<W>(),
        W::TimeModifiedRow<W>(),
        W::EditSequenceRow<W>(),
        {"Name", &W::name_, kRecord | kAdd},
        W::IsActiveRow<W>(FlagText::TrueFalse, FlagText::TrueFalse),
        {.element = "WageType", .slot = &kWageType, .bodies = kRecord | kAdd, .setter = kSetterRule},
        {.element = "ExpenseAccountRef",
         .slot = &W::expense_account_,
         .bodies = kParse | kAdd,
         .ref_form = RefForm::ListID,
         .setter = kSetterRule},
        W::UserDataRow<W>(),
    }};
};

std::span<const Field<PayrollItemWage>> PayrollItemWage::Fields() { return PayrollItemWageRows::kRows; }

void PayrollItemWage::SetWageType(std::int32_t wage_type) {
    ChangeWith(kSetterRule, wage_type_, wage_type);
}

void PayrollItemWage::SetExpenseAccount(std::string full_name) {
    // A stored item refuses before anything is looked up.
    GuardField(SetterGuardOf(Fields(), &PayrollItemWage::expense_account_));
    if (full_name.empty() || !ResolveListName(full_name, ywListAccounts)) {
        Raise(ErrorId::InvalidTxnAccount, "Quadrel:" + std::string(kDescriptor.class_name));
    }
    ChangeRef(&PayrollItemWage::expense_account_, std::move(full_name));
}

PayrollItemWages::Pointer PayrollItemWages::Add(std::string name, std::string expense_account,
                                               std::int32_t wage_type) {
    auto item = std::make_shared<PayrollItemWage>();
    item->SetExpenseAccount(std::move(expense_account));
    ListObjectAccess::SetName(*item, name);
    item->SetWageType(wage_type);
    AddKeyedMember(item, name);
    return item;
}

}  // namespace quadrel
