// Applications of payments and their credits: parsing, request forms,
// guarded changes and totals.
#include "library/records/AppliedTo.h"

#include <utility>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {


// The account types a discount may be booked to; SetDiscountAccount refuses others with
// InvalidDiscountAccount.
bool IsDiscountAccountType(std::int32_t type) {
    return type == ywAccountTypeOtherIncome || type == ywAccountTypeIncome || type == ywAccountTypeExpense ||
           type == ywAccountTypeOtherExpense;
}

// Error source for a refused account value. Refused changes to a stored line carry the bare class
// name instead.
std::string ValueSource() { return "Quadrel:" + std::string(txnAppliedTo::kClassName); }

[[noreturn]] void OutOfRange(std::string_view source) {
    throw Error(platform_errors::kSubscriptOutOfRange, std::string(source), "Subscript out of range");
}

}  // namespace

// --- credits -------------------------------------------------------------------------

std::shared_ptr<yxErrors> txnDetailLine::Errors() {
    // Made on first use and kept. Checks clear this list rather than replace it, so a caller
    // holding the pointer sees the findings of the latest check.
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void txnDetailLine::WriteCredit(xmlBldr& b) const {
    b.OpenAggregateOnly("SetCredit");
    b.CreateElement("CreditTxnID", credit_txn_id_);
    b.CreateElement("AppliedAmount", FormatQbAmount(amount_));
    b.EndAggregate("SetCredit");
}

bool txnDetailLine::CheckCredit() {
    Errors()->Clear();
    return true;
}

std::shared_ptr<yxErrors> txnDetailLines::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

// The id serves both as the credit's own field and as its key in the collection. Findings from an
// earlier check are cleared first.
txnDetailLines::Entry txnDetailLines::AddCredit(std::string credit_txn_id, Amount applied_amount) {
    Errors()->Clear();
    auto credit = std::make_shared<txnDetailLine>();
    credit->SetAsCredit(true);
    credit->SetCreditTxnID(credit_txn_id);
    credit->SetAmount(applied_amount);
    credits_.Add(credit, credit_txn_id);
    return credit;
}

void txnDetailLines::WriteCredits(xmlBldr& builder) const {
    for (const Entry& credit : credits_) credit->WriteCredit(builder);
}

Amount txnDetailLines::Total() const noexcept {
    Amount total;
    for (const Entry& credit : credits_) total += credit->GetAmount();
    return total;
}

// --- one application -------------------------------------------------------------------

std::shared_ptr<yxErrors> txnAppliedTo::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

// Const, yet it makes the reference on first use, so reading the discount account of a line
// without one still works and gives a reference with no name set.
yxListObjectRef& txnAppliedTo::DiscountRef() const {
    if (!discount_account_) discount_account_ = yxListObjectRef::Make(ywListAccounts);
    return *discount_account_;
}

const std::string& txnAppliedTo::DiscountAccount() const { return DiscountRef().FullName(); }

// Asking for the credits creates the collection. The writer and ValidateCredits test the pointer
// instead, so a line nobody asked has none and writes no SetCredit.
std::shared_ptr<txnDetailLines> txnAppliedTo::Credits() {
    if (!credits_) credits_ = std::make_shared<txnDetailLines>();
    return credits_;
}

// Only a line not yet stored may change; FromDom sets the state to Clean, after which the guarded
// setters raise.
void txnAppliedTo::RequireNew() const {
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
}

void txnAppliedTo::SetAmount(Amount amount) {
    // Setting the amount the line already has returns before the state check, so it raises nothing
    // even on a stored line.
    if (amount == amount_) return;
    RequireNew();
    // The new amount is stored before the event because the payment judges the total with it
    // included. With 40 on the line and 70 refused, the catch block puts 40 back and passes the
    // error on.
    const Amount before = std::exchange(amount_, amount);
    try {
        RaiseTxnEvent(sink_, ywEventAmountChange);
    } catch (...) {
        // The payment refused the new total (more than its amount): the
        // line keeps what it had.
        amount_ = before;
        throw;
    }
}

// The name is tried on a separate reference first, so a refused account leaves the line's own
// reference untouched.
void txnAppliedTo::SetDiscountAccount(std::string full_name) {
    auto probe = yxListObjectRef::Make(ywListAccounts);
    ListRefAccess::SetFullName(*probe, full_name);
    const auto account = probe->Object();
    if (!account) {
        // An empty name that finds no account is accepted and changes nothing, which lets Add be
        // called without a discount account.
        if (full_name.empty()) return;
        Raise(ErrorId::InvalidTxnAccount, ValueSource());
    }
    const auto kind = std::dynamic_pointer_cast<yxAccountKind>(account);
    if (!kind || !IsDiscountAccountType(kind->AccountType())) Raise(ErrorId::InvalidDiscountAccount, ValueSource());
    // The state is checked after the account, so on a stored line an unknown name raises
    // InvalidTxnAccount, not FieldNotModifiable.
    RequireNew();
    ListRefAccess::SetFullName(DiscountRef(), std::move(full_name));
}

// Writes the members directly instead of through the setters, so reading neither raises an amount
// event nor meets the state check. An element the node lacks leaves its member as it was.
void txnAppliedTo::FromDom(platform::XmlNode node) {
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "TxnID") {
            txn_id_ = child.Text();
        } else if (name == "TxnType") {
            txn_type_ = EnumStringToCode(child.Text(), yweObjectType);
        } else if (name == "TxnDate") {
            txn_date_ = ParseQbDateTime(child.Text());
        } else if (name == "RefNumber") {
            ref_number_ = child.Text();
        } else if (name == "BalanceRemaining") {
            balance_remaining_ = ParseQbAmount(child.Text());
        } else if (name == "DiscountAmount") {
            discount_amount_ = ParseQbAmount(child.Text());
        } else if (name == "DiscountAccountRef") {
            ListRefAccess::FromRefNode(DiscountRef(), child);
        } else if (name == "Amount") {
            amount_ = ParseQbAmount(child.Text());
        } else {
            IgnoreUnknownElement(kClassName, name);
        }
    }
    // Set last, once the elements are in; from here on the guarded setters refuse.
    state_ = ywObjectStateClean;
}

