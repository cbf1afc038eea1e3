// Bill payments: the payment's field table and looked-up setters, and the
// collection's runs over both kinds, Add and Delete.
#include "library/purchases/BillPayments.h"

#include "library/engine/RecordKinds.h"
#include "library/framework/ErrorTable.h"
#include "library/records/AddressField.h"
#include "library/sales/SalesForm.h"

namespace quadrel {
namespace {

constexpr FieldGuard kFixed = FieldGuard::Flagged();

constexpr ValidatedRef kPayeeRule{ywListEntity, EmptyName::KeepsOld, ErrorId::EntityMissing};
constexpr ValidatedRef kAccountRule{ywListAccounts, EmptyName::KeepsOld, ErrorId::InvalidTxnAccount};

constexpr std::string_view kCheckKind = "BillPaymentCheck";
constexpr std::string_view kCardKind = "BillPaymentCreditCard";

constexpr std::string_view KindOf(std::int32_t method) {
    return method == qbBillPaymentMethodCheck ? kCheckKind : kCardKind;
}

// The card payments' records have the payment's fields too, in a table of
// their own: the declaration names both kinds.
[[maybe_unused]] const bool kCardKindDeclared = [] {
    RecordKind card = detail::DescribeRecordKind<BillPayment>(true);
    card.kind = kCardKind;
    card.mirror_table = kCardKind;
    return detail::DeclareRecordKind(std::move(card));
}();

}  // namespace

// --- the payment --------------------------------------------------------------------------------

std::span<const Field<BillPayment>> BillPayment::Fields() {
    using P = BillPayment;
    // The rows in the add body's order; the record's own rows among them.
    static constexpr Field<P> kRows[] = {
        TxnIdRow<P>(),
        TimeCreatedRow<P>(),
        TimeModifiedRow<P>(),
        EditSequenceRow<P>(),
        {.element = "PayeeEntityRef", .slot = &P::payee_, .bodies = kParse | kAdd, .ref_form = RefForm::ListID},
        {.element = "APAccountRef", .slot = &P::ap_account_, .bodies = kParse | kAdd, .ref_form = RefForm::ListID},
        // No date is no element: qbXML has no "None" date.
        TxnDateRow<P>(WriteWhen::NotEmpty, kFixed),
        {.element = "BankAccountRef", .slot = &P::bank_account_, .bodies = kParse | kAdd,
         .condition = &P::CheckBody, .ref_form = RefForm::ListID},
        {.element = "CreditCardAccountRef", .slot = &P::card_account_, .bodies = kParse | kAdd,
         .condition = &P::CardBody, .ref_form = RefForm::ListID},
        // A check names its print flag or its number; a card payment its number.
        {.element = "IsToBePrinted", .slot = &P::is_to_be_printed_, .bodies = kParse | kAdd,
         .condition = &P::PrintedCheck},
        {.element = "RefNumber", .slot = &P::ref_number_, .bodies = kParse | kAdd, .condition = &P::Numbered,
         .setter = kFixed},
        {.element = "Memo", .slot = &P::memo_, .bodies = kParse | kAdd, .min_version = quadrel::Amount::FromWhole(3),
         .setter = kFixed},
        {.element = "ExchangeRate", .slot = &P::exchange_rate_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .min_version = quadrel::Amount::FromWhole(8), .condition = &P::MultiCurrency, .setter = kFixed},
        {"Amount", &P::amount_, kParse},
        {"CurrencyRef", &P::currency_, kParse},
        {"AmountInHomeCurrency", &P::amount_in_home_currency_, kParse},
        {"Address", &kAddressField<P, &P::address_>, kParse},
        LinesRow<P>(),
    };
    return kRows;
}

std::span<const TxnLineElement> BillPayment::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"AppliedToTxnRet", 0}};
    return kKinds;
}

BillPayment::BillPayment()
    : applied_(kDescriptor.object_type, EventSink()), sets_{&applied_}, custom_fields_(kDescriptor.object_type) {
    // The row's condition decides; an unset number is written empty.
    MarkRefNumberSet();
}

bool BillPayment::MultiCurrency(const BillPayment&, Body) { return CompanyMultiCurrencyOn(); }

void BillPayment::ValidateHeader(yxErrors& errors) {
    if (payment_method_ != qbBillPaymentMethodCheck && payment_method_ != qbBillPaymentMethodCreditCard) {
        errors.Add(ErrorId::InvalidBillPaymentMethod, "PaymentMethod");
    }
}

void BillPayment::SetPaymentMethod(std::int32_t method) {
    if (method != qbBillPaymentMethodCheck && method != qbBillPaymentMethodCreditCard) {
        RaiseObjectError(ErrorId::InvalidBillPaymentMethod);
    }
    payment_method_ = method;
}

std::string_view BillPayment::CommitKind() const { return KindOf(payment_method_); }

void BillPayment::SetPayee(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kPayeeRule, name);
    if (!ref) return;
    MarkDirty(true);
    payee_ = std::move(ref);
}

void BillPayment::SetAccount(std::shared_ptr<yxListObjectRef> BillPayment::*slot, std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kAccountRule, name);
    if (!ref) return;
    MarkDirty(true);
    this->*slot = std::move(ref);
}

void BillPayment::SetAPAccount(std::string_view name) { SetAccount(&BillPayment::ap_account_, name); }
void BillPayment::SetBankAccount(std::string_view name) { SetAccount(&BillPayment::bank_account_, name); }
void BillPayment::SetCreditCardAccount(std::string_view name) { SetAccount(&BillPayment::card_account_, name); }

