// The services one layer of the library offers the layers below it, as
// interfaces the higher classes implement.
//
// The address record (Address) and the custom-field classes
// (DataExtensionDefinitions, DataExtensions) live with the shared records;
// the company root, the custom-field reader of every parser and the
// request builder's owner tags reach them through these members only.
//
// The company root and its preferences live at the top of the library;
// the request builder, the engines, the records and the classes reach the
// open company through yxCompanyServices, which the company root
// implements and the connection makes the thread's current one
// (SessionState::CompanyRoot).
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
    // Empties every value, for a re-read that replaces them: a value the
    // new record lacks reads empty afterwards, and a change is written as
    // for a value newly made. The values stay members.
    virtual void ClearValues() = 0;
    // True when a value holds a change not yet saved.
    virtual bool HoldsChanges() const = 0;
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

// What a vendor needs of the bill payment it prepares for itself
// (Vendor.Payment); the bill payments of the purchases implement it.
class yxVendorPayment {
public:
    virtual ~yxVendorPayment() = default;
    // The payee, looked up among the company's names; an unknown name raises.
    virtual void SetPayee(std::string_view name) = 0;
};

// The company preferences the classes read; the company's Preferences
// implement it.
class yxCompanyPreferences {
public:
    virtual ~yxCompanyPreferences() = default;
    // Units of measure are on when the company holds a unit-of-measure set
    // (asked of QuickBooks at each call).
    virtual bool IsUOMEnabled() = 0;
    virtual bool IsMultiLocationInventoryEnabled() const noexcept = 0;
    // Whether the company keeps amounts in more than one currency.
    virtual bool IsMultiCurrencyOn() const noexcept = 0;
    // The full name of the default sales-tax item; empty when none is set.
    virtual std::string DefaultItemSalesTax() const = 0;
    // What a new invoice starts with: the FOB text, the full names of the
    // ship method and of the taxable sales tax code (empty when none), and
    // whether forms are marked to be printed.
    virtual const std::string& DefaultFOB() const noexcept = 0;
    virtual std::string DefaultShipMethod() const = 0;
    virtual std::string DefaultTaxableSalesTaxCode() const = 0;
    virtual bool IsMarkedToBePrinted() const noexcept = 0;
    // The accounting preference: accounts are shown with their numbers.
    virtual bool IsUsingAccountNumbers() const noexcept = 0;
};

// The open company as the classes below the company root see it.
class yxCompanyServices {
public:
    virtual ~yxCompanyServices() = default;
    // A collection of the company's table by its getter's name ("Classes",
    // "CustomFields"); null when no row has that name. The caller knows the
    // row's class.
    virtual std::shared_ptr<void> CollectionNamed(std::string_view getter) = 0;
    // The same through the collection interface (the master collection of
    // a transaction kind); null when the row is not one.
    virtual std::shared_ptr<yxCollection> CollectionInterfaceNamed(std::string_view getter) = 0;
    // A new collection of the row named `getter`, one that only queries
    // (not the master), through the collection interface; null when no row
    // has that name or the row's class is not a collection.
    virtual std::shared_ptr<yxCollection> NewCollectionNamed(std::string_view /*getter*/) { return nullptr; }
    // The list collection filed under `lists_key` in the list registry.
    virtual std::shared_ptr<yxList> FiledList(std::string_view lists_key) = 0;
    // True when one of the application's custom-field definitions is
    // assigned to `object_type`.
    virtual bool HasApplicationFieldsFor(std::int32_t object_type) = 0;
    // The company's own custom-field values, with the registered owner id.
    virtual std::shared_ptr<yxDataExtValues> CompanyApplicationFieldValues() = 0;
    virtual std::shared_ptr<yxCompanyPreferences> CompanyPreferences() = 0;
    // The full name of the company's first accounts-receivable account,
    // found once; empty while there is none.
    virtual std::string DefaultARAccount() = 0;
    // The full name of the company's first bank account (a new deposit's
    // account); empty while there is none.
    virtual std::string DefaultBankAccount() { return {}; }
    // Writes the company as a vendor record (VendorQueryRs) into the
    // library's record file that `builder` holds.
    virtual std::int32_t XMLVendorQueryRs(xmlBldr& builder, std::int16_t request_id) = 0;
    // The company's own address (a new purchase order ships to a copy of
    // it); null when the company root has none.
    virtual std::shared_ptr<yxAddressRecord> CompanyAddress() { return nullptr; }
    // A new bill payment, New and in no collection; null where the company
    // root keeps no bill payments.
    virtual std::shared_ptr<yxVendorPayment> NewVendorPayment() { return nullptr; }
    // Hands `payment` to the master collection of bill payments, filed under
    // its key, for that collection's next commit; false where there is none.
    virtual bool PostVendorPayment(std::shared_ptr<yxVendorPayment> /*payment*/) { return false; }
};

}  // namespace quadrel
