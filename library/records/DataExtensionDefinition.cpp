// Custom-field definitions: parsing, request bodies, the collection's
// queries, commit, delete and record file.
#include "library/records/DataExtensionDefinition.h"

#include <algorithm>

#include "library/engine/ListCollection.h"
#include "library/engine/ListEngine.h"
#include "library/framework/Catalogue.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/CommitStatus.h"

namespace quadrel {
namespace {

// Keeps a keyed set of custom-field definitions in step with QuickBooks: queries replace the
// members, edits mark them New or Dirty, and Commit turns those states into add and modify
// requests. Each definition holds two lists of object kinds, the current one and the one last
// read, and a modify sends their difference. Records come back through ParseRet, which makes both
// lists equal and the state Clean, so the next Commit skips the member. Responses are matched to
// members by position, so the order must not change while a commit is under way.
std::string ObjectKindName(std::int32_t code) { return EnumCodeToXmlTag(code, yweObjectType); }

}  // namespace

std::int32_t AssignedObjectCode(std::string_view text) {
    // QuickBooks names some kinds by their qbXML name, which the catalogue
    // keeps as the value's tag (the bill payment's "BillPaymentCheck").
    const auto& kinds = Catalogue().Item(yweObjectType);
    // The key is tried before the element text, so a text that matches both is read as a key.
    if (const yxEnumValue* value = kinds->FindKey(text)) return value->Code();
    if (auto position = kinds->PositionOfElementText(text)) return kinds->Item(*position)->Code();
    return EnumStringToCode(text, yweObjectType);  // raises the catalogue's error
}

// --- dataExtAssignedTos --------------------------------------------------------------

void dataExtAssignedTos::Clear() {
    // A Clean list becomes Dirty even when it was already empty, while a New list stays New.
    MarkDirty();
    codes_.clear();
}

void dataExtAssignedTos::Add(std::int32_t object_type) {
    MarkDirty();
    codes_.push_back(object_type);
}

std::int32_t dataExtAssignedTos::Item(long index) const {
    if (index < 1 || index > Count()) {
        throw Error(platform_errors::kSubscriptOutOfRange, "dataExtAssignedTos", "Subscript out of range");
    }
    // Positions are 1-based: with three kinds, Item(1) reads codes_[0], and 0 or 4 raises above.
    return codes_[static_cast<std::size_t>(index - 1)];
}

void dataExtAssignedTos::Remove(long index) {
    (void)Item(index);
    // The Item call above serves only as the range check, so a bad index raises before the state
    // or the list is touched.
    MarkDirty();
    // Only this one occurrence goes. If the code is listed twice, Contains still finds the other,
    // and XMLModify writes no removal.
    codes_.erase(codes_.begin() + (index - 1));
}

bool dataExtAssignedTos::Contains(std::int32_t object_type) const noexcept {
    return std::find(codes_.begin(), codes_.end(), object_type) != codes_.end();
}

// --- DataExtensionDefinition ---------------------------------------------------------

DataExtensionDefinition::DataExtensionDefinition()
    : assigned_(std::make_shared<dataExtAssignedTos>()), saved_assigned_(std::make_shared<dataExtAssignedTos>()) {}

ywEnumObjectState DataExtensionDefinition::ObjectState() const noexcept {
    // A New definition stays New whatever its kinds did, so it is sent as an add. The list is
    // asked only when the definition is Clean; otherwise a change of kinds alone would be skipped
    // by Commit.
    return state_ == ywObjectStateClean ? assigned_->ObjectState() : state_;
}

std::shared_ptr<yxErrors> DataExtensionDefinition::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void DataExtensionDefinition::SetDataType(std::int32_t data_type) {
    // The modify body carries no data type, so a change to a stored definition could not be sent.
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kSource));
    data_type_ = data_type;
}

void DataExtensionDefinition::SetName(std::string name) {
    if (name.empty()) Raise(ErrorId::NameRequired, "Name");
    // original_name_ is left alone, because XMLModify needs it to address the stored definition.
    // The collection's key is not updated here; Rename does that.
    if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
    name_ = std::move(name);
}

