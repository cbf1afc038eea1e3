// The list object template: one entry of a QuickBooks list.
//
// Every list object of the library is a plain record of one list entry with
// its object state (New, Clean, Dirty), its error list and the caller's
// UserData. ListObjectBase holds what all of them store: ListID, Name,
// IsActive, TimeCreated, TimeModified, EditSequence; HierarchicalListObject
// adds what a tree list stores: the parent reference, the full name as
// QuickBooks returned it, the level and the children. ListObject<Derived>
// binds a concrete class to its descriptor and field table (ListEngine.h),
// so parsing and the three bodies come from the table; the class writes by
// hand only what differs.
//
// A concrete list class:
//
//   class ShipMethod final : public ListObject<ShipMethod> {
//   public:
//       static constexpr ListDescriptor kDescriptor{.kind = "ShipMethod", ...};
//       static std::span<const Field<ShipMethod>> Fields();  // its rows
//   };
//
// The internal members (the setters a collection's Add uses, ParseRet and
// the body writers) are reached by the library only, through
// ListObjectAccess.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefs.h"
#include "library/engine/RecordKinds.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ObjectState.h"

namespace quadrel {

class ListObjectAccess;

class ListObjectBase : public yxListObject {
public:
    ~ListObjectBase() override;

    // --- the public members shared by every list object -------------------
    ywEnumObjectState ObjectState() const override { return state_; }
    std::string ListID() const override { return list_id_; }
    std::string Name() const override { return name_; }
    // The key under which the collection keeps the object: its FullName.
    std::string CollectionKey() const override { return FullName(); }
    std::shared_ptr<yxErrors> Errors() override;
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    bool IsActive() const noexcept { return is_active_; }
    OleDate TimeCreated() const noexcept { return time_created_; }
    OleDate TimeModified() const noexcept { return time_modified_; }
    const std::string& EditSequence() const noexcept { return edit_sequence_; }
    std::string FullName() const override { return name_; }
    // Empties the object's errors; a Clean object passes at once; otherwise
    // the name rule of the list, the class's own checks and, in a tree
    // list, the parent. True when no error was recorded.
    bool Validate() override;
    // The custom-field values of a list whose collection saves them after a
    // commit (ListDescriptor::saves_custom_fields), stored for `list_id`;
    // true when a save recorded errors.
    virtual bool SaveDataExtensions(std::string_view /*list_id*/) { return false; }

    // --- framework interfaces ----------------------------------------------
    std::int32_t ObjectType() const override { return Descriptor().object_type; }
    bool SupportsChildren() const override { return false; }
    std::string Parent() const override { return {}; }
    std::shared_ptr<yxListObjectRefs> Children() override { return nullptr; }
    std::int16_t Sublevel() const override { return 0; }
    // A re-read: the record replaces what the object holds (ReRead).
    void FromDom(platform::XmlNode record) override { ReRead(record); }
    std::int32_t XMLInsert(xmlBldr& builder) override;
    std::int32_t XMLQueryRs(xmlBldr& builder) override;
    std::int32_t XMLModify(xmlBldr& builder) override;

    virtual const ListDescriptor& Descriptor() const noexcept = 0;

protected:
    explicit ListObjectBase(const ListDescriptor& descriptor);

    // The internal members of yxListObject (FrameworkAccess): the name
    // stored as it is, and the modify body as that interface reaches it,
    // which some lists refuse with a text of their own.
    void SetNameInternal(std::string name) override { name_ = std::move(name); }
    std::int32_t ListObjectXMLModify(xmlBldr& builder) override;

    // The template's guard, form 1: with `new_only`, an object that is not
    // New refuses the change (0x800403EA, source the class's name); without,
    // an object that is not New becomes Dirty.
    void MarkDirty(bool new_only);
    // A field's setter rule (its row's FieldGuard), applied to the object
    // before a change; `changed` says whether the new value differs from
    // the one held. A refusal raises 0x800403EA with the class's name as
    // source and leaves the state as it was.
    void GuardField(const FieldGuard& guard, bool changed = true);
    // The state as stored, before any roll-up of sub-records a class adds.
    ywEnumObjectState StoredState() const noexcept { return state_; }

