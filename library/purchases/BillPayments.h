// Bill payments: what the company paid its vendors against their bills.
//
// A BillPayment is one QuickBooks payment of vendor bills, made by check
// from a bank account or by credit card. QuickBooks keeps the two as kinds
// of their own (BillPaymentCheck and BillPaymentCreditCard); the library
// holds both in this one class, told apart by PaymentMethod, which decides
// the account the add body names, the body's number or print flag, and the
// requests of its kind. What the payment pays stands in its applied-to
// lines, one per bill; its amount is QuickBooks' total of them and never
// recomputed. QuickBooks adds payments but never modifies them: every
// setter that changes what QuickBooks holds is refused once the payment is
// stored, whatever the qbXML version, and its modify body raises.
// References are written ListID first. A payment keeps no public custom
// fields, only the application's own.
//
// BillPayments is its collection over both kinds: every query, its own and
// the template's alike, runs for the check payments, which replace the
// members, then for the card payments, which join them, each member told
// its kind; a refused run is recorded in Errors and the other still loads.
// A lookup by id asks the check kind, then the card kind; a delete names the
// kind of the payment it finds; a commit sends each New payment as the add
// of its kind, leaves Clean ones alone and refuses a changed one before
// anything is sent. Validate refuses a payment whose method is neither
// check nor card. No query asks for linked transactions, paid status or
// custom fields.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/engine/TxnObject.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/records/Address.h"
#include "library/records/TxnCustomFields.h"
#include "library/records/TxnLineSets.h"

namespace quadrel {

// qbEnumBillPaymentMethod
enum qbEnumBillPaymentMethod : std::int32_t {
    qbBillPaymentMethodCheck = 1,
    qbBillPaymentMethodCreditCard = 2,
};

class BillPayment final : public TxnObject<BillPayment>, public yxVendorPayment {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "BillPayment",
        .class_name = "BillPayment",
        .mirror_table = "BillPaymentCheck",
        .object_type = ywObjectTypeBillPayment,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::Position,
        .modifiable = false,
        .master_getter = "BillPayments",
        .guard = TxnGuard::NewOnly,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = false,
        .failure_field = TxnFailureField::CollectionKey,
        .lines_required = false,
        .saves_custom_fields = false,
        .dirty_refusal = "Modify not supported",
    };
    static std::span<const Field<BillPayment>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    BillPayment();

    // 1 by check, 2 by credit card; 0 until set, which Validate refuses
    // (0x80040A8C): QuickBooks keeps no payment of neither kind. Any other
    // value raises 0x80040A8C. Stored in every state.
    std::int32_t PaymentMethod() const noexcept { return payment_method_; }
    void SetPaymentMethod(std::int32_t method);
    // The add request's kind: "BillPaymentCheck" by check, else
    // "BillPaymentCreditCard" (Validate keeps a payment without a method
    // from being sent).
    std::string_view CommitKind() const override;

    // The references are looked up before they are stored: an unknown name
    // raises (0x800407DA, 0x800407E3), an empty one changes nothing; a name
    // found is refused on a stored payment (0x800403EA). No account type is
    // checked.
    const std::string& Payee() const noexcept { return payee_->FullName(); }
    void SetPayee(std::string_view name) override;
    const std::string& APAccount() const noexcept { return ap_account_->FullName(); }
    void SetAPAccount(std::string_view name);
    // The account of a check payment.
    const std::string& BankAccount() const noexcept { return bank_account_->FullName(); }
    const std::string& BankAccountListID() const noexcept { return bank_account_->ListID(); }
    void SetBankAccount(std::string_view name);
    // The account of a card payment.
    const std::string& CreditCardAccount() const noexcept { return card_account_->FullName(); }
    void SetCreditCardAccount(std::string_view name);

