// The line collections of a transaction as the transaction template sees
// them.
//
// A transaction object owns its item lines, expense lines and linked
// transactions; the template (library/engine/TxnObject.h) parses, writes,
// validates and prunes them through TxnLineSet. Each set here owns one of
// those collections, hands it out to the object's public getter, and
// applies the owning kind's rule of an empty line:
//
//   - item lines follow the kind's TxnLineKeep (an invoice keeps a line with
//     a description or an amount, a sales receipt one with an item or a
//     description, a credit memo one with an item, the purchase forms one
//     with an item or a linked transaction);
//   - an expense line is empty without an account;
//   - a payment's applications are never empty: the payment checks them
//     itself, and QuickBooks never modifies them.
//
// The linked transactions are written into the add bodies that name them
// as one "LinkToTxnID" per entry (from qbXML 6.0), and as "LinkedTxn"
// records into the library's own record file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/engine/TxnObject.h"
#include "library/records/AppliedTo.h"
#include "library/records/DataExtension.h"
#include "library/records/ExpenseLine.h"
#include "library/records/ItemLines.h"
#include "library/records/LinkedTransaction.h"

namespace quadrel {

class ItemLineSet final : public TxnLineSet {
public:
    // The lines of a transaction of `owner_type`, reporting through `sink`
    // (none: they raise nothing), kept by the kind's rule.
    ItemLineSet(std::int32_t owner_type, std::shared_ptr<yxEventSink> sink, TxnLineKeep keep);

    const std::shared_ptr<txnItemLines>& Lines() const noexcept { return lines_; }

    // The custom-field values of every line, by position, for a commit
    // whose response replaces the lines; Restore copies them by position
    // and field name into the lines that came back.
    using SetAside = std::vector<std::shared_ptr<DataExtensions>>;
    SetAside SetAsideCustomFields() const;
    void RestoreCustomFields(const SetAside& saved) const;

    long LineCount() const override { return lines_->Count(); }
    void ClearLines() override { lines_->ClearForParse(); }
    void AddParsedLine(platform::XmlNode node, bool is_group) override { lines_->AddParsedLine(node, is_group); }
    bool ValidateLine(long position) override { return lines_->Item(position)->ValidateLine(); }
    bool IsLineEmpty(long position) const override;
    void RemoveLine(long position) override { lines_->Remove(position); }
    void SetLinesClean() override { lines_->SetObjectState(ywObjectStateClean); }
    bool LinesDirty() const override { return lines_->ObjectState() == ywObjectStateDirty; }
    void WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) override {
        lines_->WriteLines(builder, as_ret, mod_mode);
    }

private:
    std::shared_ptr<txnItemLines> lines_ = std::make_shared<txnItemLines>();
    TxnLineKeep keep_;
};

class ExpenseLineSet final : public TxnLineSet {
public:
    ExpenseLineSet(std::int32_t owner_type, std::shared_ptr<yxEventSink> sink);

    const std::shared_ptr<txnExpenseLines>& Lines() const noexcept { return lines_; }

    long LineCount() const override { return lines_->Count(); }
    void ClearLines() override { lines_->ClearForParse(); }
    void AddParsedLine(platform::XmlNode node, bool) override { lines_->AddParsedLine(node); }
    bool ValidateLine(long position) override { return lines_->Item(position)->ValidateLine(); }
    bool IsLineEmpty(long position) const override { return lines_->Item(position)->Account().empty(); }
    void RemoveLine(long position) override { lines_->Remove(position); }
    void SetLinesClean() override {}  // a parsed line list is Clean already
    bool LinesDirty() const override { return lines_->ObjectState() == ywObjectStateDirty; }
    void WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) override {
        lines_->WriteLines(builder, as_ret, mod_mode);
    }

private:
    std::shared_ptr<txnExpenseLines> lines_ = std::make_shared<txnExpenseLines>();
};

// The applications of a payment to open transactions. The add body writes
// them unless the payment's own switch `auto_apply` is on (QuickBooks then
// applies the payment itself); the record body always does.
class AppliedToSet final : public TxnLineSet {
public:
    // The applications of a payment of `owner_type`, reporting amount
    // changes through `sink`; `auto_apply`, when given, is the payment's
    // switch, which outlives the set.
    AppliedToSet(std::int32_t owner_type, std::shared_ptr<yxEventSink> sink, const bool* auto_apply = nullptr);

    const std::shared_ptr<txnAppliedTos>& Lines() const noexcept { return lines_; }

    long LineCount() const override { return lines_->Count(); }
    void ClearLines() override { lines_->Clear(); }
    void AddParsedLine(platform::XmlNode node, bool) override { lines_->AddParsedLine(node); }
    bool ValidateLine(long) override { return true; }
    bool IsLineEmpty(long) const override { return false; }
    void RemoveLine(long position) override { lines_->Remove(position); }
    void SetLinesClean() override {}  // a parsed list is Clean already
    bool LinesDirty() const override { return false; }
    void WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) override;

private:
    std::shared_ptr<txnAppliedTos> lines_ = std::make_shared<txnAppliedTos>();
    const bool* auto_apply_;
};

// Most transactions of a query have no linked transactions (a query asks
// for them only with IncludeLinkedTxns), so the list is made on its first
// use; a parse that found none leaves it to be made Clean.
class LinkedTxnSet final : public TxnLineSet {
public:
    explicit LinkedTxnSet(std::int32_t owner_type) : owner_type_(owner_type) {}

    const std::shared_ptr<txnLinkedTransactions>& Lines() const;

    long LineCount() const override { return lines_ ? lines_->Count() : 0; }
    void ClearLines() override {
        if (lines_) lines_->ClearForParse();
    }
    void AddParsedLine(platform::XmlNode node, bool) override { Lines()->AddParsedLine(node); }
    bool ValidateLine(long) override { return true; }
    bool IsLineEmpty(long) const override { return false; }
    void RemoveLine(long position) override { Lines()->Remove(position); }
    void SetLinesClean() override;
    bool LinesDirty() const override { return lines_ && lines_->ObjectState() == ywObjectStateDirty; }
    void WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) override;

private:
    std::int32_t owner_type_;
    bool parsed_ = false;  // a parse set the list Clean before it was made
    mutable std::shared_ptr<txnLinkedTransactions> lines_;
};

}  // namespace quadrel
