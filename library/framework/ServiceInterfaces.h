// What the framework and the company root need of the shared records, the
// custom-field classes and accounts, as interfaces those classes implement.
//
// The address record (Address) and the custom-field classes
// (DataExtensionDefinitions, DataExtensions) live with the shared records;
// the company root, the custom-field reader of every parser and the
// request builder's owner tags reach them through these members only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ObjectState.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;
class yxErrors;

// What a transaction or a line needs of a resolved account: its
// qbEnumAccountType. An account object that does not answer it is not
// checked by type.
class yxAccountKind {
public:
    virtual ~yxAccountKind() = default;
    virtual std::int32_t AccountType() const = 0;
};

// One postal address of an object.
class yxAddressRecord {
public:
    virtual ~yxAddressRecord() = default;
    // Reads an address aggregate ("Addr1" ... "Note"); the record ends Clean.
    virtual void ParseAddress(platform::XmlNode node) = 0;
    // The address lines into the caller's open aggregate, each also when
    // empty; "Addr5" only with `with_fifth_line`.
    virtual void WriteAddressBody(xmlBldr& builder, bool with_fifth_line) = 0;
    virtual ywEnumObjectState ObjectState() const = 0;
};

// The custom-field values of one owner (DataExtensions).
class yxDataExtValues {
public:
    virtual ~yxDataExtValues() = default;
    // The value of `name` (made from the company's definitions when it is
    // not held) takes `text` as its current and its saved value and ends
    // Clean.
    virtual void LoadValue(std::string_view name, std::string_view text) = 0;
    virtual void SetOwnerType(std::int32_t object_type) = 0;
    virtual void SetOwnerId(std::string owner_id) = 0;
    // Stores the changed values for the owner; returns the number of errors
    // recorded in Errors.
    virtual std::int32_t Commit(std::string_view list_or_txn_id, std::string_view txn_line_id) = 0;
    virtual std::shared_ptr<yxErrors> Errors() = 0;
};

// The custom-field definitions of one owner id (DataExtensionDefinitions).
class yxDataExtDefinitions : public yxCollection {
public:
    virtual void SetOwnerID(std::string owner_id) = 0;
    // Loads the definitions of `owner_id` from QuickBooks; the count.
    virtual long GetByOwner(std::string_view owner_id, std::string_view mdb_path) = 0;
    virtual long Count() const = 0;
    // The object types (ywEnumListObjectType) the definition at `position`
    // is assigned to, in the order they were added.
    virtual std::vector<std::int32_t> AssignedObjectTypes(long position) const = 0;
};

// An object whose records carry custom-field values.
class yxDataExtOwner {
public:
    virtual ~yxDataExtOwner() = default;
    virtual std::int32_t ObjectType() const = 0;
    // The owner's public custom-field values (owner id "0").
    virtual std::shared_ptr<yxDataExtValues> CustomFieldValues() = 0;
    // The owner's values of the application's own custom fields.
    virtual std::shared_ptr<yxDataExtValues> ApplicationFieldValues() = 0;
};

}  // namespace quadrel
