// The chart of accounts: one account (Account) and the account list
// (Accounts, list type 1).
//
// An account sits in a tree of accounts of its own type; its FullName is
// its parent's FullName, ":" and its name, and the list also finds it by its
// number or by its number-and-name text ("1000 · Checking", a blank, the
// middle dot U+00B7 and a blank between them). Accounts are only ever added:
// QuickBooks takes no account changes from this library, so every field of
// a stored account refuses a change and its modify body is refused. The
// transactions and their lines check the type of the accounts they are
// given through yxAccountKind; the company root finds its default accounts
// with a short-lived list of its own; the exporter reads the chart through
// the master list. Queries keep the accounts loaded before when QuickBooks
// refuses them, and a load rebuilds every sub-account's FullName from the
// ListIDs of its ancestors in the same answer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/records/TxnCustomFields.h"

namespace quadrel {

class Account final : public ListObject<Account, HierarchicalListObject>,
                      public yxAccountKind,
                      public yxDataExtOwner {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Account",
        .class_name = "Account",
        .collection_context = "Account",
        .object_context = "Account",
        .mirror_table = "Account",
        .registry_key = "Account",
        .object_type = ywObjectTypeAccount,
        .list_type = ywListAccounts,
        .shape = ListShape::Hierarchical,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not supported",
        .list_object_modify_refusal = "XMLModify not supported",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Unescaping,
        // The lookup by full name goes without a request id, the one by
        // ListID with its own. IncludeDataExtensions asks every query for
        // the custom fields, not only the status queries and the lookup by
        // name: a caller who asked for them gets them whichever query loads
        // the accounts.
        .queries = {.full_name_lookup_with_request_id = false, .owner_ids = kAllQueries},
    };
    static std::span<const Field<Account>> Fields();

    Account();

    // --- names ----------------------------------------------------------------
    // Name alone without a number, else "1000 · Checking".
    std::string NameWithNumber() const;
    // With the company's account numbers on, every level's NameWithNumber
    // joined by ":" ("1000 · Assets:1100 · Cash"), else FullName. An
    // ancestor the master account list cannot find raises 0x800403EB.
    std::string FullNameWithNumber() const;

    // --- the fields (every setter: only while New, else 0x800403EA) ------------
    std::int32_t AccountType() const override { return account_type_; }
    void SetAccountType(std::int32_t account_type);
    const std::string& Number() const noexcept { return number_; }
    void SetNumber(std::string number) { Change(&Account::number_, std::move(number)); }
    const std::string& LastCheckNumber() const noexcept { return last_check_number_; }
    void SetLastCheckNumber(std::string number) { Change(&Account::last_check_number_, std::move(number)); }
    const std::string& BankNumber() const noexcept { return bank_number_; }
    void SetBankNumber(std::string number) { Change(&Account::bank_number_, std::move(number)); }
    const std::string& Description() const noexcept { return description_; }
    void SetDescription(std::string text) { Change(&Account::description_, std::move(text)); }
    Amount OpeningBalance() const noexcept { return opening_balance_; }
    void SetOpeningBalance(Amount balance) { Change(&Account::opening_balance_, balance); }
    OleDate OpeningBalanceDate() const noexcept { return opening_balance_date_; }
    void SetOpeningBalanceDate(OleDate date) { Change(&Account::opening_balance_date_, date); }
    void SetIsActive(bool active) override { Change(&Account::is_active_, active); }

    // --- read from QuickBooks ----------------------------------------------------
    Amount Balance() const noexcept { return balance_; }
    Amount TotalBalance() const noexcept { return total_balance_; }
    const std::string& CashFlowClassification() const noexcept { return cash_flow_classification_; }
    const std::string& SpecialAccountType() const noexcept { return special_account_type_; }
    std::int16_t TaxLineId() const noexcept { return tax_line_id_; }
    const std::string& TaxLineName() const noexcept { return tax_line_name_; }
    const std::string& CurrencyType() const { return currency_->FullName(); }
    const std::string& CDNTaxCode() const { return tax_code_->FullName(); }

    // The own Balance plus the balances of every sub-account below it,
    // found through the master account list (which may ask QuickBooks);
    // a child that cannot be found raises 0x800403EB.
    Amount RollUpBalances();