// --- the collection -------------------------------------------------------------------------------

std::span<const std::string_view> BillPayments::QueryKinds() const {
    static constexpr std::string_view kBoth[] = {kCheckKind, kCardKind};
    return kBoth;
}

void BillPayments::AfterMemberParsed(TxnObjectBase& member) {
    static_cast<BillPayment&>(member).SetPaymentMethod(QueryKind() == kCheckKind ? qbBillPaymentMethodCheck
                                                                                  : qbBillPaymentMethodCreditCard);
}

std::string BillPayments::DeleteType(std::string_view txn_id) const {
    for (const auto& payment : *this) {
        if (payment->TxnId() == txn_id) return std::string(KindOf(payment->PaymentMethod()));
    }
    return std::string(kCardKind);
}

void BillPayments::CheckNames(std::span<const std::string> names, bool with_children, std::string_view member) {
    Errors()->Clear();
    if (names.empty()) {
        Errors()->Add(ErrorId::EmptyGetByArray, std::string(member));
        Raise(ErrorId::EmptyGetByArray, "Quadrel");
    }
    if (with_children && names.size() > 1) {
        Errors()->Add(ErrorId::WithChildrenOneName, "BillPayment");
        Raise(ErrorId::WithChildrenOneName, "Quadrel");
    }
}

long BillPayments::GetByDateMacro(std::int32_t date_macro, bool include_line_items, long max_returned,
                                  std::string_view mdb_path) {
    return TxnCollectionBase::GetByDateMacro(date_macro, include_line_items, max_returned, qbPaidStatusAll,
                                             mdb_path);
}

long BillPayments::GetByDateSpan(OleDate from_date, OleDate to_date, bool use_modified_date,
                                 bool include_line_items, long max_returned, std::int32_t paid_status,
                                 std::string_view mdb_path) {
    return TxnCollectionBase::GetByDateSpan(from_date, to_date, use_modified_date, include_line_items, max_returned,
                                            paid_status, mdb_path);
}

long BillPayments::GetByEntity(std::span<const std::string> entities, bool with_children, bool include_line_items,
                               long max_returned, std::int32_t paid_status, std::string_view mdb_path) {
    CheckNames(entities, with_children, "GetByEntity");
    return TxnCollectionBase::GetByEntity(entities, with_children, include_line_items, max_returned, paid_status,
                                          mdb_path);
}

long BillPayments::GetByAccount(std::span<const std::string> accounts, bool with_children, bool include_line_items,
                                long max_returned, std::int32_t paid_status, std::string_view mdb_path) {
    CheckNames(accounts, with_children, "GetByAccount");
    return TxnCollectionBase::GetByAccount(accounts, with_children, include_line_items, max_returned, paid_status,
                                           mdb_path);
}

long BillPayments::GetByRefNumber(std::string_view from_ref_number, std::string_view to_ref_number,
                                  bool include_line_items, long max_returned, std::int32_t paid_status,
                                  std::string_view mdb_path) {
    return TxnCollectionBase::GetByRefNumber(from_ref_number, to_ref_number, include_line_items, max_returned,
                                             paid_status, mdb_path);
}

long BillPayments::GetByRefNumberMatch(std::string_view match, std::int32_t match_type, bool include_line_items,
                                       long max_returned, std::int32_t paid_status, std::string_view mdb_path) {
    return TxnCollectionBase::GetByRefNumberMatch(match, match_type, include_line_items, max_returned, paid_status,
                                                  mdb_path);
}

long BillPayments::GetAll(bool include_line_items, long max_returned, std::string_view mdb_path) {
    return TxnCollectionBase::GetAll(include_line_items, max_returned, qbPaidStatusAll, mdb_path);
}

long BillPayments::GetBySingleEntity(std::string_view entity, bool with_children, bool include_line_items,
                                     std::string_view mdb_path) {
    return TxnCollectionBase::GetBySingleEntity(entity, with_children, include_line_items, mdb_path);
}

long BillPayments::GetBySingleAccount(std::string_view account, bool with_children, bool include_line_items,
                                      std::string_view mdb_path) {
    return TxnCollectionBase::GetBySingleAccount(account, with_children, include_line_items, qbPaidStatusAll,
                                                 mdb_path);
}

std::int32_t BillPayments::Delete(std::string_view txn_id, bool remove) {
    if (!GetByTxnID(txn_id, false)) Raise(ErrorId::InvalidListOrTxnId, "BillPayment");
    return TxnCollectionBase::Delete(txn_id, remove);
}

BillPayments::Pointer BillPayments::Add(const NewBillPayment& values) {
    Pointer payment = BeginAddTyped();
    if (values.Payee) payment->SetPayee(*values.Payee);
    if (values.Amount) payment->SetAmount(*values.Amount);
    if (values.TxnDate && !values.TxnDate->IsNone()) payment->SetTxnDate(*values.TxnDate);
    if (values.APAccount) payment->SetAPAccount(*values.APAccount);
    if (values.BankAccount) payment->SetBankAccount(*values.BankAccount);
    if (values.CreditCardAccount) payment->SetCreditCardAccount(*values.CreditCardAccount);
    if (values.IsToBePrinted) payment->SetIsToBePrinted(*values.IsToBePrinted);
    if (values.Memo) payment->SetMemo(*values.Memo);
    if (values.PaymentMethod && *values.PaymentMethod != 0) payment->SetPaymentMethod(*values.PaymentMethod);
    if (values.RefNumber) payment->SetRefNumber(*values.RefNumber);
    FinishAdd(payment);
    return payment;
}

}  // namespace quadrel