    void SetTxnDate(OleDate date) { Change(&BillPayment::txn_date_, date); }
    void SetRefNumber(std::string ref_number) { Change(&BillPayment::ref_number_, std::move(ref_number)); }
    void SetMemo(std::string memo) { Change(&BillPayment::memo_, std::move(memo)); }
    double ExchangeRate() const noexcept { return exchange_rate_; }
    void SetExchangeRate(double rate) { Change(&BillPayment::exchange_rate_, rate); }
    const std::string& CurrencyRef() const noexcept { return currency_->FullName(); }
    quadrel::Amount AmountInHomeCurrency() const noexcept { return amount_in_home_currency_; }

    // As stored or read; never recomputed, and no request carries it.
    // Stored in every state.
    quadrel::Amount Amount() const noexcept { return amount_; }
    void SetAmount(quadrel::Amount amount) noexcept { amount_ = amount; }
    // A check payment to be printed names no number. Stored in every state.
    bool IsToBePrinted() const noexcept { return is_to_be_printed_; }
    void SetIsToBePrinted(bool printed) noexcept { is_to_be_printed_ = printed; }
    // Read from check payments; never written.
    const std::shared_ptr<quadrel::Address>& Address() const noexcept { return address_; }
    const std::shared_ptr<txnAppliedTos>& AppliedToTxns() const noexcept { return applied_.Lines(); }
    // No operation of the library sets a transaction state: always 0.
    std::int32_t TxnState() const noexcept { return 0; }

    // The session's registered owner id and the payment's type at every read.
    std::shared_ptr<DataExtensions> ApplicationFields() { return custom_fields_.ApplicationFields(); }
    // Stores the changed application values for `txn_id`; true when that
    // recorded errors.
    bool SaveDataExtensions(std::string_view txn_id) override {
        return custom_fields_.CommitApplicationFields(txn_id) != 0;
    }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return custom_fields_.ApplicationFields(); }

    // The library's record file keeps no bill payments.
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

protected:
    std::span<TxnLineSet* const> LineSets() override { return sets_; }
    // A parsed payment is known by its TxnID.
    void AfterParse() override { SetCollectionKey(TxnId()); }
    // A New payment names its method.
    void ValidateHeader(yxErrors& errors) override;

private:
    // Looks `name` up as an account and, when found, stores it in `slot`.
    void SetAccount(std::shared_ptr<yxListObjectRef> BillPayment::*slot, std::string_view name);
    bool ByCheck() const noexcept { return payment_method_ == qbBillPaymentMethodCheck; }
    static bool CheckBody(const BillPayment& p, Body) { return p.ByCheck(); }
    static bool CardBody(const BillPayment& p, Body) { return !p.ByCheck(); }
    static bool PrintedCheck(const BillPayment& p, Body) { return p.ByCheck() && p.is_to_be_printed_; }
    static bool Numbered(const BillPayment& p, Body) { return !PrintedCheck(p, kAdd); }
    static bool MultiCurrency(const BillPayment&, Body);

    std::shared_ptr<yxListObjectRef> payee_ = yxListObjectRef::Make(ywListEntity);
    std::shared_ptr<yxListObjectRef> ap_account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> bank_account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> card_account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> currency_ = yxListObjectRef::Make(0);
    std::shared_ptr<quadrel::Address> address_ = MakeReadOnlyAddress();  // no request carries it
    std::int32_t payment_method_ = 0;
    quadrel::Amount amount_, amount_in_home_currency_;
    double exchange_rate_ = 0;
    bool is_to_be_printed_ = false;
    AppliedToSet applied_;
    TxnLineSet* sets_[1];
    TxnCustomFields custom_fields_;
};

// The values of a new bill payment: only those given are set.
struct NewBillPayment {
    std::optional<std::string> Payee{};
    std::optional<quadrel::Amount> Amount{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> APAccount{}, BankAccount{}, CreditCardAccount{};
    std::optional<bool> IsToBePrinted{};
    std::optional<std::string> Memo{};
    std::optional<std::int32_t> PaymentMethod{};
    std::optional<std::string> RefNumber{};
};

class BillPayments final : public TxnCollection<BillPayment> {
public:
    // A new payment (master collection only: 0x800403FD) with the values
    // given, in the order of NewBillPayment, each through its setter; a
    // date or payment method of 0 is not set. Both accounts may be given:
    // the add body names the one of the method. New and unkeyed; a refused
    // value raises and nothing is added.
    Pointer Add(const NewBillPayment& values = {});