void DataExtensionDefinition::ParseRet(platform::XmlNode record) {
    // Both lists are emptied first because a commit response is read into an existing definition,
    // whose kinds would otherwise pile up. Other fields keep their old value when the record lacks
    // their element.
    assigned_->ClearSilently();
    saved_assigned_->ClearSilently();
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view element = child.BaseName();
        if (element == "OwnerID") {
            owner_id_ = child.Text();
        } else if (element == "DataExtName") {
            name_ = child.Text();
            original_name_ = name_;
        } else if (element == "DataExtType") {
            data_type_ = EnumStringToCode(child.Text(), yweDataExtDataTypes);
        } else if (element == "AssignToObject") {
            // Each kind goes into both lists, so the difference XMLModify computes is empty until
            // the caller edits the current list.
            const std::int32_t code = AssignedObjectCode(child.Text());
            assigned_->AppendSilently(code);
            saved_assigned_->AppendSilently(code);
        } else {
            IgnoreUnknownElement(kSource, element);
        }
    }
    state_ = ywObjectStateClean;
    assigned_->SetObjectState(ywObjectStateClean);
    saved_assigned_->SetObjectState(ywObjectStateClean);
}

std::int32_t DataExtensionDefinition::XMLInsert(xmlBldr& b) {
    b.CreateElement("OwnerID", owner_id_);
    b.CreateElement("DataExtName", name_);
    b.CreateElement("DataExtType", EnumCodeToXmlTag(data_type_, yweDataExtDataTypes));
    for (std::int32_t code : assigned_->Codes()) b.CreateElement("AssignToObject", ObjectKindName(code));
    return 0;
}

// The record file keeps what the add body writes, which ParseRet reads back.
std::int32_t DataExtensionDefinition::XMLQueryRs(xmlBldr& b) { return XMLInsert(b); }

std::int32_t DataExtensionDefinition::XMLModify(xmlBldr& b) {
    b.CreateElement("OwnerID", owner_id_);
    b.CreateElement("DataExtName", original_name_);
    if (name_ != original_name_) b.CreateElement("DataExtNewName", name_);
    // Only differences are sent. With kinds A and B saved and A and C current, this loop writes
    // AssignToObject for C, the next writes RemoveFromObject for B, and A is not mentioned.
    for (std::int32_t code : assigned_->Codes()) {
        if (!saved_assigned_->Contains(code)) b.CreateElement("AssignToObject", ObjectKindName(code));
    }
    for (std::int32_t code : saved_assigned_->Codes()) {
        if (!assigned_->Contains(code)) b.CreateElement("RemoveFromObject", ObjectKindName(code));
    }
    return 0;
}

bool DataExtensionDefinition::Validate() {
    yxErrors& errors = *Errors();
    errors.Clear();
    // This tests the stored state, not ObjectState, so a definition with only its kinds changed
    // passes without a name check.
    if (state_ == ywObjectStateClean) return true;
    if (name_.empty()) {
        errors.Add(ErrorId::NameRequired);
    } else if (TextLength(name_) >= 32) {
        // A name of 31 characters passes; one of 32 is refused.
        errors.Add(ErrorId::NameTooLong);
    }
    return errors.Count() == 0;
}

// --- DataExtensionDefinitions --------------------------------------------------------

DataExtensionDefinitions::DataExtensionDefinitions() : errors_(std::make_shared<yxErrors>()) {}
// Defined here because the header only forward-declares xmlBldr, and the unique_ptr needs the
// complete type to destroy it.
DataExtensionDefinitions::~DataExtensionDefinitions() = default;

xmlBldr& DataExtensionDefinitions::Builder() {
    if (!builder_) builder_ = std::make_unique<xmlBldr>();
    return *builder_;
}

DataExtensionDefinitions::Member DataExtensionDefinitions::Find(std::string_view name) const {
    const Member* m = members_.Find(name, std::nothrow);
    return m ? *m : nullptr;
}

std::vector<std::int32_t> DataExtensionDefinitions::AssignedObjectTypes(long position) const {
    return members_.Item(position)->AssignedTos()->Codes();
}

void DataExtensionDefinitions::RequireApplicationFields() const {
    if (owner_id_ == "0") Raise(ErrorId::AppDefinedFieldsOnly, std::string(DataExtensionDefinition::kSource));
    // Add and Commit make these checks only for sessions below version 3; Delete makes them at
    // every version.
    if (Session().DataExtOwnerID.empty()) Raise(ErrorId::NoDataExtGuid, std::string(DataExtensionDefinition::kSource));
}

void DataExtensionDefinitions::RequireMaster() const {
    if (!master_) Raise(ErrorId::MasterCollectionOnly, std::string(DataExtensionDefinition::kSource));
}

