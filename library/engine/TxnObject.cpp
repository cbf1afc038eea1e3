// The transaction object template: parse, the request bodies, Validate.
#include "library/engine/TxnObject.h"

#include <charconv>
#include <ctime>
#include <string>
#include <utility>

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/engine/ObjLib.h"
#include "library/engine/TxnCollection.h"
#include "library/framework/Convert.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

// Today's date on the local calendar, without a time: requests carry the
// date alone, and QuickBooks answers a stored transaction's date without
// one, so a new object reads as a stored one of the same day would. Every
// new object starts with it, and a load makes thousands in the same
// second: the date of the second last asked for is kept.
OleDate Today() {
    thread_local std::time_t asked = -1;
    thread_local OleDate today;
    const std::time_t now = std::time(nullptr);
    if (now != asked) {
        std::tm local{};
        localtime_r(&now, &local);
        today = OleDate::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        asked = now;
    }
    return today;
}

std::int32_t ReadTxnNumber(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace

TxnObjectBase::TxnObjectBase(const TxnDescriptor& descriptor, bool with_event_sink)
    : txn_date_(Today()), descriptor_(descriptor) {
    if (with_event_sink) event_sink_ = std::make_shared<yxEventSink>(*this);
}

// A line the caller still holds keeps the relay alive; it must not reach
// this object any more.
TxnObjectBase::~TxnObjectBase() {
    if (event_sink_) event_sink_->ForgetOwner();
}

std::shared_ptr<yxErrors> TxnObjectBase::Errors() {
    if (!errors_.Get()) errors_.Edit() = std::make_shared<yxErrors>();
    return errors_.Get();
}

void TxnObjectBase::SetObjectState(ywEnumObjectState state) { state_ = state; }

std::string TxnObjectBase::CollectionKey() const {
    const std::string& key = collection_key_.Get();
    if (key.empty() && descriptor_.keying == TxnKeying::ByTxnId) return txn_id_;
    return key;
}

void TxnObjectBase::SetTemporaryTxnId(std::string id) {
    if (collection_key_.Get().empty()) collection_key_.Edit() = id;
    txn_id_ = std::move(id);
}

void TxnObjectBase::MarkDirty(bool flag) {
    const std::string_view source =
        descriptor_.guard_source.empty() ? descriptor_.class_name : descriptor_.guard_source;
    if (descriptor_.guard == TxnGuard::Flagged) {
        MarkDirtyFlagged(state_, flag, descriptor_.refusal_level, source);
    } else {
        MarkDirtyNewOnly(state_, flag, source);
    }
}

void TxnObjectBase::GuardField(const FieldGuard& guard, bool changed) {
    switch (guard.form) {
        case SetterForm::Free: return;
        case SetterForm::Flagged: MarkDirty(true); return;
        case SetterForm::MarksDirty: MarkDirty(false); return;
        default:
            ApplyFieldGuard(guard, state_,
                            descriptor_.guard_source.empty() ? descriptor_.class_name : descriptor_.guard_source,
                            changed);
            return;
    }
}

void TxnObjectBase::RaiseObjectError(std::uint32_t number, std::string_view description) const {
    throw Error(number, std::string("Quadrel:").append(descriptor_.class_name), std::string(description));
}

void TxnObjectBase::RaiseObjectError(ErrorId id) const {
    RaiseObjectError(ErrorNumber(id), ErrorText(id));
}

void TxnObjectBase::OnLineEvent(ywEnumEventTypes& event_id, std::string&) {
    if (event_id == ywEventAmountChange) RecalculateTotals();
}

// --- validated references --------------------------------------------------------------

std::shared_ptr<yxListObjectRef> ResolveValidatedRef(const ValidatedRef& rule, std::string_view full_name,
                                                     const std::string& source) {
    if (full_name.empty()) {
        switch (rule.empty) {
            case EmptyName::KeepsOld:
                return nullptr;
            case EmptyName::Clears:
                return yxListObjectRef::Make(rule.list_type);
            case EmptyName::Refused:
                Raise(rule.not_found, source, ErrorText(rule.not_found));
        }
    }
    auto ref = yxListObjectRef::Make(rule.list_type);
    ListRefAccess::SetFullName(*ref, std::string(full_name));
    const std::shared_ptr<yxListObject> found = ref->Object();
    if (!found) Raise(rule.not_found, source, ErrorText(rule.not_found));
    if (rule.account_type != 0) {
        const auto* account = dynamic_cast<const yxAccountKind*>(found.get());
        if (account && account->AccountType() != rule.account_type) {
            Raise(rule.wrong_account_type, source, ErrorText(rule.wrong_account_type));
        }
    }
    return ref;
}

std::shared_ptr<yxListObjectRef> TxnObjectBase::ResolveValidatedRef(const ValidatedRef& rule,
                                                                    std::string_view full_name) const {
    return quadrel::ResolveValidatedRef(rule, full_name, std::string("Quadrel:").append(descriptor_.class_name));
}

// --- late line load ----------------------------------------------------------------------

void TxnObjectBase::LoadLinesLate() {
    if (!lines_not_loaded_ || txn_id_.empty()) return;
    const std::shared_ptr<TxnCollectionBase> master = TxnCollectionBase::MasterOf(descriptor_);
    if (!master) {
        RaiseLibraryError(descriptor_.class_name,
                          "The lines cannot be loaded without the master collection of this kind of transaction");
    }
    TxnCollectionAccess::ReloadLines(*master, *this);
}

// --- ParseRet ----------------------------------------------------------------------------

void TxnObjectBase::ClearLineSets() {
    for (TxnLineSet* set : LineSets()) set->ClearLines();
    lines_not_loaded_ = true;
}

void TxnObjectBase::ClearLinkedTxns() {
    if (TxnLineSet* linked = LinkedTxnLines()) linked->ClearLines();
}

TxnObjectBase::LineParse TxnObjectBase::BeginLineParse(bool lines, bool links) {
    if (lines) ClearLineSets();
    if (links) ClearLinkedTxns();
    return {lines, links};
}

bool TxnObjectBase::ReadLineElement(platform::XmlNode child, std::string_view name, LineParse& parse) {
    const std::span<TxnLineSet* const> sets = LineSets();
    for (const TxnLineElement& kind : LineElements()) {
        if (kind.element != name || kind.line_set >= sets.size()) continue;
        if (!std::exchange(parse.lines_replaced, true)) ClearLineSets();
        sets[kind.line_set]->AddParsedLine(child, kind.is_group);
        lines_not_loaded_ = false;
        return true;
    }
    if (name == "LinkedTxn") {
        if (TxnLineSet* linked = LinkedTxnLines()) {
            if (!std::exchange(parse.links_replaced, true)) linked->ClearLines();
            linked->AddParsedLine(child, false);
        }
        return true;
    }
    return false;
}

void TxnObjectBase::SetLinesCleanAfterParse(const LineParse& parse) {
    // Lines a re-read kept keep their state, and so a change not yet saved.
    if (parse.lines_replaced) {
        for (TxnLineSet* set : LineSets()) set->SetLinesClean();
    }
    if (TxnLineSet* linked = LinkedTxnLines(); linked && parse.links_replaced) linked->SetLinesClean();
}

void TxnObjectBase::ParseRet(platform::XmlNode record) { ParseRecord(record, nullptr); }

void TxnObjectBase::ReRead(platform::XmlNode record, const TxnReRead& asked) {
    // An object QuickBooks does not hold yet holds no earlier record (the
    // response to its add fills it as a new one).
    ParseRecord(record, state_ == ywObjectStateNew ? nullptr : &asked);
}

void TxnObjectBase::ParseRecord(platform::XmlNode record, const TxnReRead* asked) {
    // A new object's lines read as not loaded until a line comes.
    LineParse lines = BeginLineParse(!asked || asked->lines, !asked || asked->linked_txns);
    if (!asked) held_rows_.ReleaseAll();
    if (asked) {
        ClearHeaderFields(asked->returned);
        if (WasReturned(asked->returned, "TxnNumber")) txn_number_ = 0;
        if (asked->custom_fields) {
            ClearDataExtValues(*this);
        } else {
            ClearDataExtValuesIn(*this, record);
        }
    }
    std::size_t next_row = 0;
    std::string buffer;
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (ReadHeaderField(child, name, next_row)) continue;
        if (name == "TxnNumber") {
            txn_number_ = ReadTxnNumber(child.TextView(buffer));
            continue;
        }
        if (name == "UserData") {
            user_data_ = UserDataValue(child.Text());
            continue;
        }
        if (ReadLineElement(child, name, lines)) continue;
        if (name == "BillAddressBlock" || name == "ShipAddressBlock") continue;
        if (name == "DataExtRet") {
            ReadDataExtRet(*this, child);
            continue;
        }
        if (ParseOther(child)) continue;
        IgnoreUnknownElement(descriptor_.class_name, name);
    }
    state_ = ywObjectStateClean;
    SetLinesCleanAfterParse(lines);
    AfterParse();
}