    // Hooks for the lists that need them.
    // The class's own checks, run by Validate after the name rule (only for
    // an object that is not Clean); record entries in Errors().
    virtual void ValidateFields() {}
    // The parent check of a tree list (HierarchicalListObject).
    virtual void ValidateParent() {}
    // The generic parser and body writer over the class's field table
    // (ListObject<Derived>).
    virtual void ParseFields(platform::XmlNode record) = 0;
    virtual void WriteBody(xmlBldr& builder, Body body) const = 0;
    // The first half of a re-read (ClearParsedFields over the table).
    virtual void ClearFields() = 0;

    // --- internal members, reached through ListObjectAccess -----------------
    virtual void SetName(std::string name);
    virtual void SetIsActive(bool active);
    virtual void SetParent(std::string parent_full_name);
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    // Fills a new object from a ...Ret record (a query's load, a fetch); it
    // ends Clean.
    void ParseRet(platform::XmlNode record);
    // Fills an object from a ...Ret record of the entry QuickBooks held it
    // as (the re-parse after a modify, FromDom): the record replaces what
    // the object holds, so a value it lacks is cleared, and the custom-
    // field values of each set it carries values of are replaced; the
    // other sets and the caller's UserData stay. A New object (one
    // QuickBooks does not hold yet, or has just added) is filled as a new
    // one (ParseRet). It ends Clean.
    void ReRead(platform::XmlNode record);
    void WriteAddBody(xmlBldr& builder) const { WriteBody(builder, kAdd); }
    void WriteRetBody(xmlBldr& builder) const { WriteBody(builder, kRet); }
    // The modify body from the field table; a list of the add-only or the
    // read-only family is never modified and raises 0x800403EB instead.
    virtual void WriteModBody(xmlBldr& builder) const;

    // The rows every list shares, for the field tables of the classes.
    template <class T>
    static constexpr Field<T> ListIDRow() { return {"ListID", &ListObjectBase::list_id_, kRecord | kMod}; }
    template <class T>
    static constexpr Field<T> TimeCreatedRow() { return {"TimeCreated", &ListObjectBase::time_created_, kRecord}; }
    template <class T>
    static constexpr Field<T> TimeModifiedRow() { return {"TimeModified", &ListObjectBase::time_modified_, kRecord}; }
    template <class T>
    static constexpr Field<T> EditSequenceRow() {
        return {"EditSequence", &ListObjectBase::edit_sequence_, kRecord | kMod};
    }
    template <class T>
    static constexpr Field<T> NameRow(WriteWhen when = WriteWhen::Always) {
        return {"Name", &ListObjectBase::name_, kRecord | kAdd | kMod, when};
    }
    template <class T>
    static constexpr Field<T> IsActiveRow(FlagText ret_flag = FlagText::OneZero,
                                          FlagText request_flag = FlagText::OneZero) {
        return {.element = "IsActive",
                .slot = &ListObjectBase::is_active_,
                .bodies = kRecord | kAdd | kMod,
                .ret_flag = ret_flag,
                .request_flag = request_flag};
    }
    template <class T>
    static constexpr Field<T> UserDataRow() { return {"UserData", &ListObjectBase::user_data_, kRecord}; }

    // The whole table of a flat list of the template: ListID, TimeCreated,
    // TimeModified, EditSequence, Name, IsActive, UserData.
    template <class T>
    static constexpr std::array<Field<T>, 7> FlatListRows(WriteWhen name_when = WriteWhen::Always) {
        return {ListIDRow<T>(),   TimeCreatedRow<T>(),  TimeModifiedRow<T>(), EditSequenceRow<T>(),
                NameRow<T>(name_when), IsActiveRow<T>(), UserDataRow<T>()};
    }