    // The queries of both kinds, each run for the check payments and then
    // for the card payments (up to twice MaxReturned members); the result
    // is Count. qbXML has no paid status for bill payments: one other than
    // all is refused (0x800403ED) before anything is sent.
    long GetByDateMacro(std::int32_t date_macro, bool include_line_items = true, long max_returned = 0,
                        std::string_view mdb_path = {});
    long GetByDateSpan(OleDate from_date, OleDate to_date, bool use_modified_date = false,
                       bool include_line_items = true, long max_returned = 0,
                       std::int32_t paid_status = qbPaidStatusAll, std::string_view mdb_path = {});
    // No list (0x800403FB) or several names with children (0x80040640) is
    // recorded in Errors and raised before anything is sent; the members
    // stay as they were.
    long GetByEntity(std::span<const std::string> entities, bool with_children, bool include_line_items = true,
                     long max_returned = 0, std::int32_t paid_status = qbPaidStatusAll,
                     std::string_view mdb_path = {});
    long GetByAccount(std::span<const std::string> accounts, bool with_children, bool include_line_items = true,
                      long max_returned = 0, std::int32_t paid_status = qbPaidStatusAll,
                      std::string_view mdb_path = {});
    long GetByRefNumber(std::string_view from_ref_number, std::string_view to_ref_number,
                        bool include_line_items = true, long max_returned = 0,
                        std::int32_t paid_status = qbPaidStatusAll, std::string_view mdb_path = {});
    long GetByRefNumberMatch(std::string_view match, std::int32_t match_type, bool include_line_items = true,
                             long max_returned = 0, std::int32_t paid_status = qbPaidStatusAll,
                             std::string_view mdb_path = {});
    long GetAll(bool include_line_items = true, long max_returned = 0, std::string_view mdb_path = {});
    long GetBySingleEntity(std::string_view entity, bool with_children, bool include_line_items = true,
                           std::string_view mdb_path = {});
    long GetBySingleAccount(std::string_view account, bool with_children, bool include_line_items = true,
                            std::string_view mdb_path = {});

    // GetByTxnID (the template's) gives the member of that id (no request),
    // else the check payment of that id, else the card payment, which joins
    // the members under its TxnID; a refused lookup stays recorded in
    // Errors. With a database path both kinds are asked and mirrored, and
    // the result is none.

    // Deletes the payment of that id in QuickBooks under its kind; a payment
    // found by neither kind raises 0x80040407 and sends nothing, a refusal
    // 0x80040402. With `remove`, the payment leaves the members. Returns 0.
    std::int32_t Delete(std::string_view txn_id, bool remove = true);

protected:
    // By check, then by card.
    std::span<const std::string_view> QueryKinds() const override;
    std::string_view QueryMirrorTable() const override { return QueryKind(); }
    void AfterMemberParsed(TxnObjectBase& member) override;
    std::string DeleteType(std::string_view txn_id) const override;

private:
    // Not for bill payments: no void, no query of several ids by the
    // template's form, no linked transactions or custom fields in queries.
    using TxnCollectionBase::GetByEntityV;
    using TxnCollectionBase::GetMultiple;
    using TxnCollectionBase::IncludeDataExtensions;
    using TxnCollectionBase::IncludeLinkedTxns;
    using TxnCollectionBase::SetIncludeDataExtensions;
    using TxnCollectionBase::SetIncludeLinkedTxns;
    using TxnCollectionBase::Void;

    // The checks of GetByEntity and GetByAccount.
    void CheckNames(std::span<const std::string> names, bool with_children, std::string_view member);
};

}  // namespace quadrel