void TxnObjectBase::ParseLines(platform::XmlNode record, const TxnReRead& asked) {
    LineParse lines = BeginLineParse(true, asked.linked_txns);
    for (platform::XmlNode child : record.ChildNodes()) ReadLineElement(child, child.BaseName(), lines);
    SetLinesCleanAfterParse(lines);
}

// --- request bodies ----------------------------------------------------------------------

void TxnObjectBase::WriteLinesPlace(xmlBldr& builder, Body body) {
    const bool as_ret = body == kRet;
    const bool mod_mode = body == kMod;
    if (TxnLineSet* linked = LinkedTxnLines()) {
        const bool named_in_add = body == kAdd && descriptor_.links_in_add &&
                                  builder.GateVersion() >= descriptor_.links_min_version;
        if ((as_ret && descriptor_.links_in_record) || named_in_add) linked->WriteLines(builder, as_ret, mod_mode);
    }
    for (TxnLineSet* set : LineSets()) set->WriteLines(builder, as_ret, mod_mode);
}

void TxnObjectBase::WriteAddBody(xmlBldr& builder, bool mod_mode) {
    const Body body = mod_mode ? kMod : kAdd;
    if (!WriteHeaderFields(builder, body)) WriteLinesPlace(builder, body);
}

void TxnObjectBase::WriteModBody(xmlBldr& builder) {
    if (!descriptor_.modifiable || Session().SessionVersion < descriptor_.modify_from_version) {
        RaiseLibraryError(descriptor_.class_name, descriptor_.modify_refusal);
    }
    builder.CreateElement("TxnID", txn_id_);
    builder.CreateElement("EditSequence", edit_sequence_);
    WriteAddBody(builder, true);
}

