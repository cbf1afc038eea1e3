// Deposits: the deposit line and its collection, the deposit's field table
// and departures, and Deposits.Add.
#include "library/ledger/Deposits.h"

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {


// Turns new deposits into qbXML add requests and reads stored ones back into the same objects.
// Deposits::Add fills a deposit through its setters, and its lines are then added through
// DepositLines, where each named reference is looked up before it is stored. Lines, line
// collection and deposit share one event sink, and an amount change raises ywEventAmountChange on
// it so that the total can follow. Parsing takes another path: FromDom writes the fields directly
// and leaves the line and its collection Clean, after which RequireNew refuses further edits.
constexpr ValidatedRef kLineEntityRule{ywListEntity, EmptyName::Clears, ErrorId::EntityMissing};
constexpr ValidatedRef kLineAccountRule{ywListAccounts, EmptyName::Clears, ErrorId::BadAccount};
constexpr ValidatedRef kLinePaymentMethodRule{ywListPaymentMethods, EmptyName::Clears, ErrorId::InvalidPaymentMethod};
constexpr ValidatedRef kLineClassRule{ywListClasses, EmptyName::Clears, ErrorId::ClassMissing};
// Serves both the deposit-to and the cash-back account. With KeepsOld an empty name yields no
// reference, which both setters take as nothing to change; the line rules above use Clears, so an
// empty name there replaces the old reference.
constexpr ValidatedRef kDepositAccountRule{ywListAccounts, EmptyName::KeepsOld, ErrorId::InvalidTxnAccount};

std::string LineSource() { return "Quadrel:" + std::string(DepositLine::kClassName); }

}  // namespace

// --- the line ----------------------------------------------------------------------------

DepositLine::DepositLine()
    : entity_(yxListObjectRef::Make(ywListEntity)),
      account_(yxListObjectRef::Make(ywListAccounts)),
      payment_method_(yxListObjectRef::Make(ywListPaymentMethods)),
      class_(yxListObjectRef::Make(ywListClasses)) {}

std::shared_ptr<yxErrors> DepositLine::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

// A line starts New and FromDom turns it Clean, so this refuses edits to lines that came from a
// parsed deposit.
void DepositLine::RequireNew() const {
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
}

void DepositLine::SetReference(std::shared_ptr<yxListObjectRef>& ref, const ValidatedRef& rule,
                               std::string_view name) {
    // The state is checked before the lookup, so a stored line refuses without one. The reference
    // is replaced only after the lookup has returned, so a name that raises leaves the old one in
    // place.
    RequireNew();
    ref = ResolveValidatedRef(rule, name, LineSource());
}

void DepositLine::SetEntity(std::string_view name) { SetReference(entity_, kLineEntityRule, name); }
void DepositLine::SetPaymentMethod(std::string_view name) {
    SetReference(payment_method_, kLinePaymentMethodRule, name);
}
void DepositLine::SetClass(std::string_view name) { SetReference(class_, kLineClassRule, name); }

// Does not go through SetReference, because the account found must be inspected before it replaces
// the old one.
void DepositLine::SetAccount(std::string_view name) {
    RequireNew();
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kLineAccountRule, name, LineSource());
    // An empty name clears the account, so there is no account type to check.
    if (!name.empty()) {
        // The cast gives null when the object behind the reference has no account type; the
        // non-posting test is then skipped and the account accepted.
        const auto* kind = dynamic_cast<const yxAccountKind*>(ref->Object().get());
        if (kind && kind->AccountType() == ywAccountTypeNonPosting) Raise(ErrorId::NonPostingAccount, LineSource());
    }
    account_ = std::move(ref);
}

void DepositLine::SetMemo(std::string memo) {
    RequireNew();
    memo_ = std::move(memo);
}

void DepositLine::SetCheckNumber(std::string number) {
    RequireNew();
    check_number_ = std::move(number);
}

void DepositLine::SetAmount(Amount amount) {
    // Comes before the state check, so giving a stored line the amount it already has neither
    // raises nor sends an event.
    if (amount == amount_) return;
    RequireNew();
    amount_ = amount;
    // Raised after the amount is stored, since a listener that sums the lines must see the new
    // value.
    RaiseTxnEvent(sink_, ywEventAmountChange);
}

