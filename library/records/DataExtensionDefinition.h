// Custom-field definitions: what a custom field is called, its data type
// and the object kinds whose records may carry it.
//
// QuickBooks keeps public definitions (owner id "0") and private ones of an
// application (its registered owner id). DataExtensionDefinitions is the
// keyed collection of one owner id's definitions; the company root keeps the
// two master instances (CustomFields, ApplicationFields), the only ones that
// add and commit. The collection queries, renames, deletes and commits, and
// keeps a copy in the library's own record file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/CatalogueCodes.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ServiceInterfaces.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// The object kinds (ywEnumListObjectType codes) a definition is assigned to,
// in insertion order; a code may occur twice.
class dataExtAssignedTos {
public:
    ywEnumObjectState ObjectState() const noexcept { return state_; }
    void Clear();
    void Add(std::int32_t object_type);
    // The code at a 1-based position; a bad position raises the platform's
    // subscript error.
    std::int32_t Item(long index) const;
    long Count() const noexcept { return static_cast<long>(codes_.size()); }
    void Remove(long index);

    bool Contains(std::int32_t object_type) const noexcept;
    const std::vector<std::int32_t>& Codes() const noexcept { return codes_; }

private:
    friend class DataExtensionDefinition;
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    void ClearSilently() noexcept { codes_.clear(); }
    void AppendSilently(std::int32_t object_type) { codes_.push_back(object_type); }

    void MarkDirty() noexcept {
        if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
    }
    std::vector<std::int32_t> codes_;
    ywEnumObjectState state_ = ywObjectStateNew;
};

class DataExtensionDefinition : public yxBase {
public:
    static constexpr std::string_view kSource = "DataExtDef";

    DataExtensionDefinition();

    // The stored state, except that a Clean definition whose object kinds
    // changed reads Dirty.
    ywEnumObjectState ObjectState() const noexcept;
    const std::string& CollectionKey() const noexcept { return name_; }
    std::shared_ptr<yxErrors> Errors();
    const std::string& OwnerId() const noexcept { return owner_id_; }
    const std::string& Name() const noexcept { return name_; }
    const std::string& OriginalName() const noexcept { return original_name_; }
    std::int32_t DataType() const noexcept { return data_type_; }
    // Only while New (0x800403EA otherwise).
    void SetDataType(std::int32_t data_type);
    std::shared_ptr<dataExtAssignedTos> AssignedTos() const { return assigned_; }
    std::shared_ptr<dataExtAssignedTos> SavedAssignedTos() const { return saved_assigned_; }
    bool Validate();

    // yxBase
    std::int32_t XMLInsert(xmlBldr& builder) override;
    std::int32_t XMLQueryRs(xmlBldr& builder) override;
    std::int32_t XMLModify(xmlBldr& builder) override;
    std::int32_t ObjectType() const override { return ywObjectTypeDataExtDef; }
    void FromDom(platform::XmlNode record) override { ParseRet(record); }

private:
    friend class DataExtensionDefinitions;
    friend class CustomFieldAccess;
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    void SetOwnerId(std::string owner_id) { owner_id_ = std::move(owner_id); }
    // An empty name raises 0x800403F4; a stored definition becomes Dirty.
    void SetName(std::string name);
    // Reads a DataExtDefRet record; the definition and its kinds end Clean.
    void ParseRet(platform::XmlNode record);

    std::string owner_id_;
    std::string name_;
    std::string original_name_;
    std::int32_t data_type_ = 0;
    std::shared_ptr<dataExtAssignedTos> assigned_;
    std::shared_ptr<dataExtAssignedTos> saved_assigned_;
    std::shared_ptr<yxErrors> errors_;
    ywEnumObjectState state_ = ywObjectStateNew;
};

class DataExtensionDefinitions : public yxDataExtDefinitions {
public:
    using Member = std::shared_ptr<DataExtensionDefinition>;

    DataExtensionDefinitions();
    ~DataExtensionDefinitions() override;

    std::shared_ptr<yxErrors> Errors() { return errors_; }
    bool ItemExists(std::string_view name) const { return members_.Contains(name); }
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    // By name or 1-based position; a missing one raises the collection's
    // missing-key error.
    const Member& Item(std::string_view name) const { return members_.Item(name); }
    const Member& Item(long position) const { return members_.Item(position); }
    // The member of that name, or null.
    Member Find(std::string_view name) const;
    long Count() const override { return members_.Count(); }
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }
    void Remove(std::string_view name) { members_.Remove(name); }
    void Remove(long position) { members_.Remove(position); }
    void Clear() noexcept { members_.Clear(); }

    // Renames locally; the next Commit sends it. Returns false.
    bool Rename(DataExtensionDefinition& definition, std::string new_name);
    // A new definition on a master instance; nothing is sent until Commit.
    Member Add(std::string name, std::int32_t data_type = 0);
    // Deletes the application's definition in QuickBooks at once. Returns 0.
    long Delete(std::string_view name, bool remove = true);

    long GetBy(std::int32_t assigned_to_object = 0, std::string_view owner_id = {}, std::string_view mdb_path = {});
    long GetByOwner(std::string_view owner_id, std::string_view mdb_path) override;
    long GetByAssignedToObject(std::int32_t assigned_to_object, std::string_view mdb_path = {});
    long GetAll(std::string_view mdb_path = {});

    // Sends the adds and modifies of all members (or of `member` only);
    // returns the number of errors recorded on the collection.
    long Commit(DataExtensionDefinition* member = nullptr);
    long Commit2() { return Commit(); }

    long SaveToXml(const std::string& file_path);
    void LoadFromXml(const std::string& file_path);
    bool Validate();

    bool IsMasterCollection() const override { return master_; }
    void SetOwnerID(std::string owner_id) override { owner_id_ = std::move(owner_id); }
    const std::string& OwnerID() const noexcept { return owner_id_; }
    std::vector<std::int32_t> AssignedObjectTypes(long position) const override;

private:
    friend class CustomFieldAccess;
    void LoadFromQueryRs(platform::XmlNode response);
    void LoadFromNodeList(platform::XmlNode container);

protected:
    void SetMasterCollection(bool master) override { master_ = master; }

private:
    void RequireApplicationFields() const;
    void RequireMaster() const;
    xmlBldr& Builder();
    bool AppendObjectRequest(DataExtensionDefinition& definition, long position);
    void ProcessCommitResponse(platform::XmlNode response);

    platform::KeyedCollection<Member> members_;
    std::string owner_id_;
    bool master_ = false;
    std::unique_ptr<xmlBldr> builder_;
    std::shared_ptr<yxErrors> errors_;
};

// The object-kind code of an AssignToObject text: the catalogue key
// ("Customer") or the qbXML name QuickBooks writes ("BillPaymentCheck").
std::int32_t AssignedObjectCode(std::string_view text);

}  // namespace quadrel
