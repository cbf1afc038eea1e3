// The line collections of a transaction as the transaction template sees
// them.
#include "library/records/TxnLineSets.h"

#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// Applies the rules for a transaction's line collections: which lines count as empty, which are
// written, and how custom-field values outlast a parse that replaces the lines. Item lines,
// expense lines and payment applications have their collection from construction on, while linked
// transactions get theirs at the first Lines() call.
ItemLineSet::ItemLineSet(std::int32_t owner_type, std::shared_ptr<yxEventSink> sink, TxnLineKeep keep)
    : keep_(keep) {
    lines_->SetOwnerType(owner_type);
    lines_->SetEventSink(std::move(sink));
}

bool ItemLineSet::IsLineEmpty(long position) const {
    const txnItemLine& line = *lines_->Item(position);
    switch (keep_) {
        // Both must be missing: a line with no description but an amount of 5 is kept, and so is
        // one with a description and a zero amount.
        case TxnLineKeep::DescriptionOrAmount: return line.Description().empty() && line.GetAmount() == Amount{};
        case TxnLineKeep::ItemOrDescription: return line.Item().empty() && line.Description().empty();
        case TxnLineKeep::Item: return line.Item().empty();
        case TxnLineKeep::ItemOrLinkedTxn: break;
    }
    return line.Item().empty() && line.LinkedTxnId().empty();
}

ItemLineSet::SetAside ItemLineSet::SetAsideCustomFields() const {
    SetAside saved;
    saved.reserve(static_cast<std::size_t>(lines_->Count()));
    // The entries are the lines' own value sets, not copies, which is what lets the restore
    // recognise a surviving line by comparing pointers.
    for (const auto& line : *lines_) saved.push_back(line->CustomFields());
    return saved;
}

void ItemLineSet::RestoreCustomFields(const SetAside& saved) const {
    long position = 0;
    for (const std::shared_ptr<DataExtensions>& values : saved) {
        ++position;
        if (!lines_->ItemExists(position)) break;
        const std::shared_ptr<DataExtensions> target = lines_->Item(position)->CustomFields();
        if (target == values) continue;  // the line survived the parse
        for (const DataExtensions::Member& value : *values) target->Item(value->Name())->SetValue(value->Value());
    }
}

ExpenseLineSet::ExpenseLineSet(std::int32_t owner_type, std::shared_ptr<yxEventSink> sink) {
    lines_->SetOwnerType(owner_type);
    lines_->SetEventSink(std::move(sink));
}

AppliedToSet::AppliedToSet(std::int32_t owner_type, std::shared_ptr<yxEventSink> sink, const bool* auto_apply)
    : auto_apply_(auto_apply) {
    lines_->SetOwnerType(owner_type);
    lines_->SetEventSink(std::move(sink));
}

void AppliedToSet::WriteLines(xmlBldr& builder, bool as_ret, bool) {
    // The switch is read through the pointer at each write, so turning it on after construction
    // still counts.
    if (!as_ret && auto_apply_ && *auto_apply_) return;
    lines_->WriteLines(builder, as_ret);
}

const std::shared_ptr<txnLinkedTransactions>& LinkedTxnSet::Lines() const {
    if (!lines_) {
        lines_ = std::make_shared<txnLinkedTransactions>();
        lines_->SetOwnerType(owner_type_);
        if (parsed_) lines_->SetObjectState(ywObjectStateClean);
    }
    return lines_;
}

void LinkedTxnSet::SetLinesClean() {
    if (lines_) {
        lines_->SetObjectState(ywObjectStateClean);
    } else {
        // No list is made just to mark it; Lines() applies the Clean state when it makes one.
        parsed_ = true;
    }
}

void LinkedTxnSet::WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) {
    if (!lines_) return;
    if (as_ret) {
        lines_->WriteLines(builder);
        return;
    }
    if (mod_mode) return;  // no modify body of qbXML names them
    for (const auto& entry : *lines_) builder.CreateElement("LinkToTxnID", entry->TxnId(), Amount::FromWhole(6));
}

}  // namespace quadrel
