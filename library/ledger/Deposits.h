// Deposits: money put into a bank account.
//
// A Deposit is one QuickBooks bank deposit: the account deposited into, a
// date and a memo, its lines, an optional cash-back part (an account, a
// memo and the amount taken back out) and, behind the currency gate, a
// currency and an exchange rate. A deposit can only be added: a stored one
// refuses every change that would need a modify, and its modify body
// raises. A new deposit's Total follows its lines; a parsed one keeps
// QuickBooks' DepositTotal.
//
// A DepositLine deposits either a payment QuickBooks holds for deposit
// (named by the TxnId and TxnLineId of its source, as the funds waiting for
// deposit give them; such a line sends nothing else) or an amount received
// from a name into an account, with a memo, a check number, a payment
// method and a class. Its references are looked up as they are set. Amount
// changes reach the deposit through its event relay. DepositLines holds
// the lines of one deposit by position; a parsed deposit's lines take no
// new ones.
//
// Deposits is the collection: the template's queries (a paid status other
// than all is refused: qbXML's deposit query has none), delete and
// void, and a commit of the new deposits. Add gives a new deposit the
// company's first bank account unless one is given, and the thread's next
// temporary id ("Deposit" and the count shared with journal entries and
// credit memos), which stays its key after the add.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/engine/TxnEventSink.h"
#include "library/ledger/LedgerTxn.h"
#include "library/records/LineList.h"

namespace quadrel {

class DepositLine {
public:
    static constexpr std::string_view kClassName = "DepositLine";

    DepositLine();

    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    // Made on first use; filled by the deposit's Validate.
    std::shared_ptr<yxErrors> Errors();

    // The source of a payment line (qbEnumTxnType, its TxnID and the
    // TxnLineID of the payment in it): stored without any check or marking.
    std::int32_t TxnType() const noexcept { return txn_type_; }
    void SetTxnType(std::int32_t type) noexcept { txn_type_ = type; }
    const std::string& TxnId() const noexcept { return txn_id_; }
    void SetTxnId(std::string id) { txn_id_ = std::move(id); }
    const std::string& TxnLineId() const noexcept { return txn_line_id_; }
    void SetTxnLineId(std::string id) { txn_line_id_ = std::move(id); }

    // The looked-up references (only while New: 0x800403EA otherwise); an
    // empty name clears. A name of no entity raises 0x800407DA, of no
    // account 0x800403F6 (a non-posting one 0x8004070F), of no payment
    // method 0x800407EC, of no class 0x800407DD; the old one stays.
    const std::string& Entity() const noexcept { return entity_->FullName(); }
    void SetEntity(std::string_view name);
    const std::string& Account() const noexcept { return account_->FullName(); }
    void SetAccount(std::string_view name);
    const std::string& PaymentMethod() const noexcept { return payment_method_->FullName(); }
    void SetPaymentMethod(std::string_view name);
    const std::string& Class() const noexcept { return class_->FullName(); }
    void SetClass(std::string_view name);
    // Only while New.
    const std::string& Memo() const noexcept { return memo_; }
    void SetMemo(std::string memo);
    const std::string& CheckNumber() const noexcept { return check_number_; }
    void SetCheckNumber(std::string number);

    // A different amount (only while New) reaches the deposit's total.
    Amount GetAmount() const noexcept { return amount_; }
    void SetAmount(Amount amount);
    // "#,##0.00", or "" for 0.
    std::string AmountAsString() const;
    // "" is 0; a text that is not a number raises 0x80040404. Neither
    // marks the line; the deposit's total follows.
    void SetAmountAsString(std::string_view text);

    // Reads a DepositLineRet element; the line ends Clean. A TxnType that
    // is neither "???" nor a transaction type raises the catalogue's error.
    void FromDom(platform::XmlNode node);
    ywEnumObjectState ObjectState() const noexcept { return state_; }

private:
    friend class DepositLines;
    friend class Deposit;  // its line set
    void SetEventSink(std::shared_ptr<yxEventSink> sink) { sink_ = std::move(sink); }
    // One DepositLineAdd: a payment line names its payment alone; a free
    // line its name, account, memo, check number, payment method, class and
    // (when not 0) its amount.
    void WriteDepositLineAdd(xmlBldr& builder) const;
    // A line needs a TxnId or an account (0x80040B4A).
    bool ValidateDepositLine();

