// The expense line (setters, parser, request forms) and its line list.
#include "library/records/ExpenseLine.h"

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/LineTaxCodes.h"

namespace quadrel {
namespace {


// Holds one expense line's values, tracks its state and writes it as qbXML, and keeps the ordered
// list of such lines for an owning transaction. Setters pass through MarkDirty, which decides by
// state whether a change is allowed and whether the line must be sent again. FromDom fills a line
// from a response and makes it Clean; WriteExpenseLine later uses the state and the change flags
// to decide what a modify must carry. Amount changes and list changes made by Add and Remove are
// announced through the event sink the owner hands down.
std::string ValueSource() { return "Quadrel:" + std::string(txnExpenseLine::kClassName); }

// Outside the US from qbXML 5.0 on, expense lines carry a sales tax code.
bool LineSalesTaxCodesSent() {
    const SessionState& s = Session();
    return s.Country != "US" && s.SessionVersion > Amount::FromWhole(5);
}

bool RefIsSet(const std::shared_ptr<yxListObjectRef>& ref) {
    return ref && (!ref->FullName().empty() || !ref->ListID().empty());
}

const std::string& NameOf(const std::shared_ptr<yxListObjectRef>& ref) {
    // Callers get a reference, so the empty result has to be an object that outlives the call.
    static const std::string kEmpty;
    return ref ? ref->FullName() : kEmpty;
}

}  // namespace

txnExpenseLine::txnExpenseLine()
    : account_(yxListObjectRef::Make(ywListAccounts)),
      customer_(yxListObjectRef::Make(ywListCustomers)),
      class_(yxListObjectRef::Make(ywListClasses)) {
    const SessionState& s = Session();
    // The two tax references exist only where the session can use them. Elsewhere they stay null,
    // so code that reads them goes through NameOf or RefIsSet, and code that fills them creates
    // them first.
    if (LineSalesTaxCodesSent()) sales_tax_code_ = yxListObjectRef::Make(ywListSalesTaxCodes);
    if (s.IsNonUS) tax_code_ = yxListObjectRef::Make(ywListTaxCodes);
}

// A New line stays New, since it will be sent whole anyway. On a stored line a restricted field
// raises an error and any other field makes the line Dirty. Setters call this before they assign,
// so a refused change leaves the old value.
void txnExpenseLine::MarkDirty(bool restricted) {
    if (state_ == ywObjectStateNew) return;
    if (restricted) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
    state_ = ywObjectStateDirty;
}

std::shared_ptr<yxErrors> txnExpenseLine::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

const std::string& txnExpenseLine::TaxCode() const { return NameOf(tax_code_); }

void txnExpenseLine::SetTaxCode(std::string full_name) {
    RequireNonUS(true);
    MarkDirty(false);
    // Where the session's version treats the tax code as the sales tax code, both references get
    // the same name. The name is copied here and moved only at the end, so this order matters.
    if (LineTaxCodeIsSalesTaxCode(Session().SessionVersion)) {
        sales_tax_code_ = yxListObjectRef::Make(ywListSalesTaxCodes);
        ListRefAccess::SetFullName(*sales_tax_code_, full_name);
    }
    if (!tax_code_) tax_code_ = yxListObjectRef::Make(ywListTaxCodes);
    ListRefAccess::SetFullName(*tax_code_, std::move(full_name));
}

std::int32_t txnExpenseLine::BillableStatus() const {
    RequireQbxmlVersion(2);
    return billable_status_;
}

// A stored status cannot be taken back to "not set": no request element
// says so, and the change would be dropped.
void txnExpenseLine::SetBillableStatus(std::int32_t status) {
    RequireQbxmlVersion(2);
    // Example: on a stored line, going from status 1 to 0 is refused, while 0 to 0 passes. A New
    // line may go back to 0 freely, because 0 is simply left out of its request.
    if (status == 0 && billable_status_ != 0 && state_ != ywObjectStateNew) {
        Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
    }
    MarkDirty(false);
    billable_status_ = status;
}

const std::string& txnExpenseLine::Account() const { return account_->FullName(); }
const std::string& txnExpenseLine::Customer() const { return customer_->FullName(); }
const std::string& txnExpenseLine::Class() const { return class_->FullName(); }
const std::string& txnExpenseLine::SalesTaxCode() const { return NameOf(sales_tax_code_); }

void txnExpenseLine::SetAccount(std::string full_name) {
    MarkDirty(true);
    // The name is resolved on a fresh reference, which replaces the line's own only after the
    // checks pass. A refused account therefore leaves the previous one in place.
    auto ref = yxListObjectRef::Make(ywListAccounts);
    ListRefAccess::SetFullName(*ref, full_name);
    if (!full_name.empty()) {
        const std::shared_ptr<yxListObject> account = ref->Object();
        if (!account) Raise(ErrorId::BadAccount, ValueSource());
        // Only accounts that expose their type can be recognised as non-posting; an object without
        // that interface is accepted.
        const auto kind = std::dynamic_pointer_cast<yxAccountKind>(account);
        if (kind && kind->AccountType() == ywAccountTypeNonPosting) {
            Raise(ErrorId::NonPostingAccount, ValueSource());
        }
    }
    account_ = std::move(ref);
}

void txnExpenseLine::SetCustomer(std::string full_name) {
    MarkDirty(true);
    // An empty name clears the reference without a lookup, since there is no customer to find.
    if (full_name.empty()) {
        ListRefAccess::SetFullName(*customer_, {});
        return;
    }
    auto ref = yxListObjectRef::Make(ywListCustomers);
    ListRefAccess::SetFullName(*ref, full_name);
    if (!ref->Object()) Raise(ErrorId::CustomerMissing, ValueSource());
    customer_ = std::move(ref);
}

void txnExpenseLine::SetClass(std::string full_name) {
    MarkDirty(false);
    // Remembers that the class was set, so that a modify can send an empty reference when it was
    // cleared.
    class_changed_ = true;
    ListRefAccess::SetFullName(*class_, std::move(full_name));
}

void txnExpenseLine::SetAmount(Amount amount) {
    // Without this check, setting the same amount again would mark a stored line Dirty and make
    // the owner recompute for nothing.
    if (amount == amount_) return;
    MarkDirty(false);
    amount_ = amount;
    amount_changed_ = true;
    // Raised last, so that an owner reading the line or the list total in response sees the new
    // amount.
    RaiseTxnEvent(sink_, ywEventAmountChange);
}

// Goes through SetAmount, so that a stored line is sent again and the owner
// recomputes its total.
void txnExpenseLine::SetAmountAsString(std::string_view text) {
    Amount value;
    if (!ParseLineAmountText(text, value)) Raise(ErrorId::InvalidCharacter, ValueSource());
    SetAmount(value);
}

std::string txnExpenseLine::AmountAsString() const {
    // Zero reads as empty text, which SetAmountAsString turns back into zero.
    return amount_.IsZero() ? std::string() : FormatQbDisplayAmount(amount_);
}

void txnExpenseLine::SetMemo(std::string memo) {
    MarkDirty(true);
    memo_ = std::move(memo);
}

// Only where the line's code is sent: outside the US from qbXML 5.0 on.
// Elsewhere a code set here could never reach QuickBooks.
void txnExpenseLine::SetSalesTaxCode(std::string full_name) {
    // Checked first because the rule below is looked up by owner type, and a line that has not
    // been handed one still has 0.
    if (owner_type_ == 0) RaiseLibraryError(kClassName, "Unknown owner transaction type");
    const bool allowed =
        LineSalesTaxCodesSent() && LineOwnerOf(owner_type_).sales_tax_code != LineTaxCodeRule::Never;
    if (!allowed) Raise(ErrorId::PropertyNotForTxnType, ValueSource());
    MarkDirty(true);
    auto ref = yxListObjectRef::Make(ywListSalesTaxCodes);
    ListRefAccess::SetFullName(*ref, full_name);
    // The code is looked up before it is stored, so an unknown name leaves the line's current code
    // unchanged; an empty name clears it.
    if (!full_name.empty() && !ref->Object()) Raise(ErrorId::SalesTaxCodeMissing, ValueSource());
    sales_tax_code_ = std::move(ref);
    if (LineTaxCodeIsSalesTaxCode(Session().SessionVersion)) {
        if (!tax_code_) tax_code_ = yxListObjectRef::Make(ywListTaxCodes);
        ListRefAccess::SetFullName(*tax_code_, std::move(full_name));
    }
}

// Assigns the fields directly instead of through the setters, so reading a response raises no
// event, runs no lookups and is not refused for restricted fields. An element that is absent
// leaves its field as it was, which is why the list parses into a new line.
void txnExpenseLine::FromDom(platform::XmlNode node) {
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "TxnLineID") {
            txn_line_id_ = child.Text();
        } else if (name == "Amount") {
            amount_ = ParseQbAmount(child.Text());
        } else if (name == "Memo") {
            memo_ = child.Text();
        } else if (name == "AccountRef") {
            ListRefAccess::FromRefNode(*account_, child);
        } else if (name == "CustomerRef") {
            ListRefAccess::FromRefNode(*customer_, child);
        } else if (name == "ClassRef") {
            ListRefAccess::FromRefNode(*class_, child);
        } else if (name == "SalesTaxCodeRef") {
            // A response may carry a code the constructor made no reference for, so it is created
            // on demand.
            if (!sales_tax_code_) sales_tax_code_ = yxListObjectRef::Make(ywListSalesTaxCodes);
            ListRefAccess::FromRefNode(*sales_tax_code_, child);
            // The line's tax code too where the two are one.
            if (LineTaxCodeIsSalesTaxCode(Session().SessionVersion)) {
                if (!tax_code_) tax_code_ = yxListObjectRef::Make(ywListTaxCodes);
                ListRefAccess::FromRefNode(*tax_code_, child);
            }
        } else if (name == "TaxCodeRef") {
            if (!tax_code_) tax_code_ = yxListObjectRef::Make(ywListTaxCodes);
            ListRefAccess::FromRefNode(*tax_code_, child);
        } else if (name == "BillableStatus") {
            billable_status_ = EnumStringToCode(child.Text(), yweBillableStatus);
        } else {
            IgnoreUnknownElement(kClassName, name);
        }
    }
    // The values now match the stored record, so earlier changes must not influence the next
    // modify.
    amount_changed_ = class_changed_ = false;
    state_ = ywObjectStateClean;
}

