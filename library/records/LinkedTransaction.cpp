// Linked transactions: parsing, the record form, and the list's rules.
#include "library/records/LinkedTransaction.h"

#include "library/engine/ListEngine.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// The error list is made on the first call and shared from then on, so a caller that keeps the
// pointer sees later entries too. Asking for it doesn't change the object's state.
std::shared_ptr<yxErrors> txnLinkedTransaction::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

// Accepted in any state, unlike SetAmount. A Clean entry turns Dirty even when the id is the same
// as before; a New one stays New.
void txnLinkedTransaction::SetTxnId(std::string id) {
    MarkChanged();
    txn_id_ = std::move(id);
}

void txnLinkedTransaction::SetTxnLineId(std::string id) {
    MarkChanged();
    txn_line_id_ = std::move(id);
}

void txnLinkedTransaction::SetAmount(Amount amount) {
    // Comparing before the state check lets a caller assign the present amount to a parsed entry
    // without an error. Past the next check the entry is known to be New, so there is no state to
    // mark.
    if (amount == amount_) return;
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
    amount_ = amount;
}

// An element that is absent leaves its field as it was. The state turns Clean only after the last
// child, so a value that raises midway leaves the old state in place.
void txnLinkedTransaction::ReadLinkedTxn(platform::XmlNode node) {
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "TxnID") {
            txn_id_ = child.Text();
        } else if (name == "TxnType") {
            txn_type_ = EnumStringToCode(child.Text(), yweLinkedTxnType);
        } else if (name == "TxnDate") {
            txn_date_ = ParseQbDateTime(child.Text());
        } else if (name == "RefNumber") {
            ref_number_ = child.Text();
        } else if (name == "Amount" || name == "AmountDue" || name == "CreditRemaining") {
            // Three element names feed one field; if more than one is present, the last in
            // document order wins. The record form writes the value back as Amount whichever name
            // it came from.
            amount_ = ParseQbAmount(child.Text());
        } else if (name == "LinkType") {
            is_quantity_link_ = child.Text() != "AMTTYPE";
        } else if (name == "DueDate" || name == "APAccountRef") {
            // part of a bill-to-pay record; not kept
        } else {
            IgnoreUnknownElement(kClassName, name);
        }
    }
    state_ = ywObjectStateClean;
}

void txnLinkedTransaction::WriteLinkedTxn(xmlBldr& b) const {
    // Looked up before the aggregate is opened, so a type code that raises here leaves no
    // half-written LinkedTxn in the builder.
    const std::string type = EnumCodeToDescription(txn_type_, yweLinkedTxnType);
    b.OpenAggregateOnly("LinkedTxn");
    b.CreateElement("TxnID", txn_id_);
    b.CreateElement("TxnType", type);
    b.CreateElement("TxnDate", FormatQbDate(txn_date_));
    b.CreateElement("RefNumber", ref_number_);
    b.CreateElement("Amount", FormatQbAmount(amount_));
    b.EndAggregate("LinkedTxn");
}

// --- the list --------------------------------------------------------------------------

ywEnumObjectState txnLinkedTransactions::ObjectState() const noexcept {
    // A stored New or Dirty is the answer as it stands. Only a Clean list looks at its entries,
    // because an entry changed through its shared pointer doesn't report to the list.
    if (state_ != ywObjectStateClean) return state_;
    for (const Entry& e : entries_) {
        if (e->ObjectState() != ywObjectStateClean) return ywObjectStateDirty;
    }
    return ywObjectStateClean;
}

std::shared_ptr<yxErrors> txnLinkedTransactions::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void txnLinkedTransactions::Clear() {
    entries_.Clear();
    // Even a New list turns Dirty here, after which RequireNew refuses Remove. ClearForParse
    // empties the list without this effect.
    state_ = ywObjectStateDirty;
}

txnLinkedTransactions::Entry txnLinkedTransactions::Add(std::string txn_id, std::string txn_line_id) {
    auto entry = std::make_shared<txnLinkedTransaction>();
    entry->SetTxnId(std::move(txn_id));
    entry->SetTxnLineId(std::move(txn_line_id));
    // Filed without a key: lookup by TxnID doesn't find an added entry, and the same id can be
    // added twice. The caller's pointer and the list share the one entry.
    entries_.Add(entry);
    if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
    return entry;
}

void txnLinkedTransactions::RequireNew() const {
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
}

void txnLinkedTransactions::Remove(long position) {
    RequireNew();
    entries_.Remove(position);
}

void txnLinkedTransactions::Remove(std::string_view txn_id) {
    RequireNew();
    entries_.Remove(txn_id);
}

void txnLinkedTransactions::AddParsedLine(platform::XmlNode node) {
    auto entry = std::make_shared<txnLinkedTransaction>();
    entry->ReadLinkedTxn(node);
    // Set only once the element has been read, so a parse that raises changes neither the list nor
    // its state. A duplicate refused by the final Add does leave the list Clean.
    state_ = ywObjectStateClean;
    std::string key = entry->TxnId();
    // A TxnID is unique within its kind only: a link to a transaction of
    // another kind under an id already filed is kept too, without a key
    // (the key finds the first). The same transaction twice still raises.
    if (!key.empty() && entry->TxnType() != 0 && entries_.Find(key, std::nothrow) != nullptr) {
        bool same = false;
        // The scan covers the whole list because the key finds only the first entry. With payment
        // 9-1 keyed and credit memo 9-1 held without a key, a second credit memo 9-1 matches only
        // here; its key is then kept and the Add below raises. A held entry of type 0 counts as
        // the same, since its kind can't be told apart.
        for (const Entry& held : entries_) {
            same = same || (held->TxnId() == key && (held->TxnType() == entry->TxnType() || held->TxnType() == 0));
        }
        if (!same) key.clear();
    }
    entries_.Add(std::move(entry), key);
}

void txnLinkedTransactions::WriteLines(xmlBldr& builder) const {
    for (const Entry& e : entries_) e->WriteLinkedTxn(builder);
}

}  // namespace quadrel
