// Credit memos: the credit memo's field table and CreditMemos.Add.
#include "library/sales/CreditMemos.h"

namespace quadrel {

// Describes a credit memo to the shared transaction code through two tables, one of its fields and
// one of its line elements, and builds new memos from the caller's values. Most rows come from
// helpers shared with the other sales forms; the two remaining-credit amounts are spelled out
// because they belong to this class alone. Add starts a memo, applies the values and files it as
// its last step.
std::span<const Field<CreditMemo>> CreditMemo::Fields() {
    using C = CreditMemo;
    // Static storage keeps the rows alive after the return, since the span refers to them without
    // owning them.
    static constexpr Field<C> kRows[] = {
        TxnIdRow<C>(),
        TimeCreatedRow<C>(),
        TimeModifiedRow<C>(),
        EditSequenceRow<C>(),
        CustomerRow<C>(),
        ClassRow<C>(),
        ARAccountRow<C>(),
        TemplateRow<C>(),
        TxnDateRow<C>(WriteWhen::NotEmpty, kFormFlagged),
        RefNumberRow<C>(kFormFlagged),
        BillAddressRow<C>(),
        ShipAddressRow<C>(),
        IsPendingRow<C>(),
        PONumberRow<C>(),
        TermsRow<C>(),
        DueDateRow<C>(),
        SalesRepRow<C>(),
        FOBRow<C>(),
        ShipDateRow<C>(),
        ShipMethodRow<C>(),
        SubtotalRow<C>(),
        ItemSalesTaxRow<C>(EditionGate::US),
        SalesTaxPercentageRow<C>(),
        SalesTaxTotalRow<C>(),
        TotalAmountRow<C>(),
        MemoRow<C>(kFormFlagged),
        CustomerMessageRow<C>(),
        IsToBePrintedRow<C>(),
        IsToBeEmailedRow<C>(),
        IsTaxIncludedRow<C>(),
        CustomerSalesTaxCodeRow<C>(),
        CustomerTaxCodeRow<C>(),
        OtherRow<C>(),
        ExchangeRateRow<C>(),
        {"CreditRemaining", &C::credit_remaining_, kParse},
        {"CreditRemainingInHomeCurrency", &C::credit_remaining_in_home_currency_, kParse},
        CurrencyRow<C>(),
        LinesRow<C>(),
        Tax1TotalRow<C>(),
        Tax2TotalRow<C>(),
        ExchangeRateAfterLinesRow<C>(),
    };
    return kRows;
}

std::span<const TxnLineElement> CreditMemo::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"CreditMemoLineRet", 0}, {"CreditMemoLineGroupRet", 0, true}};
    return kKinds;
}

CreditMemos::Pointer CreditMemos::Add(const NewCreditMemo& values) {
    Pointer memo = BeginAddTyped();
    // An empty account name is skipped just like an absent one, whereas an empty PO number below
    // is still set.
    if (values.ARAccount && !values.ARAccount->empty()) memo->SetARAccount(*values.ARAccount);
    ApplyNewFormValues(*memo, values);
    if (values.PONumber) memo->SetPONumber(*values.PONumber);
    // Comes last, so a setter that raises on a refused value leaves before the memo is filed.
    FinishAdd(memo);
    return memo;
}

}  // namespace quadrel
