// The framework interfaces every list and transaction class answers.
//
// Code that does not know the concrete class reaches an object through
// these: the request builder writes an object's add, modify and record
// bodies through yxBase; list references, the list registry and the mixed
// collections reach list entries through yxListObject and list collections
// through yxList; transaction lines and the exporter read items through
// yxItem, sales-tax items through yxItemTax and terms through yxTerm.
//
// Each interface is an abstract class. Members that only the library's own
// code calls (internal setters, the list object's own modify body, the
// collection's request writers) are protected and reached through
// FrameworkAccess; implementing classes may make their overrides public
// for their own callers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/framework/Amount.h"
#include "library/framework/ObjectState.h"
#include "library/framework/OleDate.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;
class yxErrors;
class yxListObjectRefs;
struct FrameworkAccess;

// Every list, transaction, custom-field and subscription object.
class yxBase {
public:
    virtual ~yxBase() = default;

    // The children of the object's add aggregate; returns 0.
    virtual std::int32_t XMLInsert(xmlBldr& builder) = 0;
    // The children of the object's Ret record (the library's record file);
    // returns 0.
    virtual std::int32_t XMLQueryRs(xmlBldr& builder) = 0;
    // The children of the modify aggregate; a class that cannot be modified
    // raises instead.
    virtual std::int32_t XMLModify(xmlBldr& builder) = 0;
    // The object-type code (ywEnumListObjectType): ShipMethod 19, Invoice 36.
    virtual std::int32_t ObjectType() const = 0;
    // Parses a ...Ret record into the object, which ends Clean.
    virtual void FromDom(platform::XmlNode record) = 0;
};

// One entry of a QuickBooks list.
class yxListObject : public yxBase {
public:
    virtual std::string ListID() const = 0;
    virtual std::string Name() const = 0;
    // The key under which the object's collection holds it (its FullName).
    virtual std::string CollectionKey() const = 0;
    virtual std::shared_ptr<yxErrors> Errors() = 0;
    // True in hierarchical lists.
    virtual bool SupportsChildren() const = 0;
    // The parent's FullName; empty at the top and in flat lists.
    virtual std::string Parent() const = 0;
    // References to the direct children; null in flat lists.
    virtual std::shared_ptr<yxListObjectRefs> Children() = 0;
    // Name, or the parent's FullName, ":" and Name.
    virtual std::string FullName() const = 0;
    // Depth in the hierarchy, 0 at the top and in flat lists.
    virtual std::int16_t Sublevel() const = 0;
    virtual ywEnumObjectState ObjectState() const = 0;
    // The class's checks; true when no error was recorded.
    virtual bool Validate() = 0;

protected:
    friend struct FrameworkAccess;
    // Stores the name; no state change, no guard.
    virtual void SetNameInternal(std::string name) = 0;
    // The modify body as reached through the list-object interface (a few
    // lists refuse it with a text of their own).
    virtual std::int32_t ListObjectXMLModify(xmlBldr& builder) = 0;
};

// Every collection that the company root may make its master collection:
// only the master adds and commits.
class yxCollection {
public:
    virtual ~yxCollection() = default;
    virtual bool IsMasterCollection() const = 0;

protected:
    friend struct FrameworkAccess;
    virtual void SetMasterCollection(bool master) = 0;
};

// A QuickBooks list collection.
class yxList : public yxCollection {
public:
    // The list kind (ywEnumListType): ShipMethods 9, Classes 10.
    virtual std::int32_t ListType() const = 0;
    // A member by 1-based position or by key; the collection's errors when
    // there is none.
    virtual std::shared_ptr<yxListObject> Item(long position) = 0;
    virtual std::shared_ptr<yxListObject> Item(std::string_view key) = 0;
    virtual std::shared_ptr<yxErrors> Errors() = 0;
    // True when Item would find the member; never fails.
    virtual bool ItemExists(long position) const = 0;
    virtual bool ItemExists(std::string_view key) const = 0;
    virtual long Count() const = 0;
    virtual void Remove(long position) = 0;
    virtual void Remove(std::string_view key) = 0;
    virtual void Clear() = 0;
    // Commits all members; returns the collection's error count.
    virtual std::int32_t Commit() = 0;
    virtual bool Validate() = 0;
    // Queries of the active entries and of all entries; a database path
    // hands the response to the mirror. Return the member count.
    virtual long GetActive(long max_returned, std::string_view mdb_path) = 0;
    virtual long GetAll(long max_returned, std::string_view mdb_path) = 0;
    // A member held under that name or id, else fetched from QuickBooks and
    // added; null when QuickBooks has none. Never mirrors to a database.
    virtual std::shared_ptr<yxListObject> GetByFullName(std::string_view full_name) = 0;
    virtual std::shared_ptr<yxListObject> GetByListID(std::string_view list_id) = 0;

protected:
    friend struct FrameworkAccess;
    // Files the object under its CollectionKey; returns the member count.
    virtual std::int32_t AddObject(std::shared_ptr<yxListObject> object) = 0;
    // Appends a request for every valid member; true when one was appended.
    virtual bool AddRequests(xmlBldr& builder, bool as_query_rs) = 0;
    // One member's request.
    virtual bool AddRequest(std::shared_ptr<yxListObject> object, xmlBldr& builder, bool as_query_rs,
                            std::int16_t request_id) = 0;
};

