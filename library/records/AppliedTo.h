// The applications of a payment to open transactions, and the credits
// applied with each.
//
// A received payment or a bill payment owns one txnAppliedTos list
// (AppliedToTxns). Each txnAppliedTo names the transaction paid, the amount
// paid on it, an optional discount with its account and the credits
// (txnDetailLines) applied to the same transaction. The payment parses
// AppliedToTxnRet records into the list, writes AppliedToTxnAdd elements
// (with SetCredit inside) into its add request, and recomputes its totals
// when the list reports an amount change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/ListEngineTypes.h"
#include "library/engine/TxnEventSink.h"
#include "library/framework/Amount.h"
#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "library/framework/OleDate.h"
#include "library/records/LineSupport.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// --- credits -------------------------------------------------------------------------

class txnDetailLine {
public:
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    std::shared_ptr<yxErrors> Errors();
    const std::string& CreditTxnID() const noexcept { return credit_txn_id_; }
    void SetCreditTxnID(std::string id) { credit_txn_id_ = std::move(id); }
    Amount GetAmount() const noexcept { return amount_; }
    void SetAmount(Amount amount) noexcept { amount_ = amount; }
    bool AsCredit() const noexcept { return as_credit_; }
    void SetAsCredit(bool flag) noexcept { as_credit_ = flag; }

private:
    friend class txnDetailLines;
    friend class txnAppliedTo;
    void WriteCredit(xmlBldr& builder) const;
    bool CheckCredit();

    std::string credit_txn_id_;
    Amount amount_;
    bool as_credit_ = false;
    std::shared_ptr<yxErrors> errors_;
    UserDataValue user_data_;
};

class txnDetailLines {
public:
    using Entry = std::shared_ptr<txnDetailLine>;

    ywEnumObjectState ObjectState() const noexcept { return ywObjectStateNew; }
    std::shared_ptr<yxErrors> Errors();
    // A credit keyed by its id; a second credit of the same id raises the
    // duplicate-key error and the list is left as it was.
    Entry AddCredit(std::string credit_txn_id = {}, Amount applied_amount = {});
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view id) const { return credits_.Contains(id); }
    const Entry& Item(long position) const { return credits_.Item(position); }
    const Entry& Item(std::string_view id) const { return credits_.Item(id); }
    long Count() const noexcept { return credits_.Count(); }
    auto begin() const { return credits_.begin(); }
    auto end() const { return credits_.end(); }
    void Clear() noexcept { credits_.Clear(); }
    void Remove(long position) { credits_.Remove(position); }
    void Remove(std::string_view id) { credits_.Remove(id); }

private:
    friend class txnAppliedTo;
    void WriteCredits(xmlBldr& builder) const;
    Amount Total() const noexcept;

    platform::KeyedCollection<Entry> credits_;
    std::shared_ptr<yxErrors> errors_;
};

// --- applications --------------------------------------------------------------------

class txnAppliedTo {
public:
    static constexpr std::string_view kClassName = "txnAppliedTo";

    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    std::shared_ptr<yxErrors> Errors();
    const std::string& TxnId() const noexcept { return txn_id_; }
    void SetTxnId(std::string id) { txn_id_ = std::move(id); }
    std::int32_t TxnType() const noexcept { return txn_type_; }
    void SetTxnType(std::int32_t type) noexcept { txn_type_ = type; }
    OleDate TxnDate() const noexcept { return txn_date_; }
    void SetTxnDate(OleDate date) noexcept { txn_date_ = date; }
    const std::string& RefNumber() const noexcept { return ref_number_; }
    void SetRefNumber(std::string ref) { ref_number_ = std::move(ref); }
    Amount BalanceRemaining() const noexcept { return balance_remaining_; }
    void SetBalanceRemaining(Amount amount) noexcept { balance_remaining_ = amount; }
    Amount DiscountAmount() const noexcept { return discount_amount_; }
    void SetDiscountAmount(Amount amount) noexcept { discount_amount_ = amount; }
    const std::string& DiscountAccount() const;
    // The account must be of an income or expense type; only while New.
    void SetDiscountAccount(std::string full_name);
    Amount GetAmount() const noexcept { return amount_; }
    // Only while New (a value equal to the present one does nothing);
    // reports the change to the payment, and keeps the amount it had when
    // the payment refuses the new total.
    void SetAmount(Amount amount);
    std::shared_ptr<txnDetailLines> Credits();
    // Parses an AppliedToTxnRet record; the line ends Clean.
    void FromDom(platform::XmlNode node);
    ywEnumObjectState ObjectState() const noexcept { return state_; }

private:
    friend class txnAppliedTos;
    friend class LineAccess;
    void SetOwnerType(std::int32_t object_type) noexcept { owner_type_ = object_type; }
    void SetEventSink(std::shared_ptr<yxEventSink> sink) { sink_ = std::move(sink); }
    void WriteAppliedTo(xmlBldr& builder, bool as_ret);
    bool ValidateCredits();
    Amount CreditsTotal() const noexcept { return credits_ ? credits_->Total() : Amount{}; }

    void RequireNew() const;
    yxListObjectRef& DiscountRef() const;

    std::string txn_id_;
    std::int32_t txn_type_ = 0;
    OleDate txn_date_;
    std::string ref_number_;
    Amount balance_remaining_;
    Amount amount_;
    Amount discount_amount_;
    mutable std::shared_ptr<yxListObjectRef> discount_account_;
    std::shared_ptr<txnDetailLines> credits_;
    std::shared_ptr<yxErrors> errors_;
    UserDataValue user_data_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::int32_t owner_type_ = 0;
    std::shared_ptr<yxEventSink> sink_;  // the owner's relay; none until the owner hands it down
};

class txnAppliedTos {
public:
    static constexpr std::string_view kClassName = "txnAppliedTos";
    using Entry = std::shared_ptr<txnAppliedTo>;

    ywEnumObjectState ObjectState() const noexcept { return state_; }
    std::shared_ptr<yxErrors> Errors();
    // Only while the list is New; a bad discount account, or a payment that
    // refuses the new total (more than its amount), adds nothing.
    Entry Add(std::string txn_id = {}, Amount payment_amount = {}, Amount discount_amount = {},
              std::string discount_account = {});
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    const Entry& Item(long position) const;
    long Count() const noexcept { return static_cast<long>(lines_.size()); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    void Clear() noexcept { lines_.clear(); }
    Amount TotalDiscounts() const noexcept;
    Amount TotalCredits() const noexcept;
    Amount Total() const noexcept;
    // Only while the list is New.
    void Remove(long position);

private:
    friend class AppliedToSet;
    friend class LineAccess;
    void SetEventSink(std::shared_ptr<yxEventSink> sink) { sink_ = std::move(sink); }
    void SetOwnerType(std::int32_t object_type) noexcept { owner_type_ = object_type; }
    void AddParsedLine(platform::XmlNode node);
    void WriteLines(xmlBldr& builder, bool as_ret) const;

    void RequireNew() const;

    std::vector<Entry> lines_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_;
    std::shared_ptr<yxEventSink> sink_;  // the owner's relay; none until the owner hands it down
    std::int32_t owner_type_ = 0;
};

}  // namespace quadrel
