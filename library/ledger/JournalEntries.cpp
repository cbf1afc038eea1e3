// Journal entries: the entry's field table and departures, its line
// collection, and JournalEntries.Add.
#include "library/ledger/JournalEntries.h"

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Convert.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

// Both limits are inclusive and checked by ValidateHeader, not by the setters: an entry number of
// 11 characters passes and one of 12 is reported, but only at validation.
constexpr std::size_t kMemoLimit = 4095;
constexpr std::size_t kEntryNumberLimit = 11;

// QuickBooks' Australian adds of qbXML 6.x have no IsAdjustment.
bool AddTakesNoAdjustment() {
    const SessionState& s = Session();
    // The range is half open: 6.0 and 6.1 match, 7.0 no longer does.
    return s.IsAU && s.SessionVersion >= Amount::FromWhole(6) && s.SessionVersion < Amount::FromWhole(7);
}

}  // namespace

// --- the lines ---------------------------------------------------------------------------

std::shared_ptr<yxErrors> JournalEntryLines::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

std::shared_ptr<JournalEntryLine> JournalEntryLines::Add(std::string account, Amount amount, bool is_debit,
                                                         std::string class_name, std::string entity,
                                                         std::string memo, long before) {
    // Only the lines of a new entry take lines.
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
    // Cleared only after the state check, so a refused call leaves the earlier errors in place.
    Errors()->Clear();
    auto line = std::make_shared<JournalEntryLine>();
    // An omitted account never reaches its setter, so a line can be added blank and filled in
    // later. The class and the entity are passed on even when empty. All setters run before the
    // insert below, so one that raises leaves the collection as it was.
    if (!account.empty()) line->SetAccount(std::move(account));
    line->SetAmount(amount);
    line->SetClass(std::move(class_name));
    line->SetEntity(std::move(entity));
    line->SetIsDebit(is_debit);
    line->SetMemo(std::move(memo));
    lines_.Insert(line, before);
    return line;
}

// Unlike Add, this makes no state check, so parsing can go on filling lines that no longer take
// new ones from a caller. Position 0 appends, which keeps the order of the document.
void JournalEntryLines::AddParsedLine(bool is_debit, platform::XmlNode node) {
    auto line = std::make_shared<JournalEntryLine>();
    line->SetIsDebit(is_debit);
    line->ReadJournalLine(node);
    lines_.Insert(std::move(line), 0);
}

void JournalEntry::LineSet::AddParsedLine(platform::XmlNode node, bool) {
    // The side comes from the element's name alone; anything other than JournalDebitLine is read
    // as a credit. LineKinds lists the two names expected here.
    lines_->AddParsedLine(node.BaseName() == "JournalDebitLine", node);
}

bool JournalEntry::LineSet::IsLineEmpty(long position) const {
    const JournalEntryLine& line = *lines_->Item(position);
    // The debit flag doesn't count: a line marked as a debit with nothing else filled in is still
    // blank. An amount alone, or an account with a zero amount, makes it a real line.
    return line.Account().empty() && line.Class().empty() && line.Entity().empty() && line.Memo().empty() &&
           line.GetAmount().IsZero();
}

bool JournalEntry::LineSet::LinesDirty() const {
    for (const auto& line : *lines_) {
        if (line->ObjectState() == ywObjectStateDirty) return true;
    }
    return false;
}

bool JournalEntry::LineSet::ValidateLine(long position) {
    // The blank test has to come first: a blank line between two filled ones is not dropped, and
    // it must not fail the entry.
    return IsLineEmpty(position) || lines_->Item(position)->ValidateLine();
}

void JournalEntry::LineSet::WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) {
    if (!as_ret) {
        for (const auto& line : *lines_) line->WriteJournalLine(builder, mod_mode);
        return;
    }
    // Two passes over the same lines, each keeping the entered order within its side: credit 40,
    // debit 100, credit 60 is written as debit 100, credit 40, credit 60.
    for (const bool debits : {true, false}) {
        for (const auto& line : *lines_) {
            if (line->IsDebit() == debits) line->WriteJournalLine(builder, false);
        }
    }
}

// --- the entry ---------------------------------------------------------------------------