    void RequireNew() const;
    // Replaces `ref` with one of `rule`'s list named `name`.
    void SetReference(std::shared_ptr<yxListObjectRef>& ref, const ValidatedRef& rule, std::string_view name);

    std::int32_t txn_type_ = 0;
    std::string txn_id_, txn_line_id_;
    std::shared_ptr<yxListObjectRef> entity_, account_, payment_method_, class_;
    std::string memo_, check_number_;
    Amount amount_;
    std::shared_ptr<yxErrors> errors_;
    ywEnumObjectState state_ = ywObjectStateNew;
    UserDataValue user_data_;
    std::shared_ptr<yxEventSink> sink_;
};

// The values of a new deposit line: a payment line names its TxnId (and
// TxnLineId), a free line the rest; Before 0 appends.
struct NewDepositLine {
    std::string TxnId{}, TxnLineId{}, Account{};
    quadrel::Amount Amount{};
    std::string CheckNumber{}, Class{}, Entity{}, Memo{}, PaymentMethod{};
    long Before = 0;
};

class DepositLines {
public:
    static constexpr std::string_view kClassName = "DepositLines";

    ywEnumObjectState ObjectState() const noexcept { return state_; }
    // Made on first use; nothing fills it.
    std::shared_ptr<yxErrors> Errors();

    // A new line with the values given, through the line's setters (a
    // refusal adds nothing), ahead of position Before or at the end; it
    // reports its amount changes to the deposit. Only while the lines are
    // New (0x800403EA otherwise).
    std::shared_ptr<DepositLine> Add(const NewDepositLine& values = {});
    bool ItemExists(long position) const noexcept { return lines_.Exists(position); }
    const std::shared_ptr<DepositLine>& Item(long position) const { return lines_.Item(position); }
    long Count() const noexcept { return lines_.Count(); }
    // The sum of the lines' amounts, at each call.
    Amount Total() const;
    // Only while New (0x800403EA otherwise); the deposit's total follows.
    void Remove(long position);
    // Empties the lines; the deposit's total follows.
    void Clear();
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    friend class Deposit;  // its line set
    void SetEventSink(std::shared_ptr<yxEventSink> sink) { sink_ = std::move(sink); }
    // A DepositLineRet element at the end; the lines are Clean from then on.
    void AddParsedLine(platform::XmlNode node);
    // Empties the lines for a parse, telling no one.
    void ClearForParse() noexcept { lines_.Clear(); }
    void WriteLines(xmlBldr& builder) const;

    void RequireNew() const;

    LineList<DepositLine> lines_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_;
    std::shared_ptr<yxEventSink> sink_;
};

class Deposit final : public TxnObject<Deposit, LedgerTxnBase> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "Deposit",
        .class_name = "Deposit",
        .mirror_table = "Deposit",
        .object_type = ywObjectTypeDeposit,
        .keying = TxnKeying::ByTxnId,
        .validate_field = TxnValidateField::Position,
        .modifiable = false,
        .master_getter = "Deposits",
        .guard = TxnGuard::NewOnly,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = false,
        .queries_take_ref_number = false,
        .renumbers_members = false,
        .temporary_ids = true,
        .failure_field = TxnFailureField::CollectionKey,
        .no_lines_field = "DepositLines",
        .single_name_queries_count = false,
        .given_member_failure_at_zero = true,
    };
    static std::span<const Field<Deposit>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    Deposit();

    // An account of the company, looked up: a name of none raises
    // 0x800407E3; an empty name changes nothing. Only while New.
    const std::string& DepositToAccount() const noexcept { return deposit_to_->FullName(); }
    void SetDepositToAccount(std::string_view name);
    const std::string& CashBackAccount() const noexcept { return cash_back_account_->FullName(); }
    void SetCashBackAccount(std::string_view name);
    // Only while New (0x800403EA otherwise).
    void SetTxnDate(OleDate date) { Change(&Deposit::txn_date_, date); }
    void SetMemo(std::string memo) { Change(&Deposit::memo_, std::move(memo)); }
    const std::string& CashBackMemo() const noexcept { return cash_back_memo_; }
    void SetCashBackMemo(std::string memo);
    // The amount taken back; 0 sends no cash-back part. Stored unchecked.
    Amount CashBackTotal() const noexcept { return cash_back_total_; }
    void SetCashBackTotal(Amount total) noexcept { cash_back_total_ = total; }
    // A new deposit's lines' sum; QuickBooks' DepositTotal of a parsed one.
    Amount Total() const noexcept { return total_; }
    const std::shared_ptr<quadrel::DepositLines>& DepositLines() const noexcept { return lines_.Lines(); }
    // No operation sets it.
    std::int32_t TxnState() const noexcept { return 0; }

    // Behind the currency gate only (else nothing happens): the currency's
    // FullName (not looked up, no marking), and the rate (only while New).
    const std::string& CurrencyType() const noexcept { return currency_->FullName(); }
    void SetCurrencyType(std::string name);
    double ExchangeRate() const noexcept { return exchange_rate_; }
    void SetExchangeRate(double rate);

    // A deposit has no record of its own in the library's record file.
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

