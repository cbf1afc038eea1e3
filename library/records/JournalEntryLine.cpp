// The journal line: parser, the three request forms, the value lets and
// the line checks.
#include "library/records/JournalEntryLine.h"

#include <algorithm>
#include <charconv>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {


// Holds one journal line's values, reads them from a parsed element, writes them back as a debit,
// credit or modify element and checks them before a commit. The state steers this: a line starts
// New, a parse makes it Clean, and most value setters turn a Clean line Dirty through Change.
// Account and entity are fixed once the line is no longer New. Setters for those two and for the
// amount text raise at once on a bad value, while ValidateLine gathers its findings in the line's
// error list.
std::string ValueSource() { return "Quadrel:" + std::string(JournalEntryLine::kClassName); }

}  // namespace

JournalEntryLine::JournalEntryLine()
    : account_(yxListObjectRef::Make(ywListAccounts)),
      class_(yxListObjectRef::Make(ywListClasses)),
      entity_(yxListObjectRef::Make(ywListEntity)),
      errors_(std::make_shared<yxErrors>()) {}

// Raises with the bare class name as source, whereas a refused value carries the "Quadrel:" prefix
// from ValueSource. Callers can tell the two apart by it.
void JournalEntryLine::RequireNew() const {
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
}

// Made on first use, so even reading SalesTaxItem creates the reference. WriteJournalLine
// therefore tests the pointer itself and creates none for a line that never had one.
yxListObjectRef& JournalEntryLine::SalesTaxRef() const {
    if (!sales_tax_item_) sales_tax_item_ = yxListObjectRef::Make(ywListItems);
    return *sales_tax_item_;
}

std::int32_t JournalEntryLine::BillableStatus() const {
    RequireQbxmlVersion(3);
    return billable_status_;
}

void JournalEntryLine::SetBillableStatus(std::int32_t status) {
    RequireQbxmlVersion(3);
    Change();
    billable_status_ = status;
}

// The flag is set even when the amount is the same as before; the next parse resets it. It lets a
// modify send an amount of zero.
void JournalEntryLine::SetAmount(Amount amount) {
    Change();
    amount_changed_ = true;
    amount_ = amount;
}

std::string JournalEntryLine::AmountAsString() const {
    return amount_.IsZero() ? std::string() : FormatQbDisplayAmount(amount_);
}

// Commas and spaces are dropped wherever they stand, so "1,234.50" is read as 1234.5. The amount
// is set only after the whole text has passed, so a refused text leaves the line as it was.
void JournalEntryLine::SetAmountAsString(std::string_view text) {
    if (text.empty()) {
        SetAmount(Amount{});
        return;
    }
    std::string digits;
    for (char c : text) {
        if (c != ',' && c != ' ') digits.push_back(c);
    }
    double value = 0;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    // std::from_chars takes no leading plus sign, so it is stepped over here.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Text left over after the number is refused, as in "12x", and so is a text of only commas or
    // spaces, which leaves no digits.
    if (first == last || ec != std::errc() || end != last) Raise(ErrorId::InvalidCharacter, ValueSource());
    SetAmount(Amount::FromDouble(value));
}

const std::string& JournalEntryLine::Account() const { return account_->FullName(); }
const std::string& JournalEntryLine::Class() const { return class_->FullName(); }
const std::string& JournalEntryLine::Entity() const { return entity_->FullName(); }
const std::string& JournalEntryLine::SalesTaxItem() const { return SalesTaxRef().FullName(); }

// The name is resolved on a fresh reference that replaces the old one only on success, so a raise
// keeps the former account. An empty name is accepted here and reported later by ValidateLine.
void JournalEntryLine::SetAccount(std::string full_name) {
    RequireNew();
    auto ref = yxListObjectRef::Make(ywListAccounts);
    ListRefAccess::SetFullName(*ref, full_name);
    if (!full_name.empty() && !ref->Object()) Raise(ErrorId::BadAccount, ValueSource());
    account_ = std::move(ref);
}

// Allowed on a stored line and not looked up here; a class that does not exist is first reported
// by ValidateLine.
void JournalEntryLine::SetClass(std::string full_name) {
    Change();
    ListRefAccess::SetFullName(*class_, std::move(full_name));
}

void JournalEntryLine::SetEntity(std::string full_name) {
    RequireNew();
    if (full_name.empty()) {
        ListRefAccess::SetFullName(*entity_, {});
        return;
    }
    auto ref = yxListObjectRef::Make(ywListEntity);
    ListRefAccess::SetFullName(*ref, full_name);
    if (!ref->Object()) Raise(ErrorId::EntityMissing, ValueSource());
    entity_ = std::move(ref);
}

void JournalEntryLine::SetMemo(std::string memo) {
    Change();
    memo_changed_ = true;
    memo_ = std::move(memo);
}

void JournalEntryLine::SetSalesTaxItem(std::string full_name) {
    ListRefAccess::SetFullName(SalesTaxRef(), std::move(full_name));
}