// Writes one of two forms: the request (as_ret false) or the record, whose element names are the
// ones FromDom reads. The amount is PaymentAmount in the request but Amount in the record, and
// only the request carries the credits.
void txnAppliedTo::WriteAppliedTo(xmlBldr& b, bool as_ret) {
    if (!as_ret) {
        b.OpenAggregateOnly("AppliedToTxnAdd");
        b.CreateElement("TxnID", txn_id_);
        b.CreateElement("PaymentAmount", FormatQbAmount(amount_));
        // qbXML fixes the order of elements, so the credits have to stand between the payment
        // amount and the discount.
        if (credits_) credits_->WriteCredits(b);
        // Without a discount amount the account is left out as well, even if one was set.
        if (!discount_amount_.IsZero()) {
            b.CreateElement("DiscountAmount", FormatQbAmount(discount_amount_));
            WriteListRef(DiscountRef(), b, "DiscountAccountRef", false, {});
        }
        b.EndAggregate("AppliedToTxnAdd");
        return;
    }
    const std::string type = EnumCodeToDescription(txn_type_, yweObjectType);
    b.OpenAggregateOnly("AppliedToTxnRet");
    b.CreateElement("TxnID", txn_id_);
    b.CreateElement("TxnType", type);
    b.CreateElement("TxnDate", FormatQbDate(txn_date_));
    b.CreateElement("RefNumber", ref_number_);
    b.CreateElement("BalanceRemaining", FormatQbAmount(balance_remaining_));
    b.CreateElement("Amount", FormatQbAmount(amount_));
    b.CreateElement("DiscountAmount", FormatQbAmount(discount_amount_));
    WriteListRef(DiscountRef(), b, "DiscountAccountRef", false, {});
    b.EndAggregate("AppliedToTxnRet");
}

