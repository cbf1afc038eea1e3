// List references and the list registry.
//
// An object points at a member of a QuickBooks list (an invoice at its
// customer, an item at its accounts) through a list reference: the member's
// ListID and FullName and the list type that says where to look. The
// reference is read from the ...Ref aggregates of a response, written into
// requests, and resolved on demand into the live list object through the
// registry `Lists`, where the company root files its master list collections
// under the catalogue keys of their list types ("Customer", "Account").
// yxListObjectRefs holds the child references of a hierarchical list entry.
//
// The free functions are the shared reference routines of the library:
// resolving, checking, writing, and linking children to parents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "library/engine/ListEngineTypes.h"
#include "library/framework/Amount.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/SharedText.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// The registry of the company root's master list collections, in the order
// they were filed, each under a key unique without regard to case.
class Lists {
public:
    // Files `collection` at the end under `key`; a key already held raises
    // the collection's duplicate-key error.
    void AddObject(std::shared_ptr<yxList> collection, std::string_view key);
    // By 1-based position or by key; the collection's not-found errors
    // otherwise.
    const std::shared_ptr<yxList>& Item(long position) const { return items_.Item(position); }
    const std::shared_ptr<yxList>& Item(std::string_view key) const { return items_.Item(key); }
    long Count() const noexcept { return items_.Count(); }
    bool Contains(std::string_view key) const { return items_.Contains(key); }
    // The key of the collection at `position`.
    const std::string& KeyAt(long position) const { return items_.KeyAt(position); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    platform::KeyedCollection<std::shared_ptr<yxList>> items_;
};

// One reference to a list entry. Every field starts empty; the owner sets
// the list type when it makes the reference, a parse or a setter the rest.
// A response names the same few entries in thousands of references, so the
// ListID and FullName are shared texts: a parse inside a load takes them
// from the load's pool (SharedText.h).
class yxListObjectRef {
public:
    // A new, empty reference of `list_type` (ywEnumListType).
    static std::shared_ptr<yxListObjectRef> Make(std::int32_t list_type);
    // A slot of a record and the list type of the reference it starts with.
    struct FreshSlot {
        std::shared_ptr<yxListObjectRef>* slot;
        std::int32_t list_type;
    };
    // Fills each slot with a new, empty reference of its list type, as Make
    // does, but all of them in one allocation, for an object that starts
    // with several. Each is held like any other reference; the allocation
    // lives while one of them does. (The sales forms make theirs only when
    // a record or a setter gives one a value: a record names few of them.)
    static void MakeTogether(std::initializer_list<FreshSlot> slots);

    const std::string& ListID() const noexcept { return list_id_.Text(); }
    // The list type.
    std::int32_t List() const noexcept { return list_type_; }
    const std::string& FullName() const noexcept { return full_name_.Text(); }
    // What the reference names, for a message about it: the FullName, else
    // the ListID.
    const std::string& Named() const noexcept { return FullName().empty() ? ListID() : FullName(); }
    bool IsParent() const noexcept { return is_parent_; }
    // True for a reference a load shares among the records that name the
    // same entry (ScopedLoad): a holder that would change it in place takes
    // a copy of its own first (OwnRef).
    bool IsShared() const noexcept { return shared_; }

    // The referenced list object, found by FullName in the registry's list
    // (held or fetched) and remembered while its list holds it; null when
    // FullName is empty or nothing is found (then the next call looks
    // again). The reference does not own the object: entries refer to each
    // other (a parent and its children, a sales-tax group and its members,
    // even a group that names itself), and owning would keep them all alive.
    std::shared_ptr<yxListObject> Object();

    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }

private:
    friend class ListRefAccess;
    void SetIsParent(bool is_parent) noexcept { is_parent_ = is_parent; }
    // Both drop the resolved object; the other text keeps its value.
    void SetListID(std::string list_id);
    void SetFullName(std::string full_name);
    void SetList(std::int32_t list_type) noexcept { list_type_ = list_type; }
    // Both texts at once, shared as they are (the resolved object stays).
    void SetTexts(SharedText list_id, SharedText full_name) noexcept {
        list_id_ = std::move(list_id);
        full_name_ = std::move(full_name);
    }
    // Reads the "ListID" and "FullName" children of a ...Ref element; other
    // children are passed over. The element replaces both texts, so a text
    // it lacks is empty afterwards (a reference read again keeps no ListID
    // of the entry it named before); the resolved object stays only while
    // the texts are those it was found by.
    void FromRefNode(platform::XmlNode node);
    // Empties both texts and drops the resolved object.
    void Clear() noexcept {
        list_id_ = {};
        full_name_ = {};
        resolved_.reset();
    }
    // Writes the reference as the aggregate `tag`, ListID before FullName.
    // An empty `tag` is filled in: "ParentRef" for a parent reference
    // (which then resolves itself to fill its ListID), else the list's key
    // followed by "Ref".
    void WriteRef(xmlBldr& builder, std::string& tag);