protected:
    std::span<TxnLineSet* const> LineSets() override { return sets_; }
    void RecalculateTotals() override;

private:
    static void ReadCashBack(Deposit& deposit, platform::XmlNode node);
    static void ClearCashBack(Deposit& deposit);
    static void WriteCashBack(const Deposit& deposit, xmlBldr& builder, std::string_view element, Body body);
    static bool CurrencyNamed(const Deposit& deposit, Body);
    static bool MultiCurrency(const Deposit&, Body) { return LedgerMultiCurrencyOn(); }

    class LineSet final : public TxnLineSet {
    public:
        explicit LineSet(const std::shared_ptr<yxEventSink>& sink) { lines_->SetEventSink(sink); }
        const std::shared_ptr<quadrel::DepositLines>& Lines() const noexcept { return lines_; }
        long LineCount() const override { return lines_->Count(); }
        void ClearLines() override { lines_->ClearForParse(); }
        void AddParsedLine(platform::XmlNode node, bool) override { lines_->AddParsedLine(node); }
        bool ValidateLine(long position) override { return lines_->Item(position)->ValidateDepositLine(); }
        // Empty: no amount and no payment named. A trailing payment line
        // without an amount stays, where dropping every zero-amount line
        // after the last one with an amount would lose the payment it
        // deposits (the deposit line takes its amount from the payment).
        bool IsLineEmpty(long position) const override;
        void RemoveLine(long position) override { lines_->Remove(position); }
        void SetLinesClean() override {}  // the first parsed line does it
        bool LinesDirty() const override { return false; }
        void WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) override {
            if (!as_ret && !mod_mode) lines_->WriteLines(builder);
        }

    private:
        std::shared_ptr<quadrel::DepositLines> lines_ = std::make_shared<quadrel::DepositLines>();
    };

    std::shared_ptr<yxListObjectRef> deposit_to_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> cash_back_account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> currency_ = yxListObjectRef::Make(ywListCurrencies);
    std::string cash_back_memo_;
    Amount total_, cash_back_total_;
    double exchange_rate_ = 0;
    LineSet lines_;
    TxnLineSet* sets_[1] = {&lines_};
};

// The values of a new deposit; an empty account takes the company's first
// bank account, a date of 0 today.
struct NewDeposit {
    std::string DepositToAccount{}, Memo{};
    OleDate TxnDate{};
    std::string CashBackAccount{}, CashBackMemo{};
    Amount CashBackTotal{};
};

class Deposits final : public TxnCollection<Deposit> {
public:
    // A new deposit (master collection only: 0x800403FD) under the thread's
    // next temporary id. An unknown account raises 0x800407E3 and nothing
    // is added. Lines are added through its DepositLines.
    Pointer Add(const NewDeposit& values = {});
};

}  // namespace quadrel