std::span<const Field<JournalEntry>> JournalEntry::Fields() {
    using J = JournalEntry;
    static constexpr FieldGuard kFlagged = FieldGuard::Flagged();
    // Parses nothing, because the parse-only rows for the currency, its flags and the rate read
    // those elements one by one. Writing goes through a single function instead, since whether one
    // of them is written depends on the others.
    static constexpr FieldCodec<J> kCurrencyBlock{[](J&, platform::XmlNode) {}, &J::WriteCurrencyBlock};
    static constexpr Field<J> kRows[] = {
        TxnIdRow<J>(),
        TimeCreatedRow<J>(),
        TimeModifiedRow<J>(),
        EditSequenceRow<J>(),
        TxnDateRow<J>(WriteWhen::Always, kFlagged),
        RefNumberRow<J>(kFlagged),
        // Kept and checked, never sent nor written back.
        {.element = "Memo", .slot = &J::memo_, .bodies = kParse, .setter = kFlagged},
        {.element = "IsAdjustment", .slot = &J::is_adjustment_, .bodies = kRecord | kAdd | kMod,
         .min_version = Amount::FromWhole(3), .condition = &J::AdjustmentWritten, .setter = kFlagged},
        {"IsHomeCurrencyAdjustment", &J::is_home_currency_adjustment_, kParse},
        {"IsAmountsEnteredInHomeCurrency", &J::is_amounts_entered_in_home_currency_, kParse},
        {"CurrencyRef", &J::currency_, kParse},
        {.element = "ExchangeRate", .slot = &J::exchange_rate_, .bodies = kParse, .setter = kFlagged,
         .clearing = Clearing::Refused},
        {"(currency)", &kCurrencyBlock, kAdd | kMod | kRet},
        LinesRow<J>(),
    };
    return kRows;
}

std::span<const TxnLineElement> JournalEntry::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"JournalDebitLine", 0}, {"JournalCreditLine", 0}};
    return kKinds;
}

JournalEntry::JournalEntry() {
    // Requests always carry the entry number, an empty one too.
    MarkRefNumberSet();
}

std::shared_ptr<JournalEntryLines> JournalEntry::Lines() {
    // Must run before the collection is handed out, or a caller would see an entry without its
    // lines. RemainingAmount and ObjectState go to the line set directly and so never start a
    // query.
    LoadLinesLate();
    return lines_.Lines();
}

Amount JournalEntry::RemainingAmount() const {
    Amount remaining;
    for (const auto& line : *lines_.Lines()) {
        // Debits add and credits subtract: a debit of 100 and a credit of 60 leave 40, and a
        // credit of 100 against a debit of 60 leaves -40.
        remaining = line->IsDebit() ? remaining + line->GetAmount() : remaining - line->GetAmount();
    }
    return remaining;
}

ywEnumObjectState JournalEntry::ObjectState() const {
    const ywEnumObjectState stored = TxnObjectBase::ObjectState();
    // Only Clean is ever overridden; New and the other states pass through. The result is worked
    // out on each call and not stored, so editing a line needs no link back to its entry.
    if (stored == ywObjectStateClean && !LinesNotLoaded() && lines_.LinesDirty()) return ywObjectStateDirty;
    return stored;
}

void JournalEntry::SetCurrencyType(std::string name) {
    // With the gate closed the name is dropped without an error.
    if (!LedgerCurrencyGate()) return;
    // Guarded before the rename, so a refusal keeps the old currency. Setting the name it already
    // has is neither refused nor marked as a change.
    if (name != currency_->FullName()) GuardField(FieldGuard::Flagged());
    RenameRef(*currency_, std::move(name));
}

bool JournalEntry::AdjustmentWritten(const JournalEntry& entry, Body body) {
    // A modify writes the flag even when false, so that clearing it on a stored entry reaches
    // QuickBooks; an add can simply leave a false one out.
    return body == kMod || (entry.is_adjustment_ && !AddTakesNoAdjustment());
}

