// Credit memos: credits to a customer's receivables balance.
//
// A CreditMemo is one QuickBooks credit memo: a sales form (SalesForm.h)
// with a receivables account, terms (which give it no dates), a PO number,
// linked transactions, and QuickBooks' total and the credit remaining of
// it. It keeps a line with an item; linked transactions do not stand in
// for lines. A new one carries the temporary TxnID and key "CreditMemo"
// followed by the thread's count of new transactions, and keeps that key
// after its add.
//
// CreditMemos is its collection: the template's queries (no paid status:
// qbXML has none for credit memos, and one other than all is refused),
// commit, delete and void, and Add.
#pragma once

#include <memory>
#include <span>

#include "library/engine/TxnCollection.h"
#include "library/sales/Invoices.h"
#include "library/sales/SalesForm.h"

namespace quadrel {

class CreditMemo final : public SalesForm<CreditMemo> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "CreditMemo",
        .class_name = "CreditMemo",
        .mirror_table = "CreditMemo",
        .object_type = ywObjectTypeCreditMemo,
        .keying = TxnKeying::ByTxnId,
        .validate_field = TxnValidateField::Position,
        .master_getter = "CreditMemos",
        .guard = TxnGuard::Flagged,
        .line_keep = TxnLineKeep::Item,
        .queries_take_paid_status = false,
        .renumbers_members = false,
        .temporary_ids = true,
    };
    static constexpr SalesFormRules kRules{
        .customer_copies_terms = true,
        .checks_customer_and_account = true,
    };
    static std::span<const Field<CreditMemo>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    CreditMemo() = default;

    using SalesFormBase::ARAccount;
    using SalesFormBase::SetARAccount;
    using SalesFormBase::Terms;
    using SalesFormBase::SetTerms;
    using SalesFormBase::PONumber;
    using SalesForm::SetPONumber;
    using SalesFormBase::LinkedTxns;
    using SalesFormBase::Total;

    Amount CreditRemaining() const noexcept { return credit_remaining_; }
    Amount CreditRemainingInHomeCurrency() const noexcept { return credit_remaining_in_home_currency_; }

private:
    Amount credit_remaining_, credit_remaining_in_home_currency_;
};

// A credit memo takes the values an invoice takes.
using NewCreditMemo = NewInvoice;

class CreditMemos final : public TxnCollection<CreditMemo> {
public:
    // A new credit memo (master collection only: 0x800403FD) with the
    // values given (no company defaults, no default account), under its
    // temporary key. Nothing is checked or sent before Commit; a refused
    // value raises and nothing is added.
    Pointer Add(const NewCreditMemo& values = {});
};

}  // namespace quadrel