// The item classes (ItemService ... ItemFixedAsset), as transaction lines,
// the item collection and the exporter see them.
class yxItem {
public:
    virtual ~yxItem() = default;

    virtual std::string ListID() const = 0;
    virtual std::string Name() const = 0;
    // qbEnumItemType: qbItemService 1 ... qbItemFixedAsset 12.
    virtual std::int32_t ItemType() const = 0;
    virtual std::string CollectionKey() const = 0;
    virtual std::shared_ptr<yxErrors> Errors() = 0;
    virtual std::string SalesDescription() const = 0;
    virtual std::string PurchaseDescription() const = 0;
    virtual bool SalesCostIsPercent() const = 0;
    virtual bool PurchaseCostIsPercent() const = 0;
    virtual double SalesCost() const = 0;
    virtual double PurchaseCost() const = 0;
    virtual std::string SalesTaxCode() const = 0;
    virtual bool HasSalesAndPurchase() const = 0;
    virtual bool ContainsExpenseAccount() const = 0;
    // Stores the state without any check (1 makes the next commit an add).
    virtual void SetObjectState(ywEnumObjectState state) = 0;
    virtual ywEnumObjectState ObjectState() const = 0;
    virtual std::string Parent() const = 0;
    virtual std::shared_ptr<yxListObjectRefs> Children() = 0;
    virtual std::string FullName() const = 0;
    virtual std::int16_t Sublevel() const = 0;
    virtual bool SupportsChildren() const = 0;
    virtual void FromDom(platform::XmlNode record) = 0;
    virtual bool Validate() = 0;

protected:
    friend struct FrameworkAccess;
    virtual void SetNameInternal(std::string name) = 0;
    // The item's add body.
    virtual std::int32_t XMLInsert(xmlBldr& builder) = 0;
};

// Sales-tax items and sales-tax groups.
class yxItemTax {
public:
    virtual ~yxItemTax() = default;
    virtual bool IsGroup() const = 0;
    virtual Amount CalculateTax(Amount amount) = 0;
    // Whether the item or group includes the named tax item.
    virtual bool ContainsTax(std::string_view tax_code) = 0;
    virtual Amount TaxRate() const = 0;
};

// Standard and date-driven terms.
class yxTerm {
public:
    virtual ~yxTerm() = default;
    virtual bool IsDateDriven() const = 0;
    virtual OleDate CalculateDueDate(OleDate post_date) = 0;
    virtual OleDate CalculateDiscountDate(OleDate post_date) = 0;
    virtual Amount DiscountPercent() const = 0;
};

// The library's way to the internal members of the interfaces.
struct FrameworkAccess {
    static void SetName(yxListObject& o, std::string name) { o.SetNameInternal(std::move(name)); }
    static void SetName(yxItem& o, std::string name) { o.SetNameInternal(std::move(name)); }
    static std::int32_t ListObjectXMLModify(yxListObject& o, xmlBldr& b) { return o.ListObjectXMLModify(b); }
    static std::int32_t ItemXMLInsert(yxItem& o, xmlBldr& b) { return o.XMLInsert(b); }
    static void SetMasterCollection(yxCollection& c, bool master) { c.SetMasterCollection(master); }
    static std::int32_t AddObject(yxList& l, std::shared_ptr<yxListObject> o) { return l.AddObject(std::move(o)); }
    static bool AddRequests(yxList& l, xmlBldr& b, bool as_query_rs) { return l.AddRequests(b, as_query_rs); }
    static bool AddRequest(yxList& l, std::shared_ptr<yxListObject> o, xmlBldr& b, bool as_query_rs,
                           std::int16_t request_id) {
        return l.AddRequest(std::move(o), b, as_query_rs, request_id);
    }
};

}  // namespace quadrel
