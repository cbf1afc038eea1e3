// Sales receipts: the receipt's field table and SalesReceipts.Add.
#include "library/sales/SalesReceipts.h"

namespace quadrel {

// Defaulted out of line, yet the default member initialisers still run: both list references are
// made before a getter reads a full name through them.
SalesReceipt::SalesReceipt() = default;

// Static constexpr rows keep the returned span valid after the call. The rows spelled out in full
// point at private members of this class, which is possible because Fields is itself a member.
std::span<const Field<SalesReceipt>> SalesReceipt::Fields() {
    using R = SalesReceipt;
    static constexpr Field<R> kRows[] = {
        TxnIdRow<R>(),
        TimeCreatedRow<R>(),
        TimeModifiedRow<R>(),
        EditSequenceRow<R>(),
        CustomerRow<R>(),
        ClassRow<R>(),
        TemplateRow<R>(),
        TxnDateRow<R>(WriteWhen::NotEmpty, kFormFlagged),
        RefNumberRow<R>(kFormFlagged),
        BillAddressRow<R>(),
        ShipAddressRow<R>(),
        IsPendingRow<R>(),
        {.element = "CheckNumber", .slot = &R::check_number_, .bodies = kRecord | kAdd | kMod, .setter = kFormFlagged},
        {.element = "PaymentMethodRef", .slot = &R::payment_method_, .bodies = kRecord | kAdd | kMod,
         .setter = kFormFlagged},
        DueDateRow<R>(),
        SalesRepRow<R>(),
        ShipDateRow<R>(),
        ShipMethodRow<R>(),
        FOBRow<R>(),
        SubtotalRow<R>(),
        ItemSalesTaxRow<R>(EditionGate::NotCanada),
        SalesTaxPercentageRow<R>(),
        SalesTaxTotalRow<R>(),
        TotalAmountRow<R>(),
        MemoRow<R>(kFormFlagged),
        CustomerMessageRow<R>(),
        IsToBePrintedRow<R>(),
        IsToBeEmailedRow<R>(),
        IsTaxIncludedRow<R>(),
        CustomerSalesTaxCodeRow<R>(),
        CustomerTaxCodeRow<R>(),
        {.element = "DepositToAccountRef", .slot = &R::deposit_to_account_, .bodies = kRecord | kAdd | kMod,
         .setter = kFormFlagged},
        OtherRow<R>(),
        ExchangeRateRow<R>(),
        CurrencyRow<R>(),
        LinesRow<R>(),
        Tax1TotalRow<R>(),
        Tax2TotalRow<R>(),
        ExchangeRateAfterLinesRow<R>(),
        AmountIncludesVATRow<R>(),
    };
    return kRows;
}

std::span<const TxnLineElement> SalesReceipt::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"SalesReceiptLineRet", 0}, {"SalesReceiptLineGroupRet", 0, true}};
    return kKinds;
}

// No company defaults are applied, so unlike SalesOrders::Add nothing here reads the company root.
// Values shared by the forms go on first, then the receipt's own three; an error from any of them
// leaves before FinishAdd.
SalesReceipts::Pointer SalesReceipts::Add(const NewSalesReceipt& values) {
    Pointer receipt = BeginAddTyped();
    ApplyNewFormValues(*receipt, values);
    // Each optional is tested for presence, not for content: a given empty string calls its
    // setter, an absent one does not.
    if (values.CheckNumber) receipt->SetCheckNumber(*values.CheckNumber);
    if (values.DepositToAccount) receipt->SetDepositToAccount(*values.DepositToAccount);
    if (values.PaymentMethod) receipt->SetPaymentMethod(*values.PaymentMethod);
    FinishAdd(receipt);
    return receipt;
}

}  // namespace quadrel