bool DataExtensionDefinitions::Rename(DataExtensionDefinition& definition, std::string new_name) {
    if (new_name.empty()) Raise(ErrorId::NameRequired, "Name");
    // The shared pointer keeps the definition alive between Remove and Add.
    Member held = members_.Item(definition.Name());
    // Must come before SetName, since the old name is still the key under which the member is
    // filed.
    members_.Remove(definition.Name());
    held->SetName(new_name);
    members_.Add(held, held->Name());
    return false;
}

DataExtensionDefinitions::Member DataExtensionDefinitions::Add(std::string name, std::int32_t data_type) {
    if (Session().SessionVersion < Amount::FromWhole(3)) RequireApplicationFields();
    if (name.empty()) Raise(ErrorId::NameRequired, "Name");
    errors_->Clear();
    RequireMaster();
    auto definition = std::make_shared<DataExtensionDefinition>();
    definition->SetDataType(data_type);
    definition->SetName(name);
    // The definition takes the collection's owner id and stays New, which is what makes the next
    // Commit send it as an add.
    definition->SetOwnerId(owner_id_);
    members_.Add(definition, name);
    return definition;
}

long DataExtensionDefinitions::Delete(std::string_view name, bool remove) {
    RequireApplicationFields();
    // A local builder leaves the collection's shared one untouched.
    xmlBldr b;
    b.NewClear();
    b.OpenAggregate("DataExtDefDelRq", "requestID", "1");
    b.CreateElement("OwnerID", Session().DataExtOwnerID);
    b.CreateElement("DataExtName", name);
    b.EndAggregate("DataExtDefDelRq");
    b.NewSendRequest();
    // Raised before the local removal, so a refused delete leaves the member in place.
    if (b.ErrNumber() != 0) Raise(ErrorId::DeleteRefused, std::string(DataExtensionDefinition::kSource), b.ErrMsg());
    if (remove) members_.Remove(name);
    return 0;
}

long DataExtensionDefinitions::GetBy(std::int32_t assigned_to_object, std::string_view owner_id,
                                     std::string_view mdb_path) {
    errors_->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly("DataExtDefQueryRq");
    // The owner id wins over the object kind when both are given; with neither, the query carries
    // no filter.
    if (!owner_id.empty()) {
        b.CreateElement("OwnerID", owner_id);
    } else if (assigned_to_object != 0) {
        b.CreateElement("AssignToObject", ObjectKindName(assigned_to_object));
    }
    b.EndAggregate("DataExtDefQueryRq");
    const XmlDom response = b.NewSendRequest();
    if (b.ErrNumber() != 0) {
        // A failed query is recorded, not raised, and the old members stay. The returned count is
        // then theirs, so callers must look at Errors to tell.
        errors_->Add(static_cast<std::uint32_t>(b.ErrNumber()), {}, b.ErrMsg());
    } else if (!mdb_path.empty()) {
        // With a path, the records go to the mirror instead of the collection, and the members and
        // count stay as they were.
        const QueryMirror& mirror = RegisteredQueryMirror();
        if (!mirror) RaiseLibraryError(DataExtensionDefinition::kSource, "The database mirror is not available");
        mirror(FirstResponse(*response), mdb_path, "DataExtDef");
    } else {
        LoadFromQueryRs(FirstResponse(*response));
    }
    return Count();
}

long DataExtensionDefinitions::GetByOwner(std::string_view owner_id, std::string_view mdb_path) {
    return GetBy(0, owner_id, mdb_path);
}

long DataExtensionDefinitions::GetByAssignedToObject(std::int32_t assigned_to_object, std::string_view mdb_path) {
    return GetBy(assigned_to_object, {}, mdb_path);
}

long DataExtensionDefinitions::GetAll(std::string_view mdb_path) {
    // The collection's own owner id comes first, then the session's. If both are empty, GetBy
    // sends an unfiltered query.
    const std::string owner = owner_id_.empty() ? Session().DataExtOwnerID : owner_id_;
    return GetBy(0, owner, mdb_path);
}

void DataExtensionDefinitions::LoadFromQueryRs(platform::XmlNode response) {
    // The old members are dropped along with any uncommitted edits.
    members_.Clear();
    for (platform::XmlNode record : response.ChildNodes()) {
        auto definition = std::make_shared<DataExtensionDefinition>();
        definition->ParseRet(record);
        members_.Add(definition, definition->Name());
    }
}

void DataExtensionDefinitions::LoadFromNodeList(platform::XmlNode container) {
    members_.Clear();
    for (platform::XmlNode record : container.ChildNodes()) {
        auto definition = std::make_shared<DataExtensionDefinition>();
        // In the record file each record sits inside a wrapper element, unlike in a query
        // response, where the records are direct children.
        definition->ParseRet(record.Child(0));
        // ParseRet leaves the definition Clean; New makes a later Commit send the loaded
        // definitions as adds.
        definition->SetObjectState(ywObjectStateNew);
        members_.Add(definition, definition->Name());
    }
}