    friend class ScopedLoad;
    friend void OwnRef(std::shared_ptr<yxListObjectRef>& ref);

    std::int32_t list_type_ = 0;
    bool is_parent_ = false;
    bool shared_ = false;
    SharedText list_id_;
    SharedText full_name_;
    UserDataValue user_data_;
    std::weak_ptr<yxListObject> resolved_;
};

// The child references of a hierarchical list entry, in the order added,
// each under its FullName (unique without regard to case).
class yxListObjectRefs {
public:
    // A new reference, or null (adding nothing) when one with exactly this
    // FullName is held; a FullName differing only in letter case raises the
    // collection's duplicate-key error.
    std::shared_ptr<yxListObjectRef> Add(std::string full_name, std::int32_t list_type, std::string list_id = {});
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view key) const { return refs_.Contains(key); }
    const std::shared_ptr<yxListObjectRef>& Item(long position) const { return refs_.Item(position); }
    const std::shared_ptr<yxListObjectRef>& Item(std::string_view key) const { return refs_.Item(key); }
    void Clear() noexcept { refs_.Clear(); }
    // The referenced object of Item(key), resolved by ResolveListRef.
    std::shared_ptr<yxListObject> Object(long position) const;
    std::shared_ptr<yxListObject> Object(std::string_view key) const;
    long Count() const noexcept { return refs_.Count(); }
    void Remove(long position) { refs_.Remove(position); }
    void Remove(std::string_view key) { refs_.Remove(key); }

    auto begin() const { return refs_.begin(); }
    auto end() const { return refs_.end(); }

private:
    platform::KeyedCollection<std::shared_ptr<yxListObjectRef>> refs_;
};

// --- What one load shares -------------------------------------------------------

// A load of records opens one for its duration: its text pool (SharedText.h)
// and the references its records share. The records of a response name the
// same customer, account, item, tax code and class on record after record,
// so equal references read in one load are one object, all of them owned
// by one pool that lives while a record or a reference of the load does
// (CurrentRefPool). A line never changes
// a reference in place (its setters make new ones); a transaction's header
// takes a copy of its own before it changes one in place (OwnRef). A scope
// opened inside another uses the outer one.
class ScopedLoad {
public:
    ScopedLoad();
    ~ScopedLoad();
    ScopedLoad(const ScopedLoad&) = delete;
    ScopedLoad& operator=(const ScopedLoad&) = delete;

    // The references shared in this load.
    class References;

private:
    ScopedTextPool texts_;
    std::unique_ptr<References> references_;  // none when an outer scope is open
};

// A reference of `list_type` read from the ...Ref element `node` (its ListID
// and FullName, as FromRefNode reads them): the one this load shares for
// those texts, else a new one. Only for holders that never change a
// reference in place, or call OwnRef before they do.
std::shared_ptr<yxListObjectRef> ReadSharedRef(std::int32_t list_type, platform::XmlNode node);

// What owns the references of the load open now, for a holder that keeps
// them by address (HeldRef); none outside a load.
std::shared_ptr<const void> CurrentRefPool();

