// Received payments: the payment's field table, its looked-up setters,
// checks and unused amounts, and the collection's Add and returned
// elements.
#include "library/sales/ReceivePayments.h"

#include <unordered_set>

#include "library/engine/ListRefAccess.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/LineAccess.h"
#include "library/sales/CreditMemos.h"
#include "library/sales/SalesForm.h"

namespace quadrel {
namespace {

constexpr FieldGuard kGuarded = FieldGuard::Flagged();

// With KeepsOld an empty name resolves to a null reference, which the setters below take as no
// change.
constexpr ValidatedRef kCustomerRule{ywListCustomers, EmptyName::KeepsOld, ErrorId::InvalidCustomer};
// Shared by the receivables account and the deposit account, so it asks for no account type. The
// type of the receivables account is checked only in ValidateHeader.
constexpr ValidatedRef kAccountRule{ywListAccounts, EmptyName::KeepsOld, ErrorId::InvalidTxnAccount};
constexpr ValidatedRef kPaymentMethodRule{ywListPaymentMethods, EmptyName::KeepsOld, ErrorId::InvalidPaymentMethod};

// The application block of the add body: QuickBooks' own application, or
// the payment's applications (the lines place after this row), or, when
// there are none, QuickBooks told not to apply it.
constexpr FieldCodec<ReceivePayment> kAutoApplyField{
    [](ReceivePayment&, platform::XmlNode) {},
    [](const ReceivePayment& payment, xmlBldr& builder, std::string_view element, Body body) {
        if (body != kAdd) return;
        // IsAutoApply is tested first, so with it on the element is "true" even when applications
        // exist; ValidateHeader reports that combination. With it off and applications present
        // nothing is written here.
        if (payment.IsAutoApply()) {
            builder.CreateElement(element, "true");
        } else if (payment.AppliedToTxns()->Count() == 0) {
            builder.CreateElement(element, "false");
        }
    },
};

// The elements a query narrowed to the payment's own asks for.
constexpr std::string_view kOwnElements[] = {
    "TxnID",     "TimeCreated",      "TimeModified", "EditSequence", "CustomerRef",         "ARAccountRef",
    "TxnDate",   "RefNumber",        "TotalAmount",  "PaymentMethodRef", "Memo",            "DepositToAccountRef",
    "UnusedPayment", "UnusedCredits", "AppliedToTxnRet",
};

}  // namespace

std::span<const Field<ReceivePayment>> ReceivePayment::Fields() {
    using P = ReceivePayment;
    // qbXML is strict about the order of elements, so a new row goes where the schema has it. Rows
    // without kAdd, such as the unused amounts and the home currency total, are never part of an
    // add. The exchange rate goes out only when it is not empty, from qbXML 8.0, and with the
    // company's multicurrency preference on.
    static constexpr Field<P> kRows[] = {
        TxnIdRow<P>(),
        TimeCreatedRow<P>(),
        TimeModifiedRow<P>(),
        EditSequenceRow<P>(),
        {"CustomerRef", &P::customer_, kRecord | kAdd},
        {"ARAccountRef", &P::ar_account_, kRecord | kAdd},
        TxnDateRow<P>(WriteWhen::NotEmpty, kGuarded),
        RefNumberRow<P>(kGuarded),
        {"TotalAmount", &P::total_, kRecord | kAdd},
        // One rate on every edition: qbXML has no second one for payments.
        {.element = "ExchangeRate", .slot = &P::exchange_rate_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .min_version = Amount::FromWhole(8), .condition = &P::MultiCurrency, .setter = kGuarded},
        {"CurrencyRef", &P::currency_, kParse},
        {"TotalAmountInHomeCurrency", &P::total_in_home_currency_, kParse},
        {"PaymentMethodRef", &P::payment_method_, kRecord | kAdd},
        MemoRow<P>(kGuarded),
        {"DepositToAccountRef", &P::deposit_to_account_, kRecord | kAdd},
        {"UnusedPayment", &P::unused_payment_, kRecord},
        {"UnusedCredits", &P::unused_credits_, kRecord},
        {"IsAutoApply", &kAutoApplyField, kAdd},
        LinesRow<P>(),
    };
    return kRows;
}

std::span<const TxnLineElement> ReceivePayment::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"AppliedToTxnRet", 0}};
    return kKinds;
}

// applied_ is given the address of is_auto_apply_, which is declared before it and so is
// initialised by then. sets_ points at the member applied_, so a payment has to stay at one
// address for as long as it is used.
ReceivePayment::ReceivePayment()
    : applied_(kDescriptor.object_type, EventSink(), &is_auto_apply_),
      sets_{&applied_},
      custom_fields_(kDescriptor.object_type) {
    // Every add names its reference number, also an empty one.
    MarkRefNumberSet();
}

bool ReceivePayment::MultiCurrency(const ReceivePayment&, Body) { return CompanyMultiCurrencyOn(); }

// --- the looked-up setters ----------------------------------------------------------------

void ReceivePayment::SetCustomer(std::string_view name) {
    // The order is lookup, guard, store. An unknown name raises before the payment is marked, and
    // the guard of a stored payment raises before the member is replaced, so a refused call keeps
    // the old reference. The three setters below work the same way.
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kCustomerRule, name);
    if (!ref) return;
    MarkDirty(true);
    customer_ = std::move(ref);
}

void ReceivePayment::SetARAccount(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kAccountRule, name);
    if (!ref) return;
    MarkDirty(true);
    ar_account_ = std::move(ref);
}

void ReceivePayment::SetDepositToAccount(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kAccountRule, name);
    if (!ref) return;
    MarkDirty(true);
    deposit_to_account_ = std::move(ref);
}

