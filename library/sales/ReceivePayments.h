// Received payments: money received from customers.
//
// A ReceivePayment is one QuickBooks customer payment: the customer, the
// receivables account it is received into, the account it is deposited to,
// the payment method, the total, and either QuickBooks' own application of
// it (IsAutoApply) or the caller's applications to chosen open transactions
// (AppliedToTxns, each with its payment amount, discount and credits).
// QuickBooks adds payments but never modifies them: every setter that
// guards the payment refuses once it is stored (0x800403EA, whatever the
// qbXML version), and its modify body raises. The applications keep the
// unused part of the payment and of the credits applied with it up to
// date; applications beyond the total are refused (0x800407EF). The
// payment has no public custom fields, only the application's own.
//
// ReceivePayments is its collection: the template's queries (qbXML has no
// paid status and no linked transactions for payments: asked for, they
// are refused), commit and delete, and Add. Members
// carry no keys, except that a payment fetched by GetByTxnID is filed under
// its TxnID. With ExcludeCCRetFields on (above qbXML 3.0) every query asks
// only for the payment's own elements, leaving the card details out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/engine/TxnObject.h"
#include "library/records/AppliedTo.h"
#include "library/records/TxnCustomFields.h"
#include "library/records/TxnLineSets.h"

namespace quadrel {

class ReceivePayments;

class ReceivePayment final : public TxnObject<ReceivePayment> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "ReceivePayment",
        .class_name = "ReceivePayment",
        .mirror_table = "ReceivePayment",
        .object_type = ywObjectTypeReceivePayment,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::Position,
        .modifiable = false,
        .master_getter = "ReceivePayments",
        .guard = TxnGuard::NewOnly,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = false,
        .failure_field = TxnFailureField::CollectionKey,
        .lines_required = false,
        .given_member_failure_at_zero = true,
    };
    static std::span<const Field<ReceivePayment>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    ReceivePayment();

    // The references are looked up before they are stored: an unknown name
    // raises (0x800407E2, 0x800407E3, 0x800407EC), an empty one changes
    // nothing; a name found is refused on a stored payment (0x800403EA).
    const std::string& Customer() const noexcept { return customer_->FullName(); }
    void SetCustomer(std::string_view name);
    const std::string& ARAccount() const noexcept { return ar_account_->FullName(); }
    void SetARAccount(std::string_view name);
    const std::string& DepositToAccount() const noexcept { return deposit_to_account_->FullName(); }
    void SetDepositToAccount(std::string_view name);
    const std::string& PaymentMethod() const noexcept { return payment_method_->FullName(); }
    void SetPaymentMethod(std::string_view name);

    void SetTxnDate(OleDate date) { Change(&ReceivePayment::txn_date_, date); }
    void SetRefNumber(std::string ref_number) { Change(&ReceivePayment::ref_number_, std::move(ref_number)); }
    void SetMemo(std::string memo) { Change(&ReceivePayment::memo_, std::move(memo)); }
    double ExchangeRate() const noexcept { return exchange_rate_; }
    void SetExchangeRate(double rate) { Change(&ReceivePayment::exchange_rate_, rate); }
    const std::string& CurrencyRef() const noexcept { return currency_->FullName(); }
    Amount TotalAmountInHomeCurrency() const noexcept { return total_in_home_currency_; }

    // The payment's amount. Stored in every state, without a change of
    // state; the unused amounts follow at the next change of the
    // applications.
    Amount Total() const noexcept { return total_; }
    void SetTotal(Amount total) noexcept { total_ = total; }
    // The total less the applications' payment amounts (their discounts
    // and credits spend none of it).
    Amount UnusedPayment() const noexcept { return unused_payment_; }
    // The credit memos applied, each counted once, less the credits applied.
    Amount UnusedCredit() const noexcept { return unused_credits_; }
    // QuickBooks applies the payment itself; the add then names no
    // applications. Stored in every state.
    bool IsAutoApply() const noexcept { return is_auto_apply_; }
    void SetIsAutoApply(bool on) noexcept { is_auto_apply_ = on; }
    const std::shared_ptr<txnAppliedTos>& AppliedToTxns() const noexcept { return applied_.Lines(); }
    // No operation of the library sets a transaction state: always 0.
    std::int32_t TxnState() const noexcept { return 0; }

    // The session's registered owner id and the payment's type at every read.
    std::shared_ptr<DataExtensions> ApplicationFields() { return custom_fields_.ApplicationFields(); }
    // Stores the changed application values for `txn_id`; true when that
    // recorded errors.
    bool SaveDataExtensions(std::string_view txn_id) override;
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return custom_fields_.ApplicationFields(); }

protected:
    std::span<TxnLineSet* const> LineSets() override { return sets_; }
    // A parsed payment is known by its TxnID.
    void AfterParse() override { SetCollectionKey(TxnId()); }
    // A customer; a receivables account of that type; applications only
    // without IsAutoApply, never two in a row to one transaction, each
    // with credits that pass their check.
    void ValidateHeader(yxErrors& errors) override;
    // On every change of the applications: refused beyond the total, else
    // the unused payment and credits again.
    void RecalculateTotals() override;

private:
    friend class ReceivePayments;
    static bool MultiCurrency(const ReceivePayment&, Body);
    // The credit memos applied anywhere in the payment, each once, as
    // QuickBooks holds their totals, less `applied`.
    static Amount UnusedCreditsOf(const txnAppliedTos& applications, Amount applied);

    std::shared_ptr<yxListObjectRef> customer_ = yxListObjectRef::Make(ywListCustomers);
    std::shared_ptr<yxListObjectRef> ar_account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> payment_method_ = yxListObjectRef::Make(ywListPaymentMethods);
    std::shared_ptr<yxListObjectRef> deposit_to_account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> currency_ = yxListObjectRef::Make(0);
    Amount total_, unused_payment_, unused_credits_, total_in_home_currency_;
    double exchange_rate_ = 0;
    bool is_auto_apply_ = false;
    AppliedToSet applied_;
    TxnLineSet* sets_[1];
    TxnCustomFields custom_fields_;
};

// The values of a new payment: only those given are set.
struct NewReceivePayment {
    std::optional<std::string> Customer{}, RefNumber{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> DepositToAccount{}, PaymentMethod{}, Memo{};
    std::optional<Amount> Total{};
    std::optional<bool> IsAutoApply{};
};

class ReceivePayments final : public TxnCollection<ReceivePayment> {
public:
    // A new payment (master collection only: 0x800403FD) into the company's
    // first receivables account, dated today unless a date is given, with
    // the values given. New and unkeyed; a refused value raises and nothing
    // is added.
    Pointer Add(const NewReceivePayment& values = {});

    // Above qbXML 3.0 every query then names the payment's own elements
    // (IncludeRetElement), so that no card details come back.
    bool ExcludeCCRetFields() const noexcept { return exclude_cc_ret_fields_; }
    void SetExcludeCCRetFields(bool exclude) noexcept { exclude_cc_ret_fields_ = exclude; }

protected:
    ReturnedElements NarrowedElements(const xmlBldr& builder) const override;

private:
    // QuickBooks voids no payments.
    using TxnCollectionBase::Void;

    bool exclude_cc_ret_fields_ = false;
};

}  // namespace quadrel