void TxnObjectBase::WriteRetBody(xmlBldr& builder) {
    builder.CreateElement("TxnID", txn_id_);
    builder.CreateElement("TimeCreated", FormatQbDate(time_created_));
    builder.CreateElement("TimeModified", FormatQbDate(time_modified_));
    builder.CreateElement("EditSequence", edit_sequence_);
    builder.CreateElement("TxnNumber", std::to_string(txn_number_));
    if (!WriteHeaderFields(builder, kRet)) WriteLinesPlace(builder, kRet);
    if (user_data_.HasText()) builder.CreateElement("UserData", user_data_.Text());
}

std::int32_t TxnObjectBase::XMLInsert(xmlBldr& builder) {
    WriteAddBody(builder, false);
    return 0;
}

std::int32_t TxnObjectBase::XMLModify(xmlBldr& builder) {
    WriteModBody(builder);
    return 0;
}

std::int32_t TxnObjectBase::XMLQueryRs(xmlBldr& builder) {
    WriteRetBody(builder);
    return 0;
}

// --- Validate -------------------------------------------------------------------------------

bool TxnObjectBase::Validate() {
    if (!descriptor_.validates) return false;
    yxErrors& errors = *Errors();
    errors.Clear();
    ValidateFirst(errors);
    if (ObjectState() != ywObjectStateClean) {
        ValidateHeader(errors);
        // Lines never loaded are not walked: a modify without line
        // elements leaves the transaction's lines in QuickBooks as they are.
        if (!lines_not_loaded_) ValidateLines();
    }
    ValidateAlways(errors);
    return errors.Count() == 0;
}

void TxnObjectBase::ValidateLines() {
    long walked_named = 0;
    long remaining = 0;
    std::int8_t place = -1;
    const std::span<TxnLineSet* const> sets = LineSets();
    const std::int8_t named = descriptor_.no_lines_field_set;
    for (TxnLineSet* set : sets) {
        ++place;
        const long walked = set->LineCount();
        long kept = 0;
        for (long n = 1; n <= walked; ++n) {
            if (!set->ValidateLine(n)) {
                Errors()->Add(ErrorId::ValidateFailed, std::to_string(n));
                kept = n;
            } else if (!set->IsLineEmpty(n)) {
                kept = n;
            }
        }
        // The empty lines after the last kept one go (a kind may keep all
        // of them when none is kept).
        if (kept > 0 || !descriptor_.keeps_lines_when_all_empty) {
            while (set->LineCount() > kept) set->RemoveLine(kept + 1);
        }
        if (named < 0 ? static_cast<std::size_t>(place) + 1 == sets.size() : place == named) walked_named = walked;
        remaining += kept;
    }
    if (!descriptor_.lines_required) return;
    const TxnLineSet* linked = descriptor_.linked_txns_excuse_no_lines ? LinkedTxnLines() : nullptr;
    if (remaining == 0 && (!linked || linked->LineCount() == 0)) {
        Errors()->Add(ErrorId::NoLines, descriptor_.no_lines_field.empty() ? std::to_string(walked_named)
                                                                           : std::string(descriptor_.no_lines_field));
    }
}

bool TxnObjectAccess::LinesDirty(TxnObjectBase& o) {
    if (o.lines_not_loaded_) return false;  // lines never loaded are never Dirty
    for (TxnLineSet* set : o.LineSets()) {
        if (set->LinesDirty()) return true;
    }
    return false;
}

}  // namespace quadrel
