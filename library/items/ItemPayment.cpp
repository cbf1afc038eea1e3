// The field table of the payment item.
#include "library/items/ItemPayment.h"

namespace quadrel {

ItemPayment::ItemPayment()
    : deposit_to_account_(yxListObjectRef::Make(ywListAccounts)),
      payment_method_(yxListObjectRef::Make(ywListPaymentMethods)) {}

std::span<const Field<ItemPayment>> ItemPayment::Fields() {
    using I = ItemPayment;
    constexpr FieldGuard kNewOnly = FieldGuard::NewOnly();
    static constexpr Field<I> kRows[] = {
        ListIDRow<I>(),
        TimeCreatedRow<I>(),
        TimeModifiedRow<I>(),
        EditSequenceRow<I>(),
        NameRow<I>(),
        {.element = "IsActive", .slot = &I::is_active_, .bodies = kRecord | kAdd, .ret_flag = FlagText::TrueFalse,
         .request_flag = FlagText::TrueFalse},
        {.element = "ItemDesc", .slot = &I::description_, .bodies = kRecord | kAdd, .setter = kNewOnly},
        {.element = "DepositToAccountRef", .slot = &I::deposit_to_account_, .bodies = kParse | kAdd,
         .ref_form = RefForm::ListID, .setter = kNewOnly},
        {.element = "DepositToAccountRef", .slot = &I::deposit_to_account_, .bodies = kRet},
        {.element = "PaymentMethodRef", .slot = &I::payment_method_, .bodies = kRecord | kAdd, .setter = kNewOnly},
        UserDataRow<I>(),
        DataExtRow<I>(),
    };
    return kRows;
}

}  // namespace quadrel