// The mode flags select more than the tag: the line id, a zero amount and an empty class belong to
// a modify only, and as_ret wins when both flags are set.
void txnExpenseLine::WriteExpenseLine(xmlBldr& b, bool as_ret, bool as_mod) {
    const std::string_view tag = as_ret ? "ExpenseLineRet" : (as_mod ? "ExpenseLineMod" : "ExpenseLineAdd");
    b.OpenAggregateOnly(tag);
    if (as_mod && !as_ret) {
        // In a qbXML modify the id -1 asks for a new line. It is stored in the line, so the line
        // keeps it after writing, which is why this method is not const.
        if (txn_line_id_.empty()) txn_line_id_ = "-1";
        b.CreateElement("TxnLineID", txn_line_id_);
    }
    WriteListRef(*account_, b, "AccountRef", false, {});
    // A stored line whose amount was changed to 0 sends the 0: left out,
    // QuickBooks would keep the old amount.
    const bool amount_cleared = as_mod && !as_ret && state_ != ywObjectStateNew && amount_changed_;
    if (!amount_.IsZero() || amount_cleared) b.CreateElement("Amount", FormatQbAmount(amount_));
    b.CreateElement("Memo", memo_);
    WriteListRef(*customer_, b, "CustomerRef", false, {});
    // A class cleared on a stored line is sent as an empty reference.
    const bool class_cleared = as_mod && !as_ret && state_ != ywObjectStateNew && class_changed_;
    WriteListRef(*class_, b, "ClassRef", class_cleared, {});
    // In a request the code goes out as one element when the two are the same, so TaxCodeRef is
    // then suppressed. A record keeps both references, and FromDom can restore each from its own
    // element.
    const bool code_is_sales = !as_ret && LineTaxCodeIsSalesTaxCode(b.GateVersion());
    if ((LineSalesTaxCodesSent() || code_is_sales) && RefIsSet(sales_tax_code_)) {
        WriteListRef(*sales_tax_code_, b, "SalesTaxCodeRef", false, {});
    }
    if (billable_status_ != 0) b.CreateElement("BillableStatus", EnumCodeToXmlTag(billable_status_, yweBillableStatus));
    if (Session().IsNonUS && !code_is_sales && RefIsSet(tax_code_)) {
        WriteListRef(*tax_code_, b, "TaxCodeRef", false, {});
    }
    b.EndAggregate(tag);
}

