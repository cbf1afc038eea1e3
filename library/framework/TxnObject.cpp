// The transaction object template: parse, the request bodies, Validate.
#include "library/framework/TxnObject.h"

#include <charconv>
#include <ctime>
#include <string>

#include "library/framework/Convert.h"
#include "library/session/xmlBldr.h"

namespace quadrel {
namespace {

// Today's date on the local calendar, without a time.
OleDate Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 stand for January 2024.
    return OleDate::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The whole text must be a number that fits: "17" gives 17, while "17a", " 17", an empty text and
// "3000000000" give 0.
std::int32_t ReadTxnNumber(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace

// A new transaction is dated today. The error list is made here, so Validate can use it without a
// check; the event sink is made only when asked for.
TxnObjectBase::TxnObjectBase(const TxnDescriptor& descriptor, bool with_event_sink)
    : txn_date_(Today()), descriptor_(descriptor), errors_(std::make_shared<yxErrors>()) {
    if (with_event_sink) event_sink_ = std::make_shared<yxEventSink>();
}

TxnObjectBase::~TxnObjectBase() = default;

void TxnObjectBase::SetObjectState(ywEnumObjectState state) { state_ = state; }

void TxnObjectBase::RaiseObjectError(std::uint32_t number, std::string_view description) const {
    throw Error(number, std::string("Quadrel:").append(descriptor_.class_name), std::string(description));
}

// --- ParseRet ----------------------------------------------------------------------------

void TxnObjectBase::ParseRet(platform::XmlNode record) {
    const std::span<TxnLineSet* const> sets = LineSets();
    // Old lines go first, so parsing a second record replaces the lines instead of adding to them.
    for (TxnLineSet* set : sets) set->ClearLines();
    TxnLineSet* linked = LinkedTxns();
    if (linked) linked->ClearLines();
    // Holds until the first line element below turns up; a record with only linked transactions
    // leaves it set. LinesDirty then answers false at once.
    lines_not_loaded_ = true;

    const std::span<const TxnLineElement> line_elements = LineElements();
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view name = child.BaseName();
        // A child goes to its first taker: header field, number, user data, line, linked
        // transaction, address block, then ParseOther. What none of them takes is passed to
        // IgnoreUnknownField.
        if (ReadHeaderField(child)) continue;
        if (name == "TxnNumber") {
            txn_number_ = ReadTxnNumber(child.Text());
            continue;
        }
        if (name == "UserData") {
            user_data_ = UserDataValue(child.Text());
            continue;
        }
        bool was_line = false;
        for (const TxnLineElement& kind : line_elements) {
            // A kind whose index lies beyond the line sets is passed over, which keeps the access
            // below inside the span.
            if (kind.element != name || kind.line_set >= sets.size()) continue;
            sets[kind.line_set]->AddParsedLine(child, kind.is_group);
            lines_not_loaded_ = false;
            was_line = true;
            break;
        }
        if (was_line) continue;
        if (name == "LinkedTxn") {
            if (linked) linked->AddParsedLine(child, false);
            continue;
        }
        if (name == "BillAddressBlock" || name == "ShipAddressBlock") continue;
        if (ParseOther(child)) continue;
        IgnoreUnknownField(descriptor_.class_name, std::string("Unknown Field: ").append(name));
    }

    state_ = ywObjectStateClean;
    // Comes after the loop, so that the lines just added are marked clean as well.
    for (TxnLineSet* set : sets) set->SetLinesClean();
    if (linked) linked->SetLinesClean();
}

// --- request bodies ----------------------------------------------------------------------

void TxnObjectBase::WriteAddBody(xmlBldr& builder, bool mod_mode) {
    // Add and Mod requests share this order: header, linked transactions, lines, trailer. Only the
    // mode handed down differs.
    WriteHeaderFields(builder, mod_mode ? kMod : kAdd);
    if (TxnLineSet* linked = LinkedTxns()) linked->WriteLines(builder, false, mod_mode);
    for (TxnLineSet* set : LineSets()) set->WriteLines(builder, false, mod_mode);
    WriteTrailer(builder, mod_mode);
}

void TxnObjectBase::WriteModBody(xmlBldr& builder) {
    // Checked before any element is created; the id and edit sequence then lead the body shared
    // with the add request.
    if (!descriptor_.modifiable) RaiseLibraryError(descriptor_.class_name, "ModRq not supported");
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
    WriteHeaderFields(builder, kRet);
    if (TxnLineSet* linked = LinkedTxns()) linked->WriteLines(builder, true, false);
    for (TxnLineSet* set : LineSets()) set->WriteLines(builder, true, false);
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
    // Errors of an earlier run go first, since the result is judged by the count at the end. A
    // Clean object skips the header and line checks but still gets ValidateAlways.
    errors_->Clear();
    if (ObjectState() != ywObjectStateClean) {
        ValidateHeader(*errors_);
        long walked_last = 0;
        long remaining = 0;
        for (TxnLineSet* set : LineSets()) {
            const long walked = set->LineCount();
            long kept = 0;
            for (long n = 1; n <= walked; ++n) {
                if (!set->ValidateLine(n)) {
                    errors_->Add(ErrorId::ValidateFailed, std::to_string(n));
                    kept = n;
                } else if (!set->IsLineEmpty(n)) {
                    kept = n;
                }
            }
            // The empty lines after the last kept one go.
            while (set->LineCount() > kept) set->RemoveLine(kept + 1);
            walked_last = walked;
            remaining += set->LineCount();
        }
        const TxnLineSet* linked = LinkedTxns();
        // Linked transactions alone are enough to pass; lines count as they stand after the
        // trimming.
        if (remaining == 0 && (!linked || linked->LineCount() == 0)) {
            errors_->Add(ErrorId::NoLines, std::to_string(walked_last));
        }
    }
    ValidateAlways(*errors_);
    return errors_->Count() == 0;
}

bool TxnObjectAccess::LinesDirty(TxnObjectBase& o) {
    if (o.lines_not_loaded_) return false;  // lines never loaded are never Dirty
    for (TxnLineSet* set : o.LineSets()) {
        if (set->LinesDirty()) return true;
    }
    return false;
}

}  // namespace quadrel
