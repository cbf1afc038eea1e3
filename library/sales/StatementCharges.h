// Statement charges: single items charged to customers' accounts.
//
// A StatementCharge is one QuickBooks statement charge (qbXML kind
// "Charge"): one item charged to a customer, posted to a receivables
// account and shown on the customer's statement. It is flat: its one line
// (item, quantity, rate, amount, description) lives in its own fields, and
// it has no line collections, addresses, totals, terms or events. The item
// brings its sales price and description; quantity, rate and amount keep
// Amount = Rate x Quantity, the last one set deciding which is derived.
// Its references are looked up before they are stored. A stored charge
// refuses every change at qbXML 2.0 and below, where QuickBooks cannot
// modify charges. Validate has no rules, and the charge writes no record
// body of its own. It has no public custom fields, only the application's.
//
// StatementCharges is its collection: queries by date, entity, account,
// id and all (qbXML has no line items for charges, linked transactions
// from 3.0 and a paid status, through the template's queries, from 4.0),
// commit and delete, and Add, which sets
// its values in a fixed order so that the item's defaults come first.
// Members carry no keys, except that a charge fetched by GetByTxnID is
// filed under its TxnID. No custom field is saved after a commit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/engine/TxnObject.h"
#include "library/records/TxnCustomFields.h"

namespace quadrel {

class StatementCharges;

class StatementCharge final : public TxnObject<StatementCharge> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "Charge",
        .class_name = "Charge",
        .mirror_table = "Charge",
        .object_type = ywObjectTypeCharge,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::Position,
        .master_getter = "StatementCharges",
        .guard = TxnGuard::Flagged,
        .refusal_level = RefusalLevel::AtOrBelow2_0,
        .failure_field = TxnFailureField::CollectionKey,
        .lines_required = false,
        .linked_txns_from = Amount::FromWhole(3),
        .paid_status_from = Amount::FromWhole(4),
        .saves_custom_fields = false,
        .queries_take_line_items = false,
    };
    static std::span<const Field<StatementCharge>> Fields();
    static std::span<const TxnLineElement> LineKinds() { return {}; }

    StatementCharge();

    void SetTxnDate(OleDate date) { Change(&StatementCharge::txn_date_, date); }
    // Requests carry RefNumber from now on, also an empty one.
    void SetRefNumber(std::string ref_number) {
        Change(&StatementCharge::ref_number_, std::move(ref_number));
        MarkRefNumberSet();
    }
    // A customer of the company (0x800407E2 when unknown); an empty name
    // changes nothing.
    const std::string& Customer() const noexcept { return customer_->FullName(); }
    void SetCustomer(std::string_view name);
    // A service, inventory, non-inventory or other-charge item (0x800407D1
    // when unknown, 0x800407D2 for any other kind, which keeps the item,
    // rate, description, quantity and amount as they were): its sales price
    // (0 for a percentage) and sales description, a quantity of 1 when
    // there was none, and the amount from them.
    const std::string& Item() const noexcept { return item_->FullName(); }
    void SetItem(std::string_view name);
    // Quantity and Rate give the amount; Amount gives the rate, and a
    // quantity of 1 when there was none. Both read as QuickBooks holds
    // them (five decimals and more than an amount keeps).
    double Quantity() const noexcept { return quantity_; }
    void SetQuantity(Amount quantity);
    double Rate() const noexcept { return rate_; }
    void SetRate(Amount rate);
    Amount GetAmount() const noexcept { return amount_; }
    void SetAmount(Amount amount);
    const std::string& Description() const noexcept { return description_; }
    void SetDescription(std::string text) { Change(&StatementCharge::description_, std::move(text)); }
    // A receivables account of the company: 0x800407E3 when there is none
    // of that name (an empty name too), 0x800407E4 for another type.
    const std::string& ARAccount() const noexcept { return ar_account_->FullName(); }
    void SetARAccount(std::string_view name);
    // A class of the company (0x800407DD when unknown); empty clears it.
    const std::string& Class() const noexcept { return class_->FullName(); }
    void SetClass(std::string_view name);
    OleDate BilledDate() const noexcept { return billed_date_; }
    void SetBilledDate(OleDate date) { Change(&StatementCharge::billed_date_, date); }
    OleDate DueDate() const noexcept { return due_date_; }
    void SetDueDate(OleDate date) { Change(&StatementCharge::due_date_, date); }
    // From qbXML 3.0 (0x800403ED below); the name is not looked up.
    const std::string& OverrideItemAccount() const noexcept { return override_item_account_->FullName(); }
    void SetOverrideItemAccount(std::string name);
    // As QuickBooks answered; no request carries them.
    bool IsPaid() const noexcept { return is_paid_; }
    void SetIsPaid(bool paid) { Change(&StatementCharge::is_paid_, paid); }
    Amount BalanceRemaining() const noexcept { return balance_remaining_; }
    void SetBalanceRemaining(Amount balance) noexcept { balance_remaining_ = balance; }

    // The session's registered owner id and the charge's type at every read.
    std::shared_ptr<DataExtensions> ApplicationFields() { return custom_fields_.ApplicationFields(); }
    // Stores the changed application values for `txn_id`; true when that
    // recorded errors.
    bool SaveDataExtensions(std::string_view txn_id) override;
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return custom_fields_.ApplicationFields(); }

    // A charge has no record body of its own.
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