bool DataExtensionDefinitions::AppendObjectRequest(DataExtensionDefinition& definition, long position) {
    // Uses ObjectState rather than the stored state, so a change of kinds alone yields a modify.
    // The result tells Commit whether a request was written.
    switch (definition.ObjectState()) {
        case ywObjectStateNew:
            Builder().InsertAddRq(definition, position);
            return true;
        case ywObjectStateDirty:
            Builder().InsertModRq(definition, position);
            return true;
        default:
            return false;
    }
}

long DataExtensionDefinitions::Commit(DataExtensionDefinition* member) {
    if (Session().SessionVersion < Amount::FromWhole(3)) RequireApplicationFields();
    RequireMaster();
    errors_->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    long written = 0;
    if (!member) {
        errors_->Clear();
        for (long p = 1; p <= Count(); ++p) {
            DataExtensionDefinition& d = *members_.Item(p);
            if (d.Validate()) {
                // The position identifies the request. With members New, Clean and Dirty, requests
                // go out for positions 1 and 3, and written ends at 2.
                if (AppendObjectRequest(d, p)) ++written;
            } else {
                // An invalid member is recorded and skipped; the valid ones are still sent.
                errors_->Add(ErrorId::ValidateFailed, d.Name());
            }
        }
    } else if (member->Validate()) {
        long position = 0;
        for (long p = 1; p <= Count() && position == 0; ++p) {
            // Compares the object itself, not its name, so a definition from elsewhere with the
            // same name does not count as a member.
            if (members_.Item(p).get() == member) position = p;
        }
        if (position == 0) {
            errors_->Add(ErrorId::NotAMember, std::string(DataExtensionDefinition::kSource));
        } else if (AppendObjectRequest(*member, position)) {
            ++written;
        }
    } else {
        errors_->Add(ErrorId::ValidateFailed, "0");
    }
    if (written > 0) {
        const XmlDom response = b.NewSendRequest();
        for (platform::XmlNode r : response->RootElement().Child(0).ChildNodes()) ProcessCommitResponse(r);
    }
    // When nothing was sent, 0 stands in for the builder's error number, leaving only the recorded
    // errors to decide the outcome.
    detail::RaiseCommitOutcome(*errors_, written > 0 ? b.ErrNumber() : 0, b.ErrMsg(), DataExtensionDefinition::kSource);
    return errors_->Count();
}

void DataExtensionDefinitions::ProcessCommitResponse(platform::XmlNode response) {
    const detail::ResponseStatus status = detail::ReadResponseStatus(response);
    // A response whose id is not a current position is ignored.
    if (!ItemExists(status.request_id)) return;
    DataExtensionDefinition& d = *members_.Item(status.request_id);
    if (status.code == 0) {
        // The returned record refreshes the saved name and kinds and makes the member Clean. On
        // failure the state is left alone, so the next Commit tries again.
        d.ParseRet(response.Child(0));
    } else {
        detail::RecordCommitFailure(*errors_, *d.Errors(), d.Name(), status);
    }
}

long DataExtensionDefinitions::SaveToXml(const std::string& file_path) {
    xmlBldr& b = Builder();
    b.IOClear();
    // Members are written whatever their state, and the state itself is not kept in the file.
    for (long p = 1; p <= Count(); ++p) b.InsertQueryRs(*members_.Item(p), p);
    b.SaveToFile(file_path);
    return 0;
}

void DataExtensionDefinitions::LoadFromXml(const std::string& file_path) {
    const XmlDom document = Builder().ReadXml(file_path);
    const platform::XmlNode root = document->RootElement();
    // Raised before LoadFromNodeList clears the collection, so a file without a root leaves the
    // members intact.
    if (!root) RaiseLibraryError(DataExtensionDefinition::kSource, "The record file holds no records: " + file_path);
    LoadFromNodeList(root.Child(0));
}

bool DataExtensionDefinitions::Validate() {
    errors_->Clear();
    for (long p = 1; p <= Count(); ++p) {
        // Errors are keyed by position here, where Commit uses the name: a fault in the second
        // member is recorded as "2". The details stay in that member's own Errors.
        if (!members_.Item(p)->Validate()) errors_->Add(ErrorId::ValidateFailed, std::to_string(p));
    }
    return errors_->Count() == 0;
}

}  // namespace quadrel
