// ItemReceipts: the item receipt's field table and ItemReceipts.Add.
#include "library/purchases/ItemReceipts.h"

#include "library/framework/Errors.h"

namespace quadrel {

std::span<const Field<ItemReceipt>> ItemReceipt::Fields() {
    using R = ItemReceipt;
    static constexpr Field<R> kRows[] = {
        TxnIdRow<R>(),
        TimeCreatedRow<R>(),
        TimeModifiedRow<R>(),
        EditSequenceRow<R>(),
        VendorRow<R>(),
        APAccountRow<R>(),
        CurrencyRow<R>(),
        TxnDateRow<R>(WriteWhen::NotEmpty, kPurchaseFlagged),
        RefNumberRow<R>(kPurchaseMarks),
        MemoRow<R>(kPurchaseMarks),
        ExchangeRateRow<R>(kPurchaseFlagged),
        LinesRow<R>(),
    };
    return kRows;
}

std::span<const TxnLineElement> ItemReceipt::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {
        {"ExpenseLineRet", 0}, {"ItemLineRet", 1}, {"ItemGroupLineRet", 1, true}};
    return kKinds;
}

ItemReceipts::Pointer ItemReceipts::Add(const NewItemReceipt& values) {
    RequireQbxmlVersion(4);
    Pointer receipt = BeginAddTyped();
    if (values.Vendor && !values.Vendor->empty()) receipt->SetVendor(*values.Vendor);
    if (values.APAccount && !values.APAccount->empty()) receipt->SetAPAccount(*values.APAccount);
    if (values.TxnDate && !values.TxnDate->IsNone()) receipt->SetTxnDate(*values.TxnDate);
    if (values.RefNumber && !values.RefNumber->empty()) receipt->SetRefNumber(*values.RefNumber);
    receipt->SetMemo(values.Memo.value_or(std::string{}));
    FinishAdd(receipt);
    return receipt;
}

}  // namespace quadrel