protected:
    // A parsed charge is known by its TxnID.
    void AfterParse() override { SetCollectionKey(TxnId()); }

private:
    friend class StatementCharges;
    static const FieldCodec<StatementCharge> kQuantityField;
    static const FieldCodec<StatementCharge> kRateField;
    // Amount = Rate x Quantity, to four decimals.
    void RecalculateAmount();

    std::shared_ptr<yxListObjectRef> customer_ = yxListObjectRef::Make(ywListCustomers);
    std::shared_ptr<yxListObjectRef> item_ = yxListObjectRef::Make(ywListItems);
    std::shared_ptr<yxListObjectRef> ar_account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> class_ = yxListObjectRef::Make(ywListClasses);
    std::shared_ptr<yxListObjectRef> override_item_account_ = yxListObjectRef::Make(ywListAccounts);
    double quantity_ = 0, rate_ = 0;
    // The quantity and rate QuickBooks answered, while the charge holds them.
    std::optional<double> quantity_as_read_, rate_as_read_;
    Amount amount_, balance_remaining_;
    std::string description_;
    OleDate billed_date_, due_date_;
    bool is_paid_ = false;
    TxnCustomFields custom_fields_;
};

// The values of a new charge.
struct NewStatementCharge {
    std::optional<std::string> ARAccount{}, Customer{}, RefNumber{}, Item{}, Description{};
    std::optional<quadrel::Amount> Rate{}, Amount{};
    std::optional<double> Quantity{};
    std::optional<OleDate> TxnDate{}, BilledDate{}, DueDate{};
    std::optional<quadrel::Amount> BalanceRemaining{};
    std::optional<std::string> Class{};
};

class StatementCharges final : public TxnCollection<StatementCharge> {
public:
    // A new charge (master collection only: 0x800403FD, before any value
    // is applied) into the company's first receivables account, dated
    // today. In this order: the customer, the account, the item (with its
    // price and description), the description, quantity, rate and amount
    // given (each only when not empty or 0), then the balance, billed date,
    // class, due date and reference number, given or not (so an empty
    // reference number is sent), and the date given. A refused value raises
    // and nothing is added.
    Pointer Add(const NewStatementCharge& values = {});

    // From qbXML 3.0 (0x800403ED below).
    void SetIncludeLinkedTxns(bool include);

    // The queries; each replaces the members with the charges of the
    // response (a database path hands it to the mirror instead) and
    // returns the member count.
    long GetByDateMacro(std::int32_t date_macro, long max_returned = 0, std::string_view mdb_path = {}) {
        return TxnCollection::GetByDateMacro(date_macro, false, max_returned, qbPaidStatusAll, mdb_path);
    }
    long GetByDateSpan(OleDate from_date, OleDate to_date, bool use_modified_date = false, long max_returned = 0,
                       std::string_view mdb_path = {}) {
        return TxnCollection::GetByDateSpan(from_date, to_date, use_modified_date, false, max_returned,
                                            qbPaidStatusAll, mdb_path);
    }
    long GetByEntity(std::span<const std::string> entities, bool with_children, long max_returned = 0,
                     std::string_view mdb_path = {}) {
        return TxnCollection::GetByEntity(entities, with_children, false, max_returned, qbPaidStatusAll, mdb_path);
    }
    long GetByAccount(std::span<const std::string> accounts, bool with_children, long max_returned = 0,
                      std::string_view mdb_path = {}) {
        return TxnCollection::GetByAccount(accounts, with_children, false, max_returned, qbPaidStatusAll, mdb_path);
    }
    long GetAll(long max_returned = 0, std::string_view mdb_path = {}) {
        return TxnCollection::GetAll(false, max_returned, qbPaidStatusAll, mdb_path);
    }
    void GetMultiple(std::span<const std::string> txn_ids, std::string_view mdb_path = {}) {
        TxnCollection::GetMultiple(txn_ids, false, mdb_path);
    }
    Pointer GetByTxnID(std::string_view txn_id, std::string_view mdb_path = {}) {
        return TxnCollection::GetByTxnID(txn_id, false, mdb_path);
    }
    long GetBySingleEntity(std::string_view entity, bool with_children, std::string_view mdb_path = {}) {
        return TxnCollection::GetBySingleEntity(entity, with_children, false, mdb_path);
    }
    long GetBySingleAccount(std::string_view account, bool with_children, std::string_view mdb_path = {}) {
        return TxnCollection::GetBySingleAccount(account, with_children, false, qbPaidStatusAll, mdb_path);
    }

private:
    // QuickBooks voids no charges and finds none by reference number here.
    using TxnCollectionBase::GetByEntityV;
    using TxnCollectionBase::GetByRefNumber;
    using TxnCollectionBase::GetByRefNumberMatch;
    using TxnCollectionBase::Void;
};

}  // namespace quadrel
