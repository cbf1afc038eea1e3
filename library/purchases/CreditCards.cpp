// Credit-card charges and credits: the field table both kinds are declared
// by, the account rule and the collections' Add.
#include "library/purchases/CreditCards.h"

namespace quadrel {
namespace {


// The tax-included flag of the UK and Australian editions in a credit's own
// record ("AmountIncludesVAT" below qbXML 6.0, else "IsTaxIncluded").
template <class T, auto Member>
inline constexpr FieldCodec<T> kRecordVatField{
    [](T&, platform::XmlNode) {},
    [](const T& form, xmlBldr& builder, std::string_view, Body body) {
        if (body != kRet || (!Session().IsUK && !Session().IsAU)) return;
        const bool from6 = Session().SessionVersion >= Amount::FromWhole(6);
        builder.CreateElement(from6 ? "IsTaxIncluded" : "AmountIncludesVAT", FormatBoolFlag(form.*Member));
    },
};

}  // namespace

template <class T>
std::span<const Field<T>> CardForm<T>::CardFields() {
    constexpr bool tax = T::kCard.has_sales_tax;
    static constexpr Field<T> kRows[] = {
        CardForm::template TxnIdRow<T>(),
        CardForm::template TimeCreatedRow<T>(),
        CardForm::template TimeModifiedRow<T>(),
        CardForm::template EditSequenceRow<T>(),
        CardForm::template AccountRow<T>(),
        CardForm::template PayeeRow<T>(),
        CardForm::template TxnDateRow<T>(WriteWhen::NotEmpty, kSpendNewOnly),
        CardForm::template AmountRow<T>(),
        CardForm::template RefNumberRow<T>(kSpendNewOnly),
        CardForm::template MemoRow<T>(kSpendNewOnly),
        CardForm::template IsTaxIncludedRow<T>(tax),
        CardForm::template SalesTaxCodeRow<T>(tax),
        CardForm::template ExchangeRateRow<T>(&CardForm::template RateAnywhere<T>, kParse | kAdd | kMod),
        CardForm::template CurrencyRow<T>(),
        CardForm::template AmountInHomeCurrencyRow<T>(),
        CardForm::template AddressRow<T>(kParse),
        CardForm::template LinesRow<T>(),
        CardForm::template Tax1TotalRow<T>(),
        CardForm::template Tax2TotalRow<T>(),
        CardForm::template ExchangeRateAfterLinesRow<T>(&CardForm::template RateAfterLines<T, true>),
        tax ? CardForm::template AmountIncludesVATRow<T>(kAdd | kMod)
            : Field<T>{"AmountIncludesVAT", &kRecordVatField<T, &CardForm::amount_includes_vat_>, kRet},
    };
    return kRows;
}

template <class T>
void CardForm<T>::ValidateFirst(yxErrors& errors) {
    const std::shared_ptr<yxListObject> account = this->ResolvedAccount();
    if (!account || this->AccountTypeOf(account) != ywAccountTypeCreditCard) {
        errors.Add(ErrorId::NotCreditCardAccount, std::string(T::kDescriptor.class_name));
    }
}

std::span<const TxnLineElement> CreditCardCharge::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {
        {"ExpenseLineRet", 0}, {"ItemLineRet", 1}, {"ItemGroupLineRet", 1, true}};
    return kKinds;
}

std::span<const TxnLineElement> CreditCardCredit::LineKinds() { return CreditCardCharge::LineKinds(); }

template <class T>
typename CardCollection<T>::Pointer CardCollection<T>::Add(std::string account, std::string payee_entity,
                                                            OleDate txn_date, std::string ref_number,
                                                            std::string memo) {
    Pointer member = this->BeginAddTyped();
    member->SetAccount(std::move(account));
    if (!ref_number.empty()) member->SetRefNumber(std::move(ref_number));
    member->SetMemo(std::move(memo));
    member->SetPayeeEntity(std::move(payee_entity));
    if (!txn_date.IsNone()) member->SetTxnDate(txn_date);
    this->FinishAdd(member);
    return member;
}

template class CardForm<CreditCardCharge>;
template class CardForm<CreditCardCredit>;
template class CardCollection<CreditCardCharge>;
template class CardCollection<CreditCardCredit>;

}  // namespace quadrel
