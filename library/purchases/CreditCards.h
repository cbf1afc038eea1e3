// Credit-card charges and credits: purchases paid with, and refunds booked
// to, the company's credit-card accounts.
//
// CreditCardCharge and CreditCardCredit are twins: spending forms
// (SpendingForm.h) whose account must be a credit-card account (checked by
// Validate, which records 0x800407DB, also for an empty or unknown account),
// with expense lines and item lines whose total is the amount and an
// address read from records but never written. One declaration serves
// both: CardKind is the table of what tells them apart (the kind word and
// object type, and whether the kind has a sales tax code and an
// IsTaxIncluded flag, which only the charge has, writing the tax-included
// flag of the UK and Australian editions into its requests where the
// credit writes it only into its record), and CardForm<T> the class both
// are made of. They are read from ...Ret records and written as ...Add and
// ...Mod bodies.
//
// CreditCardCharges and CreditCardCredits are their collections, one
// template over the member class: the template's queries (without linked
// transactions, several ids or paid status, which card queries lack in
// qbXML), commit (a Clean member is sent only when its lines changed),
// delete and void (TxnCollection.h), and Add, which always names the
// account.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/purchases/SpendingForm.h"

namespace quadrel {

// What tells the two card kinds apart.
struct CardKind {
    // The sales tax code and IsTaxIncluded (parsed and written outside the
    // US above qbXML 5.0), and the UK and Australian tax-included flag in
    // the requests; without them that flag goes into the record only.
    bool has_sales_tax = false;
};

template <class T>
class CardForm : public SpendingForm<T> {
public:
    // The FullName of an account; its type is checked by Validate.
    void SetAccount(std::string name) { this->ChangeRef(&CardForm::account_, std::move(name)); }

protected:
    // Neither kind's requests carry the address.
    CardForm() { this->address_->RefuseChanges(); }
    // The account must be a credit-card account, in every state.
    void ValidateFirst(yxErrors& errors) override;

    // The field table of the kind, from its CardKind.
    static std::span<const Field<T>> CardFields();
};

class CreditCardCharge final : public CardForm<CreditCardCharge> {
public:
    static constexpr TxnDescriptor kDescriptor = SpendingDescriptor("CreditCardCharge", ywObjectTypeCreditCardCharge, "CreditCardCharges");
    static constexpr CardKind kCard{.has_sales_tax = true};
    static std::span<const Field<CreditCardCharge>> Fields() { return CardFields(); }
    static std::span<const TxnLineElement> LineKinds();

    CreditCardCharge() = default;

    using SpendingFormBase::SetSalesTaxCode;
    using SpendingFormBase::IsTaxIncluded;
    using SpendingForm::SetIsTaxIncluded;
};

class CreditCardCredit final : public CardForm<CreditCardCredit> {
public:
    static constexpr TxnDescriptor kDescriptor = SpendingDescriptor("CreditCardCredit", ywObjectTypeCreditCardCredit, "CreditCardCredits");
    static constexpr CardKind kCard{.has_sales_tax = false};
    static std::span<const Field<CreditCardCredit>> Fields() { return CardFields(); }
    static std::span<const TxnLineElement> LineKinds();

    CreditCardCredit() = default;
};

// The collection of one card kind.
template <class T>
class CardCollection : public SpendingCollection<T> {
public:
    using Pointer = typename TxnCollection<T>::Pointer;

    // A new member (master collection only: 0x800403FD) with the account
    // named (also an empty name), the reference number when one is given,
    // the memo, the payee and the date (today when none is given).
    Pointer Add(std::string account = {}, std::string payee_entity = {}, OleDate txn_date = {},
                std::string ref_number = {}, std::string memo = {});
};

class CreditCardCharges final : public CardCollection<CreditCardCharge> {};
class CreditCardCredits final : public CardCollection<CreditCardCredit> {};

}  // namespace quadrel
