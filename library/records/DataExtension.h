// Custom-field values: one value of one owner record (DataExtension) and
// the set of an owner's values for one owner id (DataExtensions).
//
// An owner (a customer, an item, an invoice, an invoice line, the company)
// keeps two sets: its public CustomFields (owner id "0") and the
// ApplicationFields of the application's registered owner id. Values are
// read with the owner's record and committed with requests of their own
// (DataExtAddRq, DataExtModRq, DataExtDelRq) after the owner's own add or
// modify. A value's kind and both of its text forms follow its data type;
// the table of the data types lives in DataExtension.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "library/engine/ListEngineTypes.h"
#include "library/framework/Amount.h"
#include "library/framework/CatalogueCodes.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/OleDate.h"
#include "library/framework/ServiceInterfaces.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// qbEnumDataExtDataType
enum qbEnumDataExtDataType : std::int32_t {
    qbDataExtTypeINTTYPE = 1,
    qbDataExtTypeAMTTYPE = 2,
    qbDataExtTypePRICETYPE = 3,
    qbDataExtTypeQUANTYPE = 4,
    qbDataExtTypePERCENTTYPE = 5,
    qbDataExtTypeDATETIMETYPE = 6,
    qbDataExtTypeSTR255TYPE = 7,
    qbDataExtTypeSTR1024TYPE = 8,
};

// A value of a custom field: nothing yet, or of the kind its data type
// gives (integer, fixed-point amount, decimal number, date, text). Numbers
// compare by value whatever their kind, and nothing equals 0, no date and "".
using DataExtVariant = std::variant<std::monostate, std::int32_t, Amount, double, OleDate, std::string>;
bool DataExtValuesEqual(const DataExtVariant& a, const DataExtVariant& b);

class DataExtension : public yxBase {
public:
    static constexpr std::string_view kSource = "DataExt";

    const std::string& TxnLineId() const noexcept { return txn_line_id_; }
    void SetTxnLineId(std::string id) { txn_line_id_ = std::move(id); }
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    // Clean when Value equals SavedValue; else New while the stored state is
    // New; else Dirty.
    ywEnumObjectState ObjectState() const;
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    std::shared_ptr<yxErrors> Errors();
    const std::string& ListOrTxnId() const noexcept { return list_or_txn_id_; }
    void SetListOrTxnId(std::string id) { list_or_txn_id_ = std::move(id); }
    const std::string& Name() const noexcept { return name_; }
    std::int32_t DataType() const noexcept { return data_type_; }
    void SetDataType(std::int32_t data_type) noexcept { data_type_ = data_type; }
    // The text read by the data type; the stored state is left as it is
    // (the commit writes the change all the same).
    void SetValueAsString(std::string_view text);
    const DataExtVariant& Value() const noexcept { return value_; }
    const DataExtVariant& SavedValue() const noexcept { return saved_value_; }
    // A stored value that is not New becomes Dirty; the argument is
    // converted to the data type's kind.
    void SetValue(const DataExtVariant& value);

    // yxBase
    std::int32_t XMLInsert(xmlBldr& builder) override;
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
    std::int32_t XMLModify(xmlBldr& builder) override;
    std::int32_t ObjectType() const override { return ywObjectTypeDataExt; }
    // Reads a DataExtRet record; the value ends Clean.
    void FromDom(platform::XmlNode record) override;

private:
    friend class DataExtensions;
    friend class CustomFieldAccess;
    ywEnumObjectState StoredState() const noexcept { return state_; }
    const std::string& OwnerId() const noexcept { return owner_id_; }
    std::int32_t OwnerType() const noexcept { return owner_type_; }
    void SetOwnerType(std::int32_t object_type) noexcept { owner_type_ = object_type; }
    void SetOwnerId(std::string owner_id) { owner_id_ = std::move(owner_id); }
    void SetName(std::string name) { name_ = std::move(name); }
    void SetOriginalValue(std::string_view text);
    bool CheckValue();
    // Empty, in the stored state of a value newly made for the collection
    // (a re-read whose record lacks it).
    void ResetValue(ywEnumObjectState new_state);
    // The value's request: an add while New, else a modify, or a delete
    // when the value is empty; nothing while Clean.
    void AppendRequest(xmlBldr& builder, long request_id);

    bool IsEmptyValue() const;
    void WriteOwnerElements(xmlBldr& builder) const;

    std::string name_;
    std::int32_t data_type_ = 0;
    DataExtVariant value_;
    DataExtVariant saved_value_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::string owner_id_;
    std::int32_t owner_type_ = 0;
    std::string list_or_txn_id_;
    std::string txn_line_id_;
    std::shared_ptr<yxErrors> errors_;
    UserDataValue user_data_;
};

class DataExtensions : public yxDataExtValues {
public:
    using Member = std::shared_ptr<DataExtension>;

    DataExtensions();

    // Item kinds are kept as 45 (item).
    void SetOwnerType(std::int32_t object_type) override;
    std::int32_t OwnerType() const noexcept { return owner_type_; }
    const std::string& ListOrTxnId() const noexcept { return list_or_txn_id_; }
    void SetListOrTxnId(std::string id) { list_or_txn_id_ = std::move(id); }
    void SetOwnerId(std::string owner_id) override { owner_id_ = std::move(owner_id); }
    const std::string& OwnerId() const noexcept { return owner_id_; }
    ywEnumObjectState ObjectState() const noexcept { return ywObjectStateNew; }
    std::shared_ptr<yxErrors> Errors() override { return errors_; }

    Member Add(std::string name);
    bool ItemExists(std::string_view name) const { return members_.Contains(name); }
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    // The member; a missing name is made from the company's definitions.
    Member Item(std::string_view name);
    // The member at a 1-based position (0x80040AF0 when there is none).
    Member Item(long position);
    void Clear() noexcept { members_.Clear(); }
    long Count() const noexcept { return members_.Count(); }
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

    std::int32_t Commit(std::string_view list_or_txn_id, std::string_view txn_line_id = {}) override;
    bool Validate();

    void LoadValue(std::string_view name, std::string_view text) override;
    void ClearValues() override;
    bool HoldsChanges() const override;

private:
    void ProcessCommitResponse(platform::XmlNode response);
    // The stored state Item gives a value it makes.
    ywEnumObjectState NewValueState() const;

    platform::KeyedCollection<Member> members_;
    std::int32_t owner_type_ = 0;
    std::string owner_id_;
    std::string list_or_txn_id_;
    std::shared_ptr<yxErrors> errors_;
};

}  // namespace quadrel