// Elements that are absent leave their fields untouched. The debit or credit side is not taken
// from the element's name, so the caller has to set it.
void JournalEntryLine::ReadJournalLine(platform::XmlNode node) {
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "Amount") {
            amount_ = ParseQbAmount(child.Text());
        } else if (name == "Memo") {
            memo_ = child.Text();
        } else if (name == "AccountRef") {
            ListRefAccess::FromRefNode(*account_, child);
        } else if (name == "ClassRef") {
            ListRefAccess::FromRefNode(*class_, child);
        } else if (name == "EntityRef") {
            ListRefAccess::FromRefNode(*entity_, child);
        } else if (name == "TxnLineID") {
            txn_line_id_ = child.Text();
        } else if (name == "BillableStatus") {
            billable_status_ = EnumStringToCode(child.Text(), yweBillableStatus);
        } else if (name == "ItemSalesTaxRef") {
            ListRefAccess::FromRefNode(SalesTaxRef(), child);
        } else {
            IgnoreUnknownElement(kClassName, name);
        }
    }
    // The fields were filled directly, not through the setters; clearing the flags and setting
    // Clean last makes the parsed values the baseline for later changes.
    amount_changed_ = memo_changed_ = false;
    state_ = ywObjectStateClean;
}

void JournalEntryLine::WriteJournalLine(xmlBldr& b, bool is_mod) {
    const std::string_view tag = is_mod ? "JournalLineMod" : (is_debit_ ? "JournalDebitLine" : "JournalCreditLine");
    b.OpenAggregateOnly(tag);
    if (is_mod) {
        // A line without an id is sent as "-1", the qbXML mark for a line to be added. The value
        // is stored, so TxnLineId returns "-1" afterwards; this is why the method is not const.
        if (txn_line_id_.empty()) txn_line_id_ = "-1";
        b.CreateElement("TxnLineID", txn_line_id_);
        b.CreateElement("JournalLineType", is_debit_ ? "Debit" : "Credit");
    }
    WriteListRef(*account_, b, "AccountRef", false, {});
    // A modify also carries an amount or memo changed to zero or empty:
    // left out, QuickBooks would keep the old one.
    const bool changed_here = is_mod && state_ != ywObjectStateNew;
    // With a stored amount of 10 set to 0, a modify writes 0.00, while an add leaves the element
    // out.
    if (!amount_.IsZero() || (changed_here && amount_changed_)) b.CreateElement("Amount", FormatQbAmount(amount_));
    if (!memo_.empty() || (changed_here && memo_changed_)) b.CreateElement("Memo", memo_);
    std::string entity_tag;
    ListRefAccess::WriteRef(*entity_, b, entity_tag);
    WriteListRef(*class_, b, "ClassRef", false, {});
    const SessionState& s = Session();
    // The version must be above 5; exactly 5 does not send the tax item.
    if (sales_tax_item_ && s.Country != "US" && s.SessionVersion > Amount::FromWhole(5)) {
        WriteListRef(*sales_tax_item_, b, "ItemSalesTaxRef", false, {});
    }
    if (billable_status_ != 0) b.CreateElement("BillableStatus", EnumCodeToXmlTag(billable_status_, yweBillableStatus));
    b.EndAggregate(tag);
}

// Findings of an earlier run are cleared first, even for a Clean line, which then passes
// unchecked. The rest are added in the order amount, entity, class, account. A zero amount passes.
bool JournalEntryLine::ValidateLine() {
    errors_->Clear();
    if (state_ == ywObjectStateClean) return true;
    if (amount_ < Amount{}) errors_->Add(ErrorId::JournalNegativeAmount, "Amount");
    // Resolved before the account because the payable and receivable checks below need its type.
    // An unknown entity on a payable account thus gives two findings: the missing entity and the
    // need for a vendor.
    std::shared_ptr<yxListObject> entity;
    if (!entity_->FullName().empty()) {
        entity = entity_->Object();
        if (!entity) errors_->AddNotFound(ErrorId::EntityMissing, "Entity", entity_->FullName());
    }
    if (!class_->FullName().empty() && !class_->Object()) {
        errors_->AddNotFound(ErrorId::ClassMissing, "Class", class_->FullName());
    }
    if (account_->FullName().empty()) {
        errors_->Add(ErrorId::AccountRequired, "Account");
    } else if (auto account = account_->Object(); !account) {
        // An account object that does not offer yxAccountKind skips the checks by type.
        errors_->AddNotFound(ErrorId::BadAccount, "Account", account_->FullName());
    } else if (auto kind = std::dynamic_pointer_cast<yxAccountKind>(account)) {
        switch (kind->AccountType()) {
            case ywAccountTypeAccountsPayable:
                if (!entity || entity->ObjectType() != ywObjectTypeVendor) {
                    errors_->Add(ErrorId::NeedVendor, "Entity");
                }
                break;
            case ywAccountTypeAccountsReceivable:
                if (!entity || entity->ObjectType() != ywObjectTypeCustomer) {
                    errors_->Add(ErrorId::NeedCustomer, "Entity");
                }
                break;
            case ywAccountTypeNonPosting:
                errors_->Add(ErrorId::NonPostingAccount, "Account");
                break;
            default:
                break;
        }
    }
    return errors_->Count() == 0;
}

}  // namespace quadrel