// A reference as a part of a record holds it, in one pointer: one of a
// load's references held by address, while the holder's owner keeps the
// load's pool alive (CurrentRefPool), or any other with an ownership of its
// own. A record's many lines name the same few shared references, so they
// keep the pool once, not a shared pointer each. A copy is held by address
// too, so it belongs to the same owner (a value saved and put back).
class HeldRef {
public:
    HeldRef() noexcept = default;
    HeldRef(std::nullptr_t) noexcept {}
    // Held with an ownership of its own.
    HeldRef(std::shared_ptr<yxListObjectRef> ref) { Own(std::move(ref)); }  // NOLINT: as a shared pointer converts
    HeldRef(const HeldRef& other);
    HeldRef(HeldRef&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
    HeldRef& operator=(HeldRef other) noexcept {
        std::swap(bits_, other.bits_);
        return *this;
    }
    ~HeldRef() { Release(); }

    // `ref`, held by address when `pool` owns it (the pool the holder's
    // owner keeps), else as the constructor holds it.
    void Hold(std::shared_ptr<yxListObjectRef> ref, const std::shared_ptr<const void>& pool);
    // The reference as a shared pointer: one held by address shares the
    // ownership of `pool`, the holder's.
    std::shared_ptr<yxListObjectRef> Share(const std::shared_ptr<const void>& pool) const;

    yxListObjectRef* get() const noexcept {
        return (bits_ & kOwned) ? Box()->get() : reinterpret_cast<yxListObjectRef*>(bits_);
    }
    yxListObjectRef* operator->() const noexcept { return get(); }
    yxListObjectRef& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return bits_ != 0; }

private:
    using OwnedBox = std::shared_ptr<yxListObjectRef>;
    static constexpr std::uintptr_t kOwned = 1;  // the bits are an OwnedBox*, tagged
    static_assert(alignof(OwnedBox) > kOwned && alignof(yxListObjectRef) > kOwned);

    OwnedBox* Box() const noexcept { return reinterpret_cast<OwnedBox*>(bits_ & ~kOwned); }
    void Own(std::shared_ptr<yxListObjectRef> ref);
    void Release() noexcept {
        if (bits_ & kOwned) delete Box();
        bits_ = 0;
    }

    std::uintptr_t bits_ = 0;  // none, a reference by address, or a tagged OwnedBox*
};

// Makes `ref` one its holder may change in place: a reference a load
// shares is replaced by a copy of its own (the same texts, list type and
// resolved object); any other stays as it is.
void OwnRef(std::shared_ptr<yxListObjectRef>& ref);

// --- The reference routines ---------------------------------------------------

// The registry collection of `list_type`: its catalogue key looked up in the
// Lists of the session's company root. Raises 0x800403EB "Unknown Code"
// (source "Quadrel: TypeCodes") for a type without a catalogue value, the
// registry's not-found error for a key nothing is filed under, and the
// missing-object error when the session has no company root.
std::shared_ptr<yxList> ListOfType(std::int32_t list_type);

// The referenced object: the member held under the FullName, else fetched
// by ListID, else by FullName (which then fills the reference's ListID).
// Holds nothing in the reference.
std::shared_ptr<yxListObject> ResolveListRef(yxListObjectRef& ref);
// True when ResolveListRef finds an object.
bool ListRefExists(yxListObjectRef& ref);
// True for an empty reference (no ListID, no FullName), else ListRefExists.
bool IsValidListRef(yxListObjectRef& ref);
// The member held under `full_name` in the list of `list_type`, else fetched.
std::shared_ptr<yxListObject> ResolveListName(std::string_view full_name, std::int32_t list_type);
// The parent of `object` in the list of `list_type`; null for a top-level
// object. A parent that cannot be found records 0x800403F2 on the object,
// the parent's name as the entry's Detail.
std::shared_ptr<yxListObject> ValidateParentRef(yxListObject& object, std::int32_t list_type);
// The FullName a reference holds; a reference not made yet (null) reads
// as the empty one.
const std::string& ReferencedName(const yxListObjectRef& ref) noexcept;
const std::string& ReferencedName(const std::shared_ptr<yxListObjectRef>& ref) noexcept;
// Writes the reference as the aggregate `tag` with its FullName (or, when
// that is empty, its ListID); with `force`, an empty FullName element is
// written for an empty reference. Nothing below `min_version`.
void WriteListRef(const yxListObjectRef& ref, xmlBldr& builder, std::string_view tag, bool force,
                  Amount min_version);
// Sets the FullName of a reference a setter changes: a name other than the
// one held drops the ListID read for the old entry, so that the request
// names the new one.
void RenameRef(yxListObjectRef& ref, std::string full_name);
// Files every member of `list` whose parent is held in the list among that
// parent's children (once).
void LinkAllChildren(yxList& list);
// Files `object` among the children of its parent in `list`; a parent the
// list does not hold, and any other failure, leave the link out.
void LinkToParent(yxList& list, yxListObject& object);

}  // namespace quadrel
