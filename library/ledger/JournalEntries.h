// Journal entries: the general journal of the company.
//
// A JournalEntry is one QuickBooks general journal entry: a date, an entry
// number, a memo the library keeps but never sends, the adjusting flag
// (sent from qbXML 3.0), the multicurrency flags, a currency and an
// exchange rate, and its debit and
// credit lines (JournalEntryLine, library/records/JournalEntryLine.h) in
// the order they were entered; the record file lists the debits first.
// Validate wants the lines to balance exactly and at least one line that is
// not blank, and drops the blank lines after the last one that is not. A
// stored entry may be changed from qbXML 6.0 on; at 5.0 and below its
// setters are refused. Its application custom fields are saved after a
// commit.
//
// JournalEntryLines holds the lines of one entry, by position: a new entry
// takes lines (before a position or at the end), a parsed one takes none.
//
// JournalEntries is the collection: the template's queries (no paid status
// and no linked transactions: qbXML's journal queries have neither), the
// query by one account and one entity, delete and void, and a commit that
// sends the New entries as adds and the changed ones (a header field or a
// line) as modifies, and leaves the unchanged ones alone. Add gives a new entry the thread's
// next temporary id ("JournalEntry" and the count shared with deposits and
// credit memos), which stays its key after the add.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/ledger/LedgerTxn.h"
#include "library/records/JournalEntryLine.h"
#include "library/records/LineList.h"

namespace quadrel {

class JournalEntryLines {
public:
    static constexpr std::string_view kClassName = "JournalEntryLines";

    ywEnumObjectState ObjectState() const noexcept { return state_; }
    // Made on first use; Add clears it and nothing fills it.
    std::shared_ptr<yxErrors> Errors();

    // A new line with the values given (the account and the entity looked
    // up, 0x800403F6 and 0x800407DA when there is none of that name), ahead
    // of position `before` (1-based) or, with 0, at the end. Only the lines
    // of a new entry take lines (0x800403EA otherwise); a refusal adds
    // nothing.
    std::shared_ptr<JournalEntryLine> Add(std::string account = {}, Amount amount = {}, bool is_debit = false,
                                          std::string class_name = {}, std::string entity = {},
                                          std::string memo = {}, long before = 0);
    bool ItemExists(long position) const noexcept { return lines_.Exists(position); }
    // The collection's "Subscript out of range" outside 1..Count.
    const std::shared_ptr<JournalEntryLine>& Item(long position) const { return lines_.Item(position); }
    long Count() const noexcept { return lines_.Count(); }
    // The later lines move up; the state stays.
    void Remove(long position) { lines_.Remove(position); }
    void Clear() noexcept { lines_.Clear(); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    friend class JournalEntry;  // its line set
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    // A JournalDebitLine (`is_debit`) or JournalCreditLine element, at the end.
    void AddParsedLine(bool is_debit, platform::XmlNode node);

    LineList<JournalEntryLine> lines_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_;
};

class JournalEntry final : public TxnObject<JournalEntry, LedgerTxnBase> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "JournalEntry",
        .class_name = "JournalEntry",
        .mirror_table = "JournalEntry",
        .object_type = ywObjectTypeJournalEntry,
        .keying = TxnKeying::ByTxnId,
        .validate_field = TxnValidateField::CollectionKey,
        .master_getter = "JournalEntries",
        .guard = TxnGuard::Flagged,
        .refusal_level = RefusalLevel::AtOrBelow5_0,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = false,
        .renumbers_members = false,
        .temporary_ids = true,
        .failure_field = TxnFailureField::CollectionKey,
        .guard_source = "Journal Entry",
        .response_form = CommitResponseForm::Base,
        .no_lines_field = "JournalEntryLines",
        .keeps_lines_when_all_empty = true,
        .single_name_queries_count = false,
        .not_a_member_field = "Object",
        .master_check_swapped = true,
    };
    static std::span<const Field<JournalEntry>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    JournalEntry();

    // The lines; an entry read without them reads itself again first, with
    // its lines, through the master collection (one query).
    std::shared_ptr<JournalEntryLines> Lines();

    void SetTxnDate(OleDate date) { Change(&JournalEntry::txn_date_, date); }
    void SetRefNumber(std::string ref_number) { Change(&JournalEntry::ref_number_, std::move(ref_number)); }
    void SetMemo(std::string memo) { Change(&JournalEntry::memo_, std::move(memo)); }