bool txnExpenseLine::ValidateLine() {
    Errors()->Clear();
    return true;
}

// --- txnExpenseLines ------------------------------------------------------------------

ywEnumObjectState txnExpenseLines::ObjectState() const noexcept {
    if (state_ != ywObjectStateClean) return state_;
    for (const Entry& line : lines_) {
        if (line->ObjectState() != ywObjectStateClean) return ywObjectStateDirty;
    }
    return ywObjectStateClean;
}

std::shared_ptr<yxErrors> txnExpenseLines::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void txnExpenseLines::RequireChangeable() const {
    // A New list may change at any version, because it is written as part of an add.
    if (state_ == ywObjectStateNew) return;
    if (Session().SessionVersion <= Amount::FromWhole(2)) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
}

void txnExpenseLines::MarkDirty() {
    RequireChangeable();
    if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
}

txnExpenseLines::Entry txnExpenseLines::Add(std::string account, Amount amount, std::string memo,
                                            std::string class_name, std::string customer, std::int16_t before) {
    // A line a setter refuses is never added, and leaves the list as it was.
    RequireChangeable();
    auto line = std::make_shared<txnExpenseLine>();
    line->SetOwnerType(owner_type_);
    // The setters that can refuse a value run before the insertion, while the line is New and its
    // restricted fields are still open.
    line->SetAccount(std::move(account));
    line->SetAmount(amount);
    line->SetClass(std::move(class_name));
    line->SetCustomer(std::move(customer));
    line->SetMemo(std::move(memo));
    // Handed over only now, so the SetAmount above does not reach the owner. The owner hears once,
    // after the insertion, when Total already includes the line.
    line->SetEventSink(sink_);
    lines_.Insert(line, before);
    MarkDirty();
    RaiseTxnEvent(sink_, ywEventAmountChange);
    return line;
}