void JournalEntry::SetIsAdjustment(bool adjustment) {
    RequireQbxmlVersion(3);
    // Only setting the flag on a New entry is refused. Clearing it is harmless to an add, and a
    // stored entry goes out as a modify, which this limit does not cover.
    if (adjustment && ObjectState() == ywObjectStateNew && AddTakesNoAdjustment()) {
        detail::RaiseNotInEdition("IsAdjustment");
    }
    Change(&JournalEntry::is_adjustment_, adjustment);
}

void JournalEntry::SetIsHomeCurrencyAdjustment(bool adjustment) {
    // An unchanged value skips the guard, so assigning the current flag to a stored entry does not
    // raise.
    if (adjustment != is_home_currency_adjustment_) GuardField(FieldGuard::NewOnly());
    is_home_currency_adjustment_ = adjustment;
}

void JournalEntry::SetIsAmountsEnteredInHomeCurrency(bool entered) {
    if (entered != is_amounts_entered_in_home_currency_) GuardField(FieldGuard::Flagged());
    is_amounts_entered_in_home_currency_ = entered;
}

void JournalEntry::WriteCurrencyBlock(const JournalEntry& entry, xmlBldr& builder, std::string_view, Body body) {
    // Returning here leaves out the exchange rate as well as the currency and its flags.
    if (builder.GateVersion() < Amount::FromWhole(8) || !LedgerMultiCurrencyOn()) return;
    if (!entry.currency_->FullName().empty()) {
        switch (body) {
            case kAdd:
                // qbXML takes a home-currency adjustment alone, or else the
                // currency with its rate.
                if (entry.is_home_currency_adjustment_) {
                    // The return, where the other cases break, also skips the exchange rate at the
                    // end.
                    builder.CreateElement("IsHomeCurrencyAdjustment", "1");
                    return;
                }
                if (entry.is_amounts_entered_in_home_currency_) {
                    builder.CreateElement("IsAmountsEnteredInHomeCurrency", "1");
                }
                WriteListRef(*entry.currency_, builder, "CurrencyRef", false, {});
                break;
            case kMod:
                // A modify has no home-currency adjustment in qbXML.
                builder.CreateElement("IsAmountsEnteredInHomeCurrency",
                                      FormatBoolFlag(entry.is_amounts_entered_in_home_currency_));
                WriteListRef(*entry.currency_, builder, "CurrencyRef", false, {});
                break;
            default: {
                // The record form states both flags even when false, unlike an add, which names
                // only those that are set.
                builder.CreateElement("IsHomeCurrencyAdjustment", FormatBoolFlag(entry.is_home_currency_adjustment_));
                builder.CreateElement("IsAmountsEnteredInHomeCurrency",
                                      FormatBoolFlag(entry.is_amounts_entered_in_home_currency_));
                std::string tag = "CurrencyRef";
                ListRefAccess::WriteRef(*entry.currency_, builder, tag);
                break;
            }
        }
    }
    // Outside the currency test, so a rate is written even when no currency is named. 0 is the
    // initial value and means that no rate was given.
    if (entry.exchange_rate_ != 0.0) builder.CreateElement("ExchangeRate", FormatQbDecimal6(entry.exchange_rate_));
}

void JournalEntry::ValidateHeader(yxErrors& errors) {
    if (TextLength(Memo()) > kMemoLimit) errors.Add(ErrorId::MemoTooLong, "Memo");
    if (TextLength(RefNumber()) > kEntryNumberLimit) errors.Add(ErrorId::EntryNumberTooLong, "RefNumber");
}

void JournalEntry::ValidateAlways(yxErrors& errors) {
    // The amounts are exact fixed-point values: no tolerance.
    if (ObjectState() != ywObjectStateClean && !RemainingAmount().IsZero()) {
        errors.Add(ErrorId::JournalUnbalanced, "TotalBalance");
    }
}

// --- the collection ------------------------------------------------------------------------

JournalEntries::Pointer JournalEntries::Add(OleDate txn_date, std::string ref_number, std::string memo) {
    Pointer entry = BeginAddTyped();
    entry->SetRefNumber(std::move(ref_number));
    entry->SetMemo(std::move(memo));
    // A missing date is not passed on, as it would overwrite the date the new entry starts with.
    if (!txn_date.IsNone()) entry->SetTxnDate(txn_date);
    FinishAdd(entry);
    return entry;
}

}  // namespace quadrel