    // The debits less the credits of the lines held; 0 when they balance.
    Amount RemainingAmount() const;

    // The stored state; a Clean entry reads Dirty once a loaded line
    // changed.
    ywEnumObjectState ObjectState() const override;

    // The currency's FullName; "" when none is set or parsed. Every entry
    // holds a currency reference, so neither reading it nor a parsed
    // CurrencyRef raises on an entry made while no currency was in use.
    const std::string& CurrencyType() const noexcept { return currency_->FullName(); }
    // Taken only behind the currency gate (not looked up); another name
    // on a stored entry is a flagged change, which a modify sends.
    void SetCurrencyType(std::string name);
    double ExchangeRate() const noexcept { return exchange_rate_; }
    void SetExchangeRate(double rate) { Change(&JournalEntry::exchange_rate_, rate); }
    // An adjusting entry: sent from qbXML 3.0 (0x800403ED below, in any
    // state), by an add when set and by every modify; a flagged change. The
    // Australian edition's adds of qbXML 6.x have no place for it
    // (0x80040408 for a new entry marked adjusting there).
    bool IsAdjustment() const noexcept { return is_adjustment_; }
    void SetIsAdjustment(bool adjustment);
    // A modify has no place for the home-currency adjustment: only a new
    // entry takes a change (0x800403EA on a stored one).
    bool IsHomeCurrencyAdjustment() const noexcept { return is_home_currency_adjustment_; }
    void SetIsHomeCurrencyAdjustment(bool adjustment);
    // A flagged change: a modify sends it with the currency.
    bool IsAmountsEnteredInHomeCurrency() const noexcept { return is_amounts_entered_in_home_currency_; }
    void SetIsAmountsEnteredInHomeCurrency(bool entered);

protected:
    std::span<TxnLineSet* const> LineSets() override { return sets_; }
    // The memo and the entry number.
    void ValidateHeader(yxErrors& errors) override;
    // A changed entry's lines balance.
    void ValidateAlways(yxErrors& errors) override;

private:
    // The multicurrency elements of the three bodies (qbXML 8.0 and up with
    // multicurrency on), in the form each body takes.
    static void WriteCurrencyBlock(const JournalEntry& entry, xmlBldr& builder, std::string_view, Body body);
    // IsAdjustment in requests: an add carries it when set, where the
    // edition's add has a place for it; a modify always.
    static bool AdjustmentWritten(const JournalEntry& entry, Body body);

    class LineSet final : public TxnLineSet {
    public:
        const std::shared_ptr<JournalEntryLines>& Lines() const noexcept { return lines_; }
        long LineCount() const override { return lines_->Count(); }
        void ClearLines() override { lines_->Clear(); }
        void AddParsedLine(platform::XmlNode node, bool) override;
        // A blank line gets no check of its own.
        bool ValidateLine(long position) override;
        // Blank: no account, class, entity or memo, and no amount.
        bool IsLineEmpty(long position) const override;
        void RemoveLine(long position) override { lines_->Remove(position); }
        void SetLinesClean() override { lines_->SetObjectState(ywObjectStateClean); }
        // A stored line whose amount or memo changed.
        bool LinesDirty() const override;
        // As entered into requests; debits first into the record file.
        void WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) override;

    private:
        std::shared_ptr<JournalEntryLines> lines_ = std::make_shared<JournalEntryLines>();
    };

    bool is_adjustment_ = false;
    bool is_home_currency_adjustment_ = false;
    bool is_amounts_entered_in_home_currency_ = false;
    std::shared_ptr<yxListObjectRef> currency_ = yxListObjectRef::Make(ywListCurrencies);
    double exchange_rate_ = 0;
    LineSet lines_;
    TxnLineSet* sets_[1] = {&lines_};
};

class JournalEntries final : public TxnCollection<JournalEntry> {
public:
    // A new entry (master collection only: 0x800403FD) with the number and
    // memo given, dated `txn_date` or today, under the thread's next
    // temporary id. Nothing is checked or sent before Commit.
    Pointer Add(OleDate txn_date = {}, std::string ref_number = {}, std::string memo = {});

    using TxnCollectionBase::GetByAccountAndEntity;

    // Commit without a member.
    std::int32_t CommitAll() { return Commit(); }
};

}  // namespace quadrel