    // The application's custom-field values (owner type 1).
    std::shared_ptr<DataExtensions> ApplicationFields() { return custom_fields_.ApplicationFields(); }
    // Stores the changed application values of the account `list_id`; true
    // when that commit recorded errors.
    bool SaveDataExtensions(std::string_view list_id) override { return custom_fields_.CommitApplicationFields(list_id) != 0; }

    // --- framework interfaces ---------------------------------------------------------
    std::int32_t ObjectType() const override { return kDescriptor.object_type; }
    // The add and Ret bodies; an opening balance without a date is given
    // today's date first, in the account itself.
    std::int32_t XMLInsert(xmlBldr& builder) override;
    std::int32_t XMLQueryRs(xmlBldr& builder) override;
    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return nullptr; }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return ApplicationFields(); }

private:
    friend class Accounts;
    void SetSublevel(std::int16_t sublevel) noexcept { sublevel_ = sublevel; }

protected:
    void ValidateFields() override;
    // Checked in ValidateFields, ahead of the lengths.
    void ValidateParent() override {}

private:
    friend struct AccountRows;

    void DateTheOpeningBalance();
    Amount SumChildBalances();

    std::int32_t account_type_ = 0;
    std::string number_;
    std::string last_check_number_;
    std::string bank_number_;
    std::string description_;
    Amount balance_;
    Amount total_balance_;
    Amount opening_balance_;
    OleDate opening_balance_date_;
    std::string cash_flow_classification_;
    std::string special_account_type_;
    std::int16_t tax_line_id_ = 0;
    std::string tax_line_name_;
    std::shared_ptr<yxListObjectRef> tax_code_;
    std::shared_ptr<yxListObjectRef> currency_;
    TxnCustomFields custom_fields_{kDescriptor.object_type};
};

class Accounts final : public ListCollection<Account> {
public:
    // --- members by name, number or number-and-name ------------------------------------
    // A text key "1000 · Checking" is looked up as "Checking"; a key that is
    // not held but comes with a number (the whole text when it holds no
    // middle dot) gives the first member of that Number, or none. A missing
    // key without a number, and a text that begins with the dot, raise the
    // store's error.
    std::shared_ptr<yxListObject> Item(std::string_view key) override;
    std::shared_ptr<yxListObject> Item(long position) override { return ListCollectionBase::Item(position); }
    // True when Item finds a member; never raises.
    bool ItemExists(std::string_view key) const override;
    bool ItemExists(long position) const override { return ListCollectionBase::ItemExists(position); }
    // Item as an Account (none where Item gives none).
    Pointer Member(std::string_view key);
    Pointer Member(long position) { return ListCollection<Account>::Member(position); }

    // A new account in the master list (0x800403FD elsewhere), sent by
    // Commit; its level is the number of parts of `parent`.
    Pointer Add(std::int32_t account_type, std::string name, std::string parent = {}, std::string bank_number = {},
                std::string description = {}, bool is_active = true, std::string number = {},
                Amount opening_balance = {}, OleDate opening_balance_date = {});

    // --- queries (each returns Count; a refused query keeps the members) -------------------
    long GetAll(long max_returned = 0, std::string_view mdb_path = {}) override;
    long GetActive(long max_returned = 0, std::string_view mdb_path = {}) override;
    // The active accounts of one type (qbEnumAccountType; 0x800403EF for a
    // code that is none).
    long GetByAccountType(std::int32_t account_type, long max_returned = 0, std::string_view mdb_path = {});
    long GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned = 0, std::string_view mdb_path = {});
    // The member Item finds for the name, else the account fetched from
    // QuickBooks.
    std::shared_ptr<yxListObject> GetByFullName(std::string_view full_name) override {
        return GetByFullName(full_name, {});
    }
    Pointer GetByFullName(std::string_view full_name, std::string_view mdb_path);
    using ListCollection<Account>::GetByListID;

protected:
    // Parses every record, then files each account under the FullName its
    // ancestors' names in the same answer give it, and links the children.
    void LoadFromQueryRs(platform::XmlNode response) override;

private:
    long QueryByActiveStatus(std::string_view status, long max_returned, std::string_view mdb_path);
    // Files the parsed accounts, each under the FullName its ancestors'
    // names (found by the ListIDs of the parent references) give it, and
    // lists every loaded child under its loaded parent.
    void LinkChildrenByListID(const std::vector<std::shared_ptr<Account>>& parsed);
};

}  // namespace quadrel