std::string DepositLine::AmountAsString() const {
    return amount_.IsZero() ? std::string() : FormatQbDisplayAmount(amount_);
}

void DepositLine::SetAmountAsString(std::string_view text) {
    // Parsed into a local first, so a text that is refused leaves amount_ and the total as they
    // were.
    Amount amount;
    if (!ParseLineAmountText(text, amount)) Raise(ErrorId::InvalidCharacter, LineSource());
    amount_ = amount;
    RaiseTxnEvent(sink_, ywEventAmountChange);
}

// Writes the fields directly instead of using the setters: no names are looked up, no events are
// raised, and elements that are absent leave their fields unchanged.
void DepositLine::FromDom(platform::XmlNode node) {
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "TxnType") {
            const std::string text = child.Text();
            if (text != "???") txn_type_ = EnumStringToCode(text, yweTxnType);
        } else if (name == "TxnID") {
            txn_id_ = child.Text();
        } else if (name == "TxnLineID") {
            txn_line_id_ = child.Text();
        } else if (name == "Memo") {
            memo_ = child.Text();
        } else if (name == "CheckNumber") {
            check_number_ = child.Text();
        } else if (name == "EntityRef") {
            ListRefAccess::FromRefNode(*entity_, child);
        } else if (name == "AccountRef") {
            ListRefAccess::FromRefNode(*account_, child);
        } else if (name == "PaymentMethodRef") {
            ListRefAccess::FromRefNode(*payment_method_, child);
        } else if (name == "ClassRef") {
            ListRefAccess::FromRefNode(*class_, child);
        } else if (name == "Amount") {
            amount_ = ParseQbAmount(child.Text());
        } else {
            IgnoreUnknownElement(kClassName, name);
        }
    }
    // Set last, once the fields are filled; from here on the guarded setters refuse changes.
    state_ = ywObjectStateClean;
}

// The TxnId alone decides the form. A line with a TxnId and an amount of 50.00 sends PaymentTxnID
// and, if known, PaymentTxnLineID, but neither the amount nor its account. qbXML expects child
// elements in a fixed order, so the calls must keep their sequence.
void DepositLine::WriteDepositLineAdd(xmlBldr& builder) const {
    builder.OpenAggregateOnly("DepositLineAdd");
    if (!txn_id_.empty()) {
        builder.CreateElement("PaymentTxnID", txn_id_);
        if (!txn_line_id_.empty()) builder.CreateElement("PaymentTxnLineID", txn_line_id_);
    } else {
        WriteListRef(*entity_, builder, "EntityRef", false, {});
        WriteListRef(*account_, builder, "AccountRef", false, {});
        builder.CreateElement("Memo", memo_);
        builder.CreateElement("CheckNumber", check_number_);
        WriteListRef(*payment_method_, builder, "PaymentMethodRef", false, {});
        WriteListRef(*class_, builder, "ClassRef", false, {});
        // A zero amount is left out rather than sent as 0.00.
        if (!amount_.IsZero()) builder.CreateElement("Amount", FormatQbAmount(amount_));
    }
    builder.EndAggregate("DepositLineAdd");
}

// Starts from an emptied error list, so repeated validation does not pile up entries. A line with
// neither a TxnId nor an account fails; either one is enough, whatever the amount.
bool DepositLine::ValidateDepositLine() {
    yxErrors& errors = *Errors();
    errors.Clear();
    if (txn_id_.empty() && account_->FullName().empty()) errors.Add(ErrorId::DepositLineIncomplete, {});
    return errors.Count() == 0;
}

// --- the lines ---------------------------------------------------------------------------

std::shared_ptr<yxErrors> DepositLines::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void DepositLines::RequireNew() const {
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
}

