// What the twelve item classes share: the item template over the list
// object template.
//
// An item is a list object of the item list (list type 4) that the item
// collection, the transaction lines and the exporter also reach through
// yxItem (descriptions, prices, tax code, sub-record form), the lines
// through yxItemLineDetails (what a kind has beyond yxItem), and the
// custom-field reader through yxDataExtOwner. ItemBase answers every member
// the interfaces share once and gives the kinds' defaults; ItemObject<Derived>
// binds a class to its kind (ItemType, descriptor, traits), runs its
// reference checks in Validate and clears what a parse reads afresh. Each
// item class is then a field table, its reference checks and its own
// departures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListObject.h"
#include "library/engine/ListRefs.h"
#include "library/engine/ObjLib.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/items/ItemKinds.h"
#include "library/records/LineSupport.h"
#include "library/records/TxnCustomFields.h"

namespace quadrel {

// How an item kind stands in the list's tree and keeps its custom fields.
struct ItemTraits {
    // Whether the kind answers SupportsChildren True.
    bool supports_children = true;
    // Whether it keeps a list of children (the fixed asset keeps none).
    bool keeps_children = true;
    // Whether SaveDataExtensions also stores the public custom fields (from
    // qbXML 3.0); the others store the application's fields only.
    bool saves_public_fields = true;
    // The qbXML version the modify body needs (0x800403ED below); 0: none.
    std::int16_t modify_from = 0;
};

// How Validate checks a reference.
enum class RefRule : std::uint8_t {
    MustResolve,     // an empty reference, or one not found, is an error
    ResolveWhenSet,  // an empty reference passes; a set one must be found
};

// One reference check of a class: the reference, the rule, and the entry
// (number and field) a failure records. A row without a reference
// (ParentCheck) is the check of the item's parent, which then runs where
// that row stands among the others.
template <class T>
struct RefCheck {
    std::shared_ptr<yxListObjectRef> T::*ref;
    RefRule rule;
    ErrorId error;
    std::string_view field;

    bool IsParentCheck() const noexcept { return ref == nullptr; }
};

template <class T>
inline constexpr RefCheck<T> ParentCheck{nullptr, RefRule::ResolveWhenSet, ErrorId::InvalidParent, "Parent"};

// Runs one reference check on `object`, recording a failure in `errors`
// with the name it did not find. The reference resolves through its master
// list (which may ask QuickBooks).
template <class T>
void RunRefCheck(T& object, const RefCheck<T>& check, yxErrors& errors) {
    yxListObjectRef& ref = *(object.*check.ref);
    const bool passes = check.rule == RefRule::MustResolve ? ListRefExists(ref) : IsValidListRef(ref);
    if (!passes) errors.AddNotFound(check.error, std::string(check.field), ref.Named());
}

class ItemBase : public HierarchicalListObject,
                 public yxItem,
                 public yxItemLineDetails,
                 public yxDataExtOwner {
public:
    ~ItemBase() override;

    // --- the members both the list object and the item interface name ------------
    std::string ListID() const override { return list_id_; }
    std::string Name() const override { return name_; }
    std::string CollectionKey() const override { return FullName(); }
    std::shared_ptr<yxErrors> Errors() override { return ListObjectBase::Errors(); }
    // The item's own state; a Clean item whose sub-record or lines were
    // changed reads Dirty.
    ywEnumObjectState ObjectState() const override;
    std::string Parent() const override { return HierarchicalListObject::Parent(); }
    std::shared_ptr<yxListObjectRefs> Children() override;
    std::string FullName() const override { return HierarchicalListObject::FullName(); }
    std::int16_t Sublevel() const override { return sublevel_; }
    bool SupportsChildren() const override { return Traits().supports_children; }
    void FromDom(platform::XmlNode record) override { ListObjectAccess::ReRead(*this, record); }
    bool Validate() override { return ListObjectBase::Validate(); }
    std::int32_t ObjectType() const override { return Descriptor().object_type; }
    std::int32_t XMLInsert(xmlBldr& builder) override { return ListObjectBase::XMLInsert(builder); }
    // Stores the item's own state without any check.
    void SetObjectState(ywEnumObjectState state) override;

    // --- yxItem: what a kind without the field answers ----------------------------------
    std::string SalesDescription() const override { return {}; }
    std::string PurchaseDescription() const override { return {}; }
    bool SalesCostIsPercent() const override { return false; }
    bool PurchaseCostIsPercent() const override { return false; }
    double SalesCost() const override { return 0; }
    double PurchaseCost() const override { return 0; }
    std::string SalesTaxCode() const override { return {}; }
    bool HasSalesAndPurchase() const override { return false; }
    bool ContainsExpenseAccount() const override { return false; }

    // --- custom fields -----------------------------------------------------------------
    // The public values (owner id "0") and the application's (the session's
    // registered owner id); both report the item's kind, stored as 45.
    std::shared_ptr<DataExtensions> CustomFields() { return custom_fields_.CustomFields(); }
    std::shared_ptr<DataExtensions> ApplicationFields() { return custom_fields_.ApplicationFields(); }
    // Stores the changed values of the item `list_id`: the application's,
    // then (for the kinds that keep them, from qbXML 3.0) the public ones.
    // True when the last of those commits recorded errors.
    bool SaveDataExtensions(std::string_view list_id) override;
    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return CustomFields(); }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return ApplicationFields(); }

    virtual const ItemTraits& Traits() const noexcept = 0;