    std::string list_id_;
    std::string name_;
    bool is_active_ = true;
    OleDate time_created_;
    OleDate time_modified_;
    std::string edit_sequence_;
    UserDataValue user_data_;
    // The members the record QuickBooks answered held a value for.
    HeldRows held_rows_;

private:
    friend class ListObjectAccess;

    const ListDescriptor& descriptor_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_;
};

// The tree form: a parent reference of the object's own list type, the
// received full name and level, and the children the collection links.
class HierarchicalListObject : public ListObjectBase {
public:
    // Name, or the parent's FullName + ":" + Name.
    std::string FullName() const override;
    std::string Parent() const override;
    std::shared_ptr<yxListObjectRefs> Children() override;
    std::int16_t Sublevel() const override { return sublevel_; }
    bool SupportsChildren() const override { return true; }

    const std::shared_ptr<yxListObjectRef>& ParentRef() const noexcept { return parent_ref_; }

protected:
    explicit HierarchicalListObject(const ListDescriptor& descriptor);

    void SetParent(std::string parent_full_name) override;
    // The parent must name a member of the master collection of this list
    // (loaded, or fetched from QuickBooks); else 0x800403F2.
    void ValidateParent() override;

    template <class T>
    static constexpr Field<T> FullNameRow() {
        return {"FullName", &HierarchicalListObject::received_full_name_, kRecord};
    }
    template <class T>
    static constexpr Field<T> ParentRefRow() {
        return {"ParentRef", &HierarchicalListObject::parent_ref_, kRecord | kAdd | kMod};
    }
    template <class T>
    static constexpr Field<T> SublevelRow() { return {"Sublevel", &HierarchicalListObject::sublevel_, kRecord}; }

    // The whole table of a tree list of the template: ListID, TimeCreated,
    // TimeModified, EditSequence, Name, FullName, IsActive, ParentRef,
    // Sublevel, UserData.
    template <class T>
    static constexpr std::array<Field<T>, 10> HierarchicalListRows(FlagText ret_flag) {
        return {ListIDRow<T>(),   TimeCreatedRow<T>(),        TimeModifiedRow<T>(), EditSequenceRow<T>(),
                NameRow<T>(),     FullNameRow<T>(),           IsActiveRow<T>(ret_flag), ParentRefRow<T>(),
                SublevelRow<T>(), UserDataRow<T>()};
    }

    std::shared_ptr<yxListObjectRef> parent_ref_;
    std::string received_full_name_;
    std::int16_t sublevel_ = 0;
    std::shared_ptr<yxListObjectRefs> children_;
};

// Binds a concrete list class to its descriptor and field table.
template <class Derived, class Base = ListObjectBase>
class ListObject : public Base {
public:
    const ListDescriptor& Descriptor() const noexcept override { return Derived::kDescriptor; }

protected:
    // The class enters the table of record kinds (RecordKinds.h) once.
    ListObject() : Base(Derived::kDescriptor) { static_cast<void>(detail::RecordKindDeclaration<Derived, false>::declared); }

    // The element index of the class's table, built once.
    static const FieldIndex& Index() {
        static const FieldIndex index(Derived::Fields());
        return index;
    }
    void ParseFields(platform::XmlNode record) override {
        quadrel::ParseFields(static_cast<Derived&>(*this), Derived::Fields(), Index(), record,
                             Derived::kDescriptor.object_context, &this->held_rows_);
    }
    void WriteBody(xmlBldr& builder, Body body) const override {
        WriteFields(static_cast<const Derived&>(*this), Derived::Fields(), builder, body, &Index(),
                    &this->held_rows_);
    }
    void ClearFields() override {
        ClearParsedFields(static_cast<Derived&>(*this), Derived::Fields(), {}, &Index(), &this->held_rows_);
    }