std::shared_ptr<DepositLine> DepositLines::Add(const NewDepositLine& values) {
    RequireNew();
    auto line = std::make_shared<DepositLine>();
    // The setters can raise on an unknown name, so the line is filled completely before it is
    // inserted; a refusal leaves the collection unchanged.
    line->SetTxnId(values.TxnId);
    line->SetTxnLineId(values.TxnLineId);
    line->SetAccount(values.Account);
    line->SetAmount(values.Amount);
    line->SetCheckNumber(values.CheckNumber);
    line->SetClass(values.Class);
    line->SetEntity(values.Entity);
    line->SetMemo(values.Memo);
    line->SetPaymentMethod(values.PaymentMethod);
    lines_.Insert(line, values.Before);
    // Attached only now, so the SetAmount call above did not reach the deposit. The single event
    // below comes after the insert, when Total() already counts this line.
    line->SetEventSink(sink_);
    RaiseTxnEvent(sink_, ywEventAmountChange);
    return line;
}

// Payment lines count with whatever amount they carry, so one whose amount was never set adds 0:
// lines of 100.00, 25.50 and an unset one give 125.50.
Amount DepositLines::Total() const {
    Amount total;
    for (const auto& line : lines_) total += line->GetAmount();
    return total;
}

void DepositLines::Remove(long position) {
    RequireNew();
    lines_.Remove(position);
    RaiseTxnEvent(sink_, ywEventAmountChange);
}

void DepositLines::Clear() {
    lines_.Clear();
    RaiseTxnEvent(sink_, ywEventAmountChange);
}

// Skips RequireNew, because the first parsed line makes the collection Clean and the following
// ones must still get in. The line gets no sink and no event is raised, as a parsed deposit keeps
// the total it was sent. Position 0 appends, which keeps the document order.
void DepositLines::AddParsedLine(platform::XmlNode node) {
    auto line = std::make_shared<DepositLine>();
    line->FromDom(node);
    state_ = ywObjectStateClean;
    lines_.Insert(std::move(line), 0);
}

void DepositLines::WriteLines(xmlBldr& builder) const {
    for (const auto& line : lines_) line->WriteDepositLineAdd(builder);
}

// --- the deposit -------------------------------------------------------------------------

std::span<const Field<Deposit>> Deposit::Fields() {
    using D = Deposit;
    static constexpr FieldGuard kFlagged = FieldGuard::Flagged();
    // One codec serves two rows, because the part is called CashBackInfoRet when read and
    // CashBackInfoAdd when sent; WriteCashBack receives the name to use as its element argument.
    static constexpr FieldCodec<D> kCashBack{&D::ReadCashBack, &D::WriteCashBack, &D::ClearCashBack};
    static constexpr Field<D> kRows[] = {
        TxnIdRow<D>(),
        TimeCreatedRow<D>(),
        TimeModifiedRow<D>(),
        EditSequenceRow<D>(),
        TxnDateRow<D>(WriteWhen::Always, kFlagged),
        {"DepositToAccountRef", &D::deposit_to_, kParse | kAdd},
        MemoRow<D>(kFlagged),
        {"DepositTotal", &D::total_, kParse},
        {"CashBackInfoRet", &kCashBack, kParse},
        // Only with an amount taken back.
        {"CashBackInfoAdd", &kCashBack, kAdd},
        {.element = "CurrencyRef", .slot = &D::currency_, .bodies = kParse | kAdd, .condition = &D::CurrencyNamed},
        // The rate travels only with multicurrency on, from qbXML 8.0.
        {.element = "ExchangeRate",
         .slot = &D::exchange_rate_,
         .bodies = kParse | kAdd,
         .when = WriteWhen::NotEmpty,
         .min_version = Amount::FromWhole(8),
         .condition = &D::MultiCurrency,
         .setter = kFlagged},
        LinesRow<D>(),
    };
    return kRows;
}

std::span<const TxnLineElement> Deposit::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"DepositLineRet", 0}};
    return kKinds;
}

// Hands the deposit's sink to its DepositLines, which passes it on to each line that Add creates.
Deposit::Deposit() : lines_(EventSink()) {}

bool Deposit::LineSet::IsLineEmpty(long position) const {
    const DepositLine& line = *lines_->Item(position);
    // A line with an account and a memo but a zero amount counts as empty too; only a TxnId keeps
    // a zero-amount line.
    return line.GetAmount().IsZero() && line.TxnId().empty();
}

