// Checks: the check's field table and departures, and Checks.Add.
#include "library/purchases/Checks.h"

#include "library/engine/ListRefAccess.h"
#include "library/purchases/AmountInWords.h"

namespace quadrel {
namespace {

constexpr ValidatedRef kBankAccountRule{ywListAccounts, EmptyName::Refused, ErrorId::InvalidTxnAccount,
                                        ywAccountTypeBank, ErrorId::InvalidTxnAccount};

}  // namespace

std::span<const Field<Check>> Check::Fields() {
    using C = Check;
    static constexpr Field<C> kRows[] = {
        TxnIdRow<C>(),
        TimeCreatedRow<C>(),
        TimeModifiedRow<C>(),
        EditSequenceRow<C>(),
        AccountRow<C>(),
        PayeeRow<C>(),
        RefNumberRow<C>(kSpendNewOnly),
        TxnDateRow<C>(WriteWhen::NotEmpty, kSpendNewOnly),
        AmountRow<C>(),
        MemoRow<C>(kSpendNewOnly),
        AddressRow<C>(kRecord | kAdd | kMod),
        {.element = "IsToBePrinted", .slot = &C::is_to_be_printed_, .bodies = kRecord | kAdd | kMod,
         .setter = kSpendNewOnly},
        ExchangeRateRow<C>(&RateInTheUS<C>, kParse | kAdd | kMod),
        IsTaxIncludedRow<C>(),
        SalesTaxCodeRow<C>(),
        ExchangeRateRow<C>(&RateOutsideTheUS<C>, kAdd | kMod),
        CurrencyRow<C>(),
        AmountInHomeCurrencyRow<C>(),
        LinesRow<C>(),
        Tax1TotalRow<C>(),
        Tax2TotalRow<C>(),
        ExchangeRateAfterLinesRow<C>(&RateAfterLines<C, false>),
        AmountIncludesVATRow<C>(kAdd | kMod),
    };
    return kRows;
}

std::span<const TxnLineElement> Check::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {
        {"ExpenseLineRet", 0}, {"ItemLineRet", 1}, {"ItemGroupLineRet", 1, true}};
    return kKinds;
}

void Check::SetAccount(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kBankAccountRule, name);
    MarkDirty(true);
    ListRefAccess::SetListID(*ref, ref->Object()->ListID());
    account_ = std::move(ref);
}

std::string Check::AmountAsString() const { return AmountInWords(Amount()); }

ywEnumObjectState Check::ObjectState() const {
    const ywEnumObjectState stored = TxnObjectBase::ObjectState();
    if (stored == ywObjectStateClean && Address()->ObjectState() == ywObjectStateDirty) return ywObjectStateDirty;
    return stored;
}

void Check::ValidateFirst(yxErrors& errors) {
    const std::shared_ptr<yxListObject> account = ResolvedAccount();
    if (!account) {
        errors.AddNotFound(ErrorId::BadAccount, "Check", account_->Named());
    } else if (AccountTypeOf(account) != ywAccountTypeBank) {
        errors.Add(ErrorId::CheckNotBankAccount, "Check");
    }
    if (!RefNumber().empty() && is_to_be_printed_) errors.Add(ErrorId::CheckNumberForPrinted, "Check");
}

// --- Checks ---------------------------------------------------------------------------------

Checks::Pointer Checks::Add(const NewCheck& values) {
    Pointer check = BeginAddTyped();
    if (!values.Account.empty()) check->SetAccount(values.Account);
    if (!values.RefNumber.empty()) check->SetRefNumber(values.RefNumber);
    check->SetIsToBePrinted(values.IsToBePrinted);
    check->SetMemo(values.Memo);
    check->SetPayeeEntity(values.PayeeEntity);
    if (!values.TxnDate.IsNone()) check->SetTxnDate(values.TxnDate);
    SetAddressFrom(*check->Address(), values);
    FinishAdd(check);
    return check;
}

}  // namespace quadrel