void ReceivePayment::SetPaymentMethod(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kPaymentMethodRule, name);
    if (!ref) return;
    MarkDirty(true);
    payment_method_ = std::move(ref);
}

// --- checks and unused amounts ----------------------------------------------------------------

void ReceivePayment::ValidateHeader(yxErrors& errors) {
    if (customer_->FullName().empty()) errors.Add(ErrorId::CustomerRequired, "Customer");
    // An account without a name passes. A named one is looked up: no object gives BadAccount, an
    // account of another type NotARAccount. Findings are collected in errors, not raised, so one
    // pass can report several.
    if (!ar_account_->FullName().empty()) {
        const std::shared_ptr<yxListObject> account = ar_account_->Object();
        const auto kind = std::dynamic_pointer_cast<yxAccountKind>(account);
        if (!account) {
            errors.AddNotFound(ErrorId::BadAccount, "ARAccount", ar_account_->FullName());
        } else if (kind && kind->AccountType() != ywAccountTypeAccountsReceivable) {
            errors.Add(ErrorId::NotARAccount, "ARAccount");
        }
    }
    const txnAppliedTos& applications = *applied_.Lines();
    // With QuickBooks applying the payment, any application at all is the error, so the checks of
    // the single applications are skipped.
    if (is_auto_apply_) {
        if (applications.Count() != 0) errors.Add(ErrorId::AutoApplyWithAppliedTos, "IsAutoApply");
        return;
    }
    const std::string* previous = nullptr;
    long number = 0;
    for (const auto& application : applications) {
        ++number;
        const std::string& id = application->TxnId();
        // Only neighbours are compared, and an empty id never counts as a repeat. Applications to
        // A, A, B report position 2, counted from 1, while A, B, A report nothing.
        if (previous && !previous->empty() && *previous == id) {
            errors.Add(ErrorId::DuplicateAppliedTo, std::to_string(number));
        }
        if (!LineAccess::ValidateCredits(*application)) errors.Add(ErrorId::ValidateFailed, std::to_string(number));
        previous = &id;
    }
}

void ReceivePayment::RecalculateTotals() {
    const txnAppliedTos& applications = *applied_.Lines();
    const Amount applied = applications.Total();
    // Raised before either unused amount is written, so both keep their previous values. With a
    // total of 100, applications of 60 leave 40 unused, 100 leave 0, and 120 are refused.
    if (applied > total_) RaiseObjectError(ErrorId::AppliedTooMuch);
    unused_payment_ = total_ - applied;
    unused_credits_ = UnusedCreditsOf(applications, applications.TotalCredits());
}

Amount ReceivePayment::UnusedCreditsOf(const txnAppliedTos& applications, Amount applied) {
    Amount held;
    std::unordered_set<std::string> counted;
    std::unique_ptr<CreditMemos> memos;  // a reader of its own, not the company's master
    for (const auto& application : applications) {
        for (const auto& credit : *application->Credits()) {
            // A memo can pay several applications, but its total counts once. A memo of 50 that
            // gives 20 to one application and 10 to another adds 50 to held, and 50 less 30 leaves
            // 20 unused.
            if (!counted.insert(credit->CreditTxnID()).second) continue;
            // Made at the first credit, so a payment without credits creates no reader. Clear
            // empties it before each fetch, and a memo that is not returned adds nothing.
            if (!memos) memos = std::make_unique<CreditMemos>();
            memos->Clear();
            if (const auto memo = memos->GetByTxnID(credit->CreditTxnID(), true)) held += memo->Total();
        }
    }
    return held - applied;
}

bool ReceivePayment::SaveDataExtensions(std::string_view txn_id) {
    return custom_fields_.CommitApplicationFields(txn_id) != 0;
}

// --- the collection ---------------------------------------------------------------------------

ReceivePayments::Pointer ReceivePayments::Add(const NewReceivePayment& values) {
    Pointer payment = BeginAddTyped();
    const std::shared_ptr<yxCompanyServices> company = Session().CompanyRoot;
    if (!company) RaiseObjectNotSet("ReceivePayment", "the company root (QBConnect has not been called)");
    // The company found its receivables account itself: no second lookup.
    ListRefAccess::SetFullName(*payment->ar_account_, company->DefaultARAccount());
    if (values.Customer && !values.Customer->empty()) payment->SetCustomer(*values.Customer);
    if (values.DepositToAccount) payment->SetDepositToAccount(*values.DepositToAccount);
    if (values.PaymentMethod) payment->SetPaymentMethod(*values.PaymentMethod);
    if (values.RefNumber) payment->SetRefNumber(*values.RefNumber);
    // A date of None counts as not given, so the new payment keeps the date it started with.
    if (values.TxnDate && !values.TxnDate->IsNone()) payment->SetTxnDate(*values.TxnDate);
    if (values.Memo) payment->SetMemo(*values.Memo);
    if (values.Total) payment->SetTotal(*values.Total);
    if (values.IsAutoApply) payment->SetIsAutoApply(*values.IsAutoApply);
    // The payment joins the collection only here, after every setter that can raise. Moving this
    // up would leave a half-filled payment behind a refused value.
    FinishAdd(payment);
    return payment;
}

ReturnedElements ReceivePayments::NarrowedElements(const xmlBldr& builder) const {
    // An empty result leaves the query as it is. The bound is exclusive: 3.0 still gets the full
    // answer, 4.0 the narrowed one. AppliedToTxnRet has to stay in the list, or the applications
    // would not come back. ExchangeRate, CurrencyRef and TotalAmountInHomeCurrency are parsed but
    // not listed, so a narrowed query does not ask for them.
    if (!exclude_cc_ret_fields_ || builder.GateVersion() <= Amount::FromWhole(3)) return {};
    return kOwnElements;
}

}  // namespace quadrel
