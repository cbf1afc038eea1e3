// VendorCredits: the vendor credit's field table and VendorCredits.Add.
#include "library/purchases/VendorCredits.h"

#include "library/framework/Errors.h"

namespace quadrel {

// Maps a vendor credit's record elements to its members, names its line kinds, and builds new
// credits from optional values. Add starts a typed credit, passes the given values through the
// setters and hands it to FinishAdd last, so a setter that raises leaves before that step. The
// rows are static, so the returned span stays valid after the call.
std::span<const Field<VendorCredit>> VendorCredit::Fields() {
    using V = VendorCredit;
    static constexpr Field<V> kRows[] = {
        TxnIdRow<V>(),
        TimeCreatedRow<V>(),
        TimeModifiedRow<V>(),
        EditSequenceRow<V>(),
        VendorRow<V>(),
        APAccountRow<V>(),
        TxnDateRow<V>(WriteWhen::NotEmpty, kPurchaseFlagged),
        TotalRow<V>("CreditAmount"),
        CurrencyRow<V>(),
        RefNumberRow<V>(kPurchaseFlagged),
        MemoRow<V>(kPurchaseFlagged),
        ExchangeRateRow<V>(kPurchaseFlagged),
        {"CreditAmountInHomeCurrency", &V::credit_amount_in_home_currency_, kParse},
        LinesRow<V>(),
        OpenAmountRow<V>(),
        Tax1TotalRow<V>(),
        Tax2TotalRow<V>(),
        AmountIncludesVATRow<V>(),
    };
    return kRows;
}

std::span<const TxnLineElement> VendorCredit::LineKinds() {
    // Item lines and item groups share the number 1, and only the group row sets the third value.
    static constexpr TxnLineElement kKinds[] = {
        {"ExpenseLineRet", 0}, {"ItemLineRet", 1}, {"ItemGroupLineRet", 1, true}};
    return kKinds;
}

VendorCredits::Pointer VendorCredits::Add(const NewVendorCredit& values) {
    Pointer credit = BeginAddTyped();
    // An empty vendor is skipped just like an absent one.
    if (values.Vendor && !values.Vendor->empty()) credit->SetVendor(*values.Vendor);
    if (values.TxnDate && !values.TxnDate->IsNone()) credit->SetTxnDate(*values.TxnDate);
    if (values.RefNumber && !values.RefNumber->empty()) credit->SetRefNumber(*values.RefNumber);
    // Unlike the other values, the memo is set in every case, to an empty string when none is
    // given.
    credit->SetMemo(values.Memo.value_or(std::string{}));
    FinishAdd(credit);
    return credit;
}

void VendorCredits::SetIncludeLinkedTxns(bool include) {
    // The version check comes first: when it raises, the flag keeps its value.
    RequireLinkedTxnsVersion();
    TxnCollectionBase::SetIncludeLinkedTxns(include);
}

}  // namespace quadrel
