// The custom-field columns of the mirror's rows.
//
// Besides their detail rows, the public custom fields of a record
// (DataExtRet elements with owner id "0") fill numbered columns of the
// record's own row: CustomField1, CustomField2, ... by the position of the
// field's name among the company's public definitions for the record's
// owner kind (ten for items, seven each for customers, vendors and
// employees), and a few built-in fields fixed columns (for items "Other1"
// and "Other2" CustomField6 and 7; for names and transactions "Other" or
// "Other1" CustomField8 and "Other2" CustomField9). The name lists are
// built anew at every mirror call from the company's definitions, so a
// definition added or renamed in QuickBooks finds its position at once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/mirror/MirrorTables.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class CustomFieldNames {
public:
    static constexpr std::size_t kItemSlots = 10;
    static constexpr std::size_t kNameSlots = 7;

    // LoadCustomFieldNames: the names of the company's public definitions,
    // in the company's order, each in the list of every kind it is assigned
    // to (items 45, customers 14, vendors 20, employees 26) while that list
    // has a free slot. Nothing while the session's qbXML version is below
    // 2.0, on an edition without custom fields (Editions.h) or while no
    // company is open; a failure to load the definitions is raised.
    void Load();
    // AppendFirstEmpty for tests and the loader.
    void Append(CustomFieldOwner owner, std::string name);

    // The 1-based slot of `name` (exact) in the owner's list; 0 when none.
    std::size_t SlotOf(CustomFieldOwner owner, std::string_view name) const;

private:
    std::vector<std::string>* ListOf(CustomFieldOwner owner);
    const std::vector<std::string>* ListOf(CustomFieldOwner owner) const {
        return const_cast<CustomFieldNames*>(this)->ListOf(owner);
    }
    std::vector<std::string> items_, customers_, vendors_, employees_;
};

// The column a custom-field value goes to.
struct CustomFieldColumn {
    std::string column;
    std::string value;
    // A table without the column is no error ("Other2" of names).
    bool quiet_when_missing = false;
};

// The column of one DataExtRet element of a record whose custom fields
// the owner's names number (WriteCustomFields; for CustomFieldOwner::Item,
// WriteItemCustomFields): none for a private field (owner id other than
// "0"), for an owner without custom-field columns and for a name without a
// slot. The elements are read by name.
std::optional<CustomFieldColumn> CustomFieldColumnOf(platform::XmlNode data_ext, CustomFieldOwner owner,
                                                     const CustomFieldNames& names);

}  // namespace quadrel
