// The entry readers: chosen fields of a list's entries, or the ids of all
// bills or invoices, read as a table of texts.
//
// ListEntries names a list (ListType) and the fields wanted (Fields, codes
// of ywFields), asks QuickBooks for just those elements (from qbXML 4.0 on)
// and cuts each value out of the response text, one row of values per
// entry, without building objects; custom fields come from the company's
// public custom-field definitions. A second way walks one page of entries
// as list objects (GetFirst, GetNext). TxnEntries does the same for the
// transaction ids of bills or invoices. A refused query leaves its status
// in the reader's Errors. Clients create both; they change nothing in
// QuickBooks and belong to no company root.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/Errors.h"
#include "library/framework/FieldCodes.h"
#include "library/framework/FrameworkInterfaces.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

// The values of a read: field positions 1..Fields() by entries 1..Entries().
class FieldValueTable {
public:
    FieldValueTable() = default;
    FieldValueTable(long fields, long entries)
        : fields_(fields), entries_(entries), cells_(static_cast<std::size_t>(fields * entries)) {}

    long Fields() const noexcept { return fields_; }
    long Entries() const noexcept { return entries_; }
    // The value at field position `field` of entry `entry`; the platform's
    // subscript error outside the table.
    const std::string& Value(long field, long entry) const;
    std::string& Value(long field, long entry);

private:
    long fields_ = 0;
    long entries_ = 0;
    std::vector<std::string> cells_;
};

class ListEntries {
public:
    ListEntries();
    ~ListEntries();
    ListEntries(const ListEntries&) = delete;
    ListEntries& operator=(const ListEntries&) = delete;

    // Ask for the entries' custom fields; a custom-field code in Fields
    // turns it on, and only the client turns it off.
    bool IncludeCustomFields() const noexcept { return include_custom_fields_; }
    void SetIncludeCustomFields(bool include) noexcept { include_custom_fields_ = include; }
    // The list read (ywEnumListType); 0 until set.
    std::int32_t ListType() const noexcept { return list_type_; }
    void SetListType(std::int32_t list_type) noexcept { list_type_ = list_type; }
    // The fields wanted, one per column; the full name alone at first.
    const std::vector<std::int32_t>& Fields() const noexcept { return fields_; }
    void SetFields(std::vector<std::int32_t> fields) { fields_ = std::move(fields); }

    long Count() const noexcept { return count_; }
    const FieldValueTable& FieldValueStrings() const noexcept { return values_; }
    std::shared_ptr<yxErrors> Errors();

    // Reads the chosen fields of the entries of `active_status` (1 active,
    // 2 inactive, 3 all), at most `max_returned` when that is positive.
    // ListType 0 raises 0x80040B5F; a list or status outside the catalogue
    // 0x800403EF; both before anything is sent. Returns 0.
    std::int32_t GetByActiveStatus(std::int32_t active_status, std::int32_t max_returned = 0);

    // Loads one page of the list (every entry, active or not, at most
    // `max_returned` when not 0) and returns its first entry as a list
    // object; GetNext the following ones, then null.
    std::shared_ptr<yxListObject> GetFirst(std::int32_t max_returned = 0);
    std::shared_ptr<yxListObject> GetNext();


private:
    std::string ListName() const;
    std::vector<std::string> LoadCustomFieldColumns() const;
    void ScanResponseFields(std::string_view response, const std::vector<std::string>& custom_names);

    bool include_custom_fields_ = false;
    std::int32_t list_type_ = 0;
    std::vector<std::int32_t> fields_{ywFldFullName};
    long count_ = 0;
    FieldValueTable values_{1, 0};
    std::shared_ptr<yxErrors> errors_;
    std::shared_ptr<platform::XmlDocument> page_document_;
    std::vector<platform::XmlNode> page_;
    std::size_t position_ = 0;
};

class TxnEntries {
public:
    // The transaction type read: 2 bills or 13 invoices; 0 until set. Any
    // other value raises 0x80040B5E and keeps the former one.
    std::int32_t TxnType() const noexcept { return txn_type_; }
    void SetTxnType(std::int32_t txn_type);
    // The fields wanted; only the transaction id (5) is supported.
    const std::vector<std::int32_t>& Fields() const noexcept { return fields_; }
    void SetFields(std::vector<std::int32_t> fields) { fields_ = std::move(fields); }

    long Count() const noexcept { return count_; }
    const FieldValueTable& FieldValueStrings() const noexcept { return values_; }
    std::shared_ptr<yxErrors> Errors();

    // Reads the chosen fields of every transaction of the type (at most
    // `max_returned` when positive). TxnType 0 raises 0x800407F2 and a field
    // other than the id 0x80040B5E, before anything is sent. Returns 0.
    std::int32_t GetAll(std::int32_t max_returned = 0);

private:
    std::int32_t txn_type_ = 0;
    std::vector<std::int32_t> fields_{ywFldTxnId};
    long count_ = 0;
    FieldValueTable values_;
    std::shared_ptr<yxErrors> errors_;
};

}  // namespace quadrel