private:
    friend class Items;
    friend class ItemAccess;
    // The level the item collection works out for a new item's parent.
    void SetSublevel(std::int16_t sublevel) noexcept { sublevel_ = sublevel; }

protected:
    explicit ItemBase(const ListDescriptor& descriptor);

    void SetNameInternal(std::string name) override { name_ = std::move(name); }
    // The parent must be an item of the same kind (0x80040450).
    void ValidateParent() override;
    // Whether a sub-record or the lines of a Clean item were changed.
    virtual bool SubRecordChanged() const { return false; }
    // What a parse reads afresh is emptied first (the lines).
    virtual void ResetForParse() {}
    // The modify body needs the kind's version.
    void WriteModBody(xmlBldr& builder) const override;
    // A guard that applies `guard` to this item: what its lines call before
    // they change.
    std::function<void()> GuardOnThis(FieldGuard guard);

    // Rows every kind shares.
    template <class T>
    static constexpr Field<T> DataExtRow();

private:
    TxnCustomFields custom_fields_;
};

// The reader of "DataExtRet" of an item class T: the value into the
// custom fields or the application's fields by its owner id.
template <class T>
struct ItemDataExtCodec {
    static void Read(T& item, platform::XmlNode child) { ReadDataExtRet(item, child); }
    static void Write(const T&, xmlBldr&, std::string_view, Body) {}
    static constexpr FieldCodec<T> kCodec{&Read, &Write};
};

template <class T>
constexpr Field<T> ItemBase::DataExtRow() {
    return {.element = "DataExtRet", .slot = &ItemDataExtCodec<T>::kCodec, .bodies = kParse};
}

// Binds an item class to its kind. Derived declares
//   static constexpr std::int32_t kItemType;       // qbEnumItemType
//   static constexpr ListDescriptor kDescriptor;   // ItemDescriptor(kItemType, ...)
//   static constexpr ItemTraits kTraits;
//   static std::span<const Field<Derived>> Fields();
// and, when it checks references, static std::span<const RefCheck<Derived>> RefChecks().
template <class Derived>
class ItemObject : public ListObject<Derived, ItemBase> {
public:
    std::int32_t ItemType() const override { return Derived::kItemType; }
    const ItemTraits& Traits() const noexcept override { return Derived::kTraits; }

protected:
    void ParseFields(platform::XmlNode record) override {
        this->ResetForParse();
        ListObject<Derived, ItemBase>::ParseFields(record);
    }
    // The reference checks in the order of the kind's table, the parent's
    // where its row stands.
    void ValidateFields() override {
        if constexpr (requires { Derived::RefChecks(); }) {
            for (const RefCheck<Derived>& check : Derived::RefChecks()) {
                if (check.IsParentCheck()) {
                    ItemBase::ValidateParent();
                } else {
                    RunRefCheck(static_cast<Derived&>(*this), check, *this->Errors());
                }
            }
        }
    }
    // A kind whose table places the parent's check has run it there; the
    // others check the parent last.
    void ValidateParent() override {
        if constexpr (requires { Derived::RefChecks(); }) {
            for (const RefCheck<Derived>& check : Derived::RefChecks()) {
                if (check.IsParentCheck()) return;
            }
        }
        ItemBase::ValidateParent();
    }
};

}  // namespace quadrel