    // What the record QuickBooks answered held of a member that a row's
    // codec reads and writes in an aggregate of its own (a sale's date):
    // the codec marks it when it reads it, and asks when it writes it.
    template <class V, class C>
    bool RecordHeld(V C::*member) const noexcept {
        V Derived::*slot = member;
        return this->held_rows_.Holds(FirstRowOf(Derived::Fields(), FieldSlot<Derived>(slot)));
    }
    template <class V, class C>
    void MarkHeld(V C::*member, bool held) noexcept {
        V Derived::*slot = member;
        const std::size_t row = FirstRowOf(Derived::Fields(), FieldSlot<Derived>(slot));
        if (held) {
            this->held_rows_.Hold(row);
        } else {
            this->held_rows_.Release(row);
        }
    }

    // A property setter of a row: the member's edition and clearing checks
    // (CheckRowChange) and the setter rule of its row in the class's field
    // table run first (a refusal stores nothing), then the value is stored.
    template <class V, class C, class A>
    void Change(V C::*member, A&& value) {
        V Derived::*slot = member;
        V& held = static_cast<Derived&>(*this).*slot;
        V next(std::forward<A>(value));
        const bool changed = !(held == next);
        CheckRowChange(Derived::Fields(), Index(), this->held_rows_, FieldSlot<Derived>(slot), changed,
                       detail::IsEmptyValue(next), Derived::kDescriptor.object_context);
        this->GuardField(SetterGuardOf(Derived::Fields(), slot), changed);
        held = std::move(next);
    }
    // The same for a value a row's codec holds, with the rule given.
    template <class V, class A>
    void ChangeWith(const FieldGuard& guard, V& held, A&& value) {
        V next(std::forward<A>(value));
        this->GuardField(guard, !(held == next));
        held = std::move(next);
    }
    // A reference setter of a row: the rule, then the referenced FullName.
    // A different name drops the ListID the reference held, so the request
    // names the new entry, not the old one.
    template <class C>
    void ChangeRef(std::shared_ptr<yxListObjectRef> C::*member, std::string full_name) {
        std::shared_ptr<yxListObjectRef> Derived::*slot = member;
        const std::shared_ptr<yxListObjectRef>& ref = static_cast<Derived&>(*this).*slot;
        const bool changed = ReferencedName(*ref) != full_name;
        CheckRowChange(Derived::Fields(), Index(), this->held_rows_, FieldSlot<Derived>(slot), changed,
                       full_name.empty(), Derived::kDescriptor.object_context);
        this->GuardField(SetterGuardOf(Derived::Fields(), slot), changed);
        RenameRef(*ref, std::move(full_name));
    }
};

// The library's way to the internal members of a list object.
class ListObjectAccess {
public:
    static void SetName(ListObjectBase& o, std::string name) { o.SetName(std::move(name)); }
    static void SetNameInternal(ListObjectBase& o, std::string name) { o.SetNameInternal(std::move(name)); }
    static void SetIsActive(ListObjectBase& o, bool active) { o.SetIsActive(active); }
    static void SetParent(ListObjectBase& o, std::string parent) { o.SetParent(std::move(parent)); }
    static void SetObjectState(ListObjectBase& o, ywEnumObjectState s) { o.SetObjectState(s); }
    static void ParseRet(ListObjectBase& o, platform::XmlNode record) { o.ParseRet(record); }
    static void ReRead(ListObjectBase& o, platform::XmlNode record) { o.ReRead(record); }
    static void WriteAddBody(const ListObjectBase& o, xmlBldr& b) { o.WriteAddBody(b); }
    static void WriteModBody(const ListObjectBase& o, xmlBldr& b) { o.WriteModBody(b); }
    static void WriteRetBody(const ListObjectBase& o, xmlBldr& b) { o.WriteRetBody(b); }
};

}  // namespace quadrel