bool txnAppliedTo::ValidateCredits() {
    yxErrors& errors = *Errors();
    errors.Clear();
    // A line read from QuickBooks passes without its credits being looked at; the findings were
    // already cleared above.
    if (state_ == ywObjectStateClean) return true;
    if (credits_) {
        std::string previous;
        long number = 0;
        for (const auto& credit : *credits_) {
            ++number;
            // Compares a credit with the one just before it: ids A, A, B give one finding with the
            // text "2". Since previous starts empty, an empty id in first place is reported as
            // "1".
            if (credit->CreditTxnID() == previous) errors.Add(ErrorId::AppliedToDetail, std::to_string(number));
            if (!credit->CheckCredit()) errors.Add(ErrorId::ValidateFailed, std::to_string(number));
            previous = credit->CreditTxnID();
        }
    }
    return errors.Count() == 0;
}

// --- the list ------------------------------------------------------------------------------

std::shared_ptr<yxErrors> txnAppliedTos::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

// The list has its own state, which turns Clean with the first parsed line; Add and Remove are
// refused from then on.
void txnAppliedTos::RequireNew() const {
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
}

// The line is filled before it joins the list, so an account refused by SetDiscountAccount throws
// while the list is still unchanged.
txnAppliedTos::Entry txnAppliedTos::Add(std::string txn_id, Amount payment_amount, Amount discount_amount,
                                       std::string discount_account) {
    RequireNew();
    Errors()->Clear();
    auto line = std::make_shared<txnAppliedTo>();
    line->SetOwnerType(owner_type_);
    line->SetTxnId(std::move(txn_id));
    line->SetAmount(payment_amount);
    line->SetDiscountAmount(discount_amount);
    line->SetDiscountAccount(std::move(discount_account));
    lines_.push_back(line);
    // Attached only now, so that SetAmount above could not report an amount for a line the list
    // doesn't hold yet. The payment hears once, about the finished line.
    line->SetEventSink(sink_);
    try {
        // Raised after the line is in the list, so Total already counts it when the payment checks
        // its amount.
        RaiseTxnEvent(sink_, ywEventAmountChange);
    } catch (...) {
        // The payment refused the new total (more than its amount): a
        // refused application adds nothing.
        lines_.pop_back();
        throw;
    }
    return line;
}

// Positions start at 1: Item(1) is lines_[0]. The result refers into the vector, so copy the
// pointer if it has to outlive a later Add or Remove.
const txnAppliedTos::Entry& txnAppliedTos::Item(long position) const {
    if (!ItemExists(position)) OutOfRange(kClassName);
    return lines_[static_cast<std::size_t>(position - 1)];
}

void txnAppliedTos::Remove(long position) {
    RequireNew();
    if (!ItemExists(position)) OutOfRange(kClassName);
    lines_.erase(lines_.begin() + (position - 1));
    // Raised after the erase, so the totals the payment reads no longer include the line.
    RaiseTxnEvent(sink_, ywEventAmountChange);
}

// Discounts, credits and payments are summed apart: a line paying 80 with a discount of 5 and
// credits of 15 adds 5 here, 15 to TotalCredits and 80 to Total. An empty list gives zero.
Amount txnAppliedTos::TotalDiscounts() const noexcept {
    Amount total;
    for (const Entry& line : lines_) total += line->DiscountAmount();
    return total;
}

Amount txnAppliedTos::TotalCredits() const noexcept {
    Amount total;
    for (const Entry& line : lines_) total += line->CreditsTotal();
    return total;
}

Amount txnAppliedTos::Total() const noexcept {
    Amount total;
    for (const Entry& line : lines_) total += line->GetAmount();
    return total;
}

void txnAppliedTos::AddParsedLine(platform::XmlNode node) {
    auto line = std::make_shared<txnAppliedTo>();
    line->SetOwnerType(owner_type_);
    line->SetEventSink(sink_);
    // If parsing throws, the line is dropped and the list keeps its state and lines, because both
    // change only afterwards.
    line->FromDom(node);
    state_ = ywObjectStateClean;
    lines_.push_back(std::move(line));
}

// Lines go out in the order they were added or parsed; an empty list writes nothing.
void txnAppliedTos::WriteLines(xmlBldr& builder, bool as_ret) const {
    for (const Entry& line : lines_) line->WriteAppliedTo(builder, as_ret);
}

}  // namespace quadrel