// Resets all three cash-back fields. ReadCashBack sets only those whose elements it meets, so
// without a reset an absent Memo would leave the earlier text standing.
void Deposit::ClearCashBack(Deposit& deposit) {
    ListRefAccess::Clear(*deposit.cash_back_account_);
    deposit.cash_back_memo_.clear();
    deposit.cash_back_total_ = {};
}

void Deposit::ReadCashBack(Deposit& deposit, platform::XmlNode node) {
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "AccountRef") {
            ListRefAccess::FromRefNode(*deposit.cash_back_account_, child);
        } else if (name == "Memo") {
            deposit.cash_back_memo_ = child.Text();
        } else if (name == "Amount") {
            deposit.cash_back_total_ = ParseQbAmount(child.Text());
        }
    }
}

void Deposit::WriteCashBack(const Deposit& deposit, xmlBldr& builder, std::string_view element, Body body) {
    // An account or memo without an amount is no cash back.
    if (body != kAdd || deposit.cash_back_total_.IsZero()) return;
    builder.OpenAggregateOnly(element);
    WriteListRef(*deposit.cash_back_account_, builder, "AccountRef", false, {});
    builder.CreateElement("Memo", deposit.cash_back_memo_);
    builder.CreateElement("Amount", FormatQbAmount(deposit.cash_back_total_));
    builder.EndAggregate(element);
}

bool Deposit::CurrencyNamed(const Deposit& deposit, Body) {
    return LedgerCurrencyGate() && !deposit.currency_->FullName().empty();
}

// The lookup comes first, so an unknown name raises and an empty one returns before the deposit is
// marked. MarkDirty in turn precedes the store, so a stored deposit refuses with its old account
// intact.
void Deposit::SetDepositToAccount(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kDepositAccountRule, name);
    if (!ref) return;
    MarkDirty(true);
    deposit_to_ = std::move(ref);
}

void Deposit::SetCashBackAccount(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kDepositAccountRule, name);
    if (!ref) return;
    MarkDirty(true);
    cash_back_account_ = std::move(ref);
}

void Deposit::SetCashBackMemo(std::string memo) {
    MarkDirty(true);
    cash_back_memo_ = std::move(memo);
}

void Deposit::SetCurrencyType(std::string name) {
    if (LedgerCurrencyGate()) RenameRef(*currency_, std::move(name));
}

void Deposit::SetExchangeRate(double rate) {
    if (LedgerCurrencyGate()) Change(&Deposit::exchange_rate_, rate);
}

// For a new deposit the sum is taken afresh rather than adjusted: if a line goes from 100.00 to
// 150.00 beside one of 20.00, total_ becomes 170.00.
void Deposit::RecalculateTotals() {
    // A stored deposit keeps QuickBooks' total.
    if (ObjectState() == ywObjectStateNew) total_ = lines_.Lines()->Total();
}

// --- the collection ------------------------------------------------------------------------

Deposits::Pointer Deposits::Add(const NewDeposit& values) {
    Pointer deposit = BeginAddTyped();
    std::string account = values.DepositToAccount;
    // The company's default is used only when no account was given. Without an open company the
    // name stays empty, and SetDepositToAccount then changes nothing.
    if (account.empty()) {
        if (const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot) {
            account = company->DefaultBankAccount();
        }
    }
    deposit->SetDepositToAccount(account);
    deposit->SetMemo(values.Memo);
    // An absent date is not passed on, so it cannot overwrite the date the new deposit already
    // has.
    if (!values.TxnDate.IsNone()) deposit->SetTxnDate(values.TxnDate);
    deposit->SetCashBackAccount(values.CashBackAccount);
    deposit->SetCashBackMemo(values.CashBackMemo);
    deposit->SetCashBackTotal(values.CashBackTotal);
    // Reached only when every setter has accepted its value; an unknown account raises earlier, so
    // the deposit is not added.
    FinishAdd(deposit);
    return deposit;
}

}  // namespace quadrel
