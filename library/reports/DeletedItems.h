// The list entries and transactions deleted from the company.
//
// DeletedItems asks QuickBooks for deleted entries, all of them or those of
// one object type, optionally within a range of deletion dates, and holds
// the answer as DeletedItem records: the kind of the deleted entry, its
// ListID or TxnID, when it was made and deleted, and its full name or
// reference number. The database mirror removes deleted rows with it; the
// exporter lists deleted bills. A refused query leaves its status in Errors
// (a query that finds nothing is no error). Clients create it directly; it
// belongs to no company root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/framework/Errors.h"
#include "library/framework/OleDate.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// One deleted entry.
class DeletedItem {
public:
    // The object type of the entry (ywEnumListObjectType; both kinds of
    // bill payment are 42).
    std::int32_t DeletedObjectType() const noexcept { return object_type_; }
    const std::string& ListOrTxnId() const noexcept { return id_; }
    OleDate TimeCreated() const noexcept { return time_created_; }
    OleDate TimeDeleted() const noexcept { return time_deleted_; }
    const std::string& FullNameOrRefNumber() const noexcept { return name_; }

private:
    friend class DeletedItems;
    // Reads a ListDeletedRet or TxnDeletedRet record. A delete type the
    // catalogue does not know raises 0x800403F0.
    void ParseRet(platform::XmlNode record);

    std::int32_t object_type_ = 0;
    std::string id_;
    OleDate time_created_;
    OleDate time_deleted_;
    std::string name_;
};

class DeletedItems {
public:
    DeletedItems();
    ~DeletedItems();
    DeletedItems(const DeletedItems&) = delete;
    DeletedItems& operator=(const DeletedItems&) = delete;

    std::shared_ptr<yxErrors> Errors();
    // By 1-based position; members have no keys.
    const std::shared_ptr<DeletedItem>& Item(long position) const { return members_.Item(position); }
    // A text never finds a member: the collection's error for an unknown key.
    const std::shared_ptr<DeletedItem>& Item(std::string_view key) const { return members_.Item(key); }
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view) const noexcept { return false; }
    long Count() const noexcept { return members_.Count(); }
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }
    void Clear() noexcept { members_.Clear(); }

    // The entries deleted between the two dates (0: open; only the day is
    // sent), of `object_type` (0: every list and transaction type). Lists
    // come first. A type the catalogue does not hold raises 0x800403EF and
    // sends nothing. Returns Count.
    std::int32_t GetByDateSpan(OleDate from_date, OleDate to_date, std::int32_t object_type = 0);
    std::int32_t GetAll(std::int32_t object_type = 0) { return GetByDateSpan({}, {}, object_type); }

    // True for the object types asked for as deleted list entries.
    static bool IsListObjectType(std::int32_t object_type) noexcept;

private:
    void LoadFromQueryRs(platform::XmlNode response);
    xmlBldr& Builder();

    platform::KeyedCollection<std::shared_ptr<DeletedItem>> members_;
    std::shared_ptr<yxErrors> errors_;
    std::unique_ptr<xmlBldr> builder_;
};

}  // namespace quadrel