void txnExpenseLines::Remove(long position) {
    // Runs before the removal, so a stored list that refuses changes keeps its lines.
    MarkDirty();
    lines_.Remove(position);
    RaiseTxnEvent(sink_, ywEventAmountChange);
}

void txnExpenseLines::Clear() {
    MarkDirty();
    lines_.Clear();
}

Amount txnExpenseLines::Total() const noexcept {
    // Computed from the lines on each call, so an amount edited on a line needs no update here.
    Amount total;
    for (const Entry& line : lines_) total += line->GetAmount();
    return total;
}

// A parsed line tells the owner of its changes as a new one does, so that
// the owner's totals follow an edited stored line.
void txnExpenseLines::AddParsedLine(platform::XmlNode node) {
    auto line = std::make_shared<txnExpenseLine>();
    line->SetOwnerType(owner_type_);
    line->SetEventSink(sink_);
    line->FromDom(node);
    // Reading a stored line makes the list itself stored: later changes are subject to the version
    // check and turn it Dirty. Inserting before 0 appends, which keeps the lines in response
    // order.
    state_ = ywObjectStateClean;
    lines_.Insert(std::move(line), 0);
}

void txnExpenseLines::WriteLines(xmlBldr& builder, bool as_ret, bool as_mod) const {
    // The list is const here, but its lines are shared objects, and a modify may still give one
    // without an id the id -1.
    for (const Entry& line : lines_) line->WriteExpenseLine(builder, as_ret, as_mod);
}

}  // namespace quadrel
