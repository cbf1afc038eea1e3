// Linked transactions: the other transactions QuickBooks reports as
// connected to the one read (the payments and credits applied to an
// invoice, a vendor's open bills and credits).
//
// The owning transaction clears its list at the start of a parse, hands it
// each LinkedTxn (or BillToPay, credit) element, and writes the entries back
// as LinkedTxn elements in its record form. Entries made with Add become the
// LinkToTxnID elements of the owner's add request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/engine/ListEngineTypes.h"
#include "library/framework/Amount.h"
#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "library/framework/OleDate.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

class txnLinkedTransaction {
public:
    static constexpr std::string_view kClassName = "txnLinkedTransaction";

    // True when the link's LinkType is anything but "AMTTYPE".
    bool IsQuantityLink() const noexcept { return is_quantity_link_; }
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    ywEnumObjectState ObjectState() const noexcept { return state_; }
    std::shared_ptr<yxErrors> Errors();
    const std::string& TxnId() const noexcept { return txn_id_; }
    void SetTxnId(std::string id);
    const std::string& TxnLineId() const noexcept { return txn_line_id_; }
    void SetTxnLineId(std::string id);
    // A code of the catalogue's "TxnType" enumeration (qbEnumLinkedTxnType);
    // 0 until parsed.
    std::int32_t TxnType() const noexcept { return txn_type_; }
    OleDate TxnDate() const noexcept { return txn_date_; }
    const std::string& RefNumber() const noexcept { return ref_number_; }
    Amount GetAmount() const noexcept { return amount_; }
    // Only a New entry takes a different amount (0x800403EA otherwise).
    void SetAmount(Amount amount);

private:
    friend class txnLinkedTransactions;
    friend class LineAccess;
    // Reads a LinkedTxn, BillToPay or credit element; the entry ends Clean.
    void ReadLinkedTxn(platform::XmlNode node);
    void WriteLinkedTxn(xmlBldr& builder) const;

    void MarkChanged() noexcept {
        if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
    }
    std::string txn_id_;
    std::string txn_line_id_;
    std::int32_t txn_type_ = 0;
    OleDate txn_date_;
    std::string ref_number_;
    Amount amount_;
    bool is_quantity_link_ = false;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_;
    UserDataValue user_data_;
};

class txnLinkedTransactions {
public:
    static constexpr std::string_view kClassName = "txnLinkedTransactions";
    using Entry = std::shared_ptr<txnLinkedTransaction>;

    // The stored state; a Clean list with an entry that is not Clean reads
    // Dirty.
    ywEnumObjectState ObjectState() const noexcept;
    std::shared_ptr<yxErrors> Errors();
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view txn_id) const { return entries_.Contains(txn_id); }
    // By 1-based position or by the TxnID of a parsed entry.
    const Entry& Item(long position) const { return entries_.Item(position); }
    const Entry& Item(std::string_view txn_id) const { return entries_.Item(txn_id); }
    long Count() const noexcept { return entries_.Count(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    // Empties the list, which becomes Dirty.
    void Clear();
    // A New entry for the owner's add request. A New list stays New, so the
    // entry can still be removed before the owner is committed.
    Entry Add(std::string txn_id, std::string txn_line_id = {});
    // Only while the list is New (0x800403EA otherwise).
    void Remove(long position);
    void Remove(std::string_view txn_id);

private:
    friend class LinkedTxnSet;
    friend class LineAccess;
    void SetOwnerType(std::int32_t object_type) noexcept { owner_type_ = object_type; }
    std::int32_t OwnerType() const noexcept { return owner_type_; }
    // Reads one element into a new entry, filed under its TxnID when it has
    // one (a TxnID already filed raises the duplicate-key error, unless the
    // entry filed under it links a transaction of another kind: the new one
    // is then kept without a key).
    void AddParsedLine(platform::XmlNode node);
    // Empties the list for the owner's parse; the state stays.
    void ClearForParse() noexcept { entries_.Clear(); }
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    void WriteLines(xmlBldr& builder) const;

    void RequireNew() const;

    platform::KeyedCollection<Entry> entries_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::int32_t owner_type_ = 0;
    std::shared_ptr<yxErrors> errors_;
};

}  // namespace quadrel
