// The list collection template: members, queries, fetches, Add and Delete.
#include "library/engine/ListCollection.h"

#include <string>
#include <utility>

#include "library/engine/ListRefs.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

QueryMirror& MirrorSlot() {
    static QueryMirror mirror;
    return mirror;
}

}  // namespace

void RegisterQueryMirror(QueryMirror mirror) { MirrorSlot() = std::move(mirror); }
const QueryMirror& RegisteredQueryMirror() { return MirrorSlot(); }

ListCollectionBase::ListCollectionBase(const ListDescriptor& descriptor)
    : descriptor_(descriptor), errors_(std::make_shared<yxErrors>()) {}

ListCollectionBase::~ListCollectionBase() = default;

xmlBldr& ListCollectionBase::Builder() {
    if (!builder_) builder_ = std::make_unique<xmlBldr>();
    return *builder_;
}

void ListCollectionBase::ClearErrorsForQuery() {
    if (validating_ == 0) errors_->Clear();
}

// --- members -------------------------------------------------------------------------

long ListCollectionBase::AddKeyedMember(MemberPtr member) {
    const std::string key = member->CollectionKey();
    members_.Add(std::move(member), key);
    return members_.Count();
}

long ListCollectionBase::MemberIndex(const ListObjectBase* member) const {
    if (!member) return 0;
    // The key it was filed under is normally its key now: one probe.
    if (auto at = members_.PositionOf(member->CollectionKey())) {
        if (members_.Item(*at).get() == member) return *at;
    }
    long position = 0;
    for (const MemberPtr& m : members_) {
        ++position;
        if (m.get() == member) return position;
    }
    return 0;
}

std::int32_t ListCollectionBase::AddObject(std::shared_ptr<yxListObject> object) {
    auto member = std::dynamic_pointer_cast<ListObjectBase>(object);
    if (!member || &member->Descriptor() != &descriptor_) {
        Raise(ErrorId::NotAMember, std::string(descriptor_.class_name));
    }
    return static_cast<std::int32_t>(AddKeyedMember(std::move(member)));
}

ListCollectionBase::MemberPtr ListCollectionBase::AddMember(std::string name, bool is_active,
                                                           std::string parent_full_name) {
    if (descriptor_.add_clears_errors) errors_->Clear();
    MemberPtr object = NewMemberObject();
    if (!is_master_) Raise(ErrorId::MasterCollectionOnly, std::string(descriptor_.class_name));
    ListObjectAccess::SetName(*object, std::move(name));
    ListObjectAccess::SetIsActive(*object, is_active);
    if (descriptor_.IsHierarchical()) ListObjectAccess::SetParent(*object, std::move(parent_full_name));
    AddKeyedMember(object);
    if (descriptor_.IsHierarchical()) {
        ListObjectAccess::SetObjectState(*object, ywObjectStateNew);
        quadrel::LinkToParent(*this, *object);
    }
    return object;
}

// --- loading ---------------------------------------------------------------------------

void ListCollectionBase::LoadFromQueryRs(platform::XmlNode response) {
    members_.Clear();
    members_.Reserve(response.ChildCount());
    const ScopedLoad shared;
    for (platform::XmlNode record : response.ChildNodes()) {
        MemberPtr member = NewMemberObject();
        ListObjectAccess::ParseRet(*member, record);
        AddKeyedMember(std::move(member));
    }
    if (descriptor_.IsHierarchical()) quadrel::LinkAllChildren(*this);
}

void ListCollectionBase::MirrorQueryToDatabase(platform::XmlNode response, std::string_view mdb_path) {
    const QueryMirror& mirror = MirrorSlot();
    if (!mirror) RaiseLibraryError(descriptor_.class_name, "The database mirror is not available");
    mirror(response, mdb_path, descriptor_.mirror_table);
}

// --- queries ---------------------------------------------------------------------------

bool ListCollectionBase::RecordStatus(xmlBldr& builder) {
    if (builder.ErrNumber() == 0) return true;
    errors_->Add(static_cast<std::uint32_t>(builder.ErrNumber()), {}, builder.ErrMsg());
    return false;
}

long ListCollectionBase::QueryByActiveStatus(std::int32_t status, long max_returned, std::string_view mdb_path) {
    members_.Clear();
    errors_->Clear();
    xmlBldr& b = Builder();
    b.Clear();
    const std::string status_text = EnumCodeToDescription(status, yweActiveStatus);
    auto response = b.QuerySingleExecute(descriptor_.QueryRequest(), status_text, "ActiveStatus", max_returned,
                                         descriptor_.object_type);
    if (!RecordStatus(b)) return Count();
    if (!mdb_path.empty()) {
        MirrorQueryToDatabase(FirstResponse(*response), mdb_path);
    } else {
        LoadFromQueryRs(FirstResponse(*response));
    }
    return Count();
}

long ListCollectionBase::GetAll(long max_returned, std::string_view mdb_path) {
    return QueryByActiveStatus(3, max_returned, mdb_path);
}

long ListCollectionBase::GetActive(long max_returned, std::string_view mdb_path) {
    return QueryByActiveStatus(1, max_returned, mdb_path);
}

long ListCollectionBase::FinishFilterQuery(std::string_view mdb_path) {
    xmlBldr& b = Builder();
    b.EndAggregate(descriptor_.QueryRequest());
    auto response = b.NewSendRequest();
    if (!RecordStatus(b)) return Count();
    if (!mdb_path.empty()) {
        MirrorQueryToDatabase(FirstResponse(*response), mdb_path);
    } else {
        LoadFromQueryRs(FirstResponse(*response));
    }
    return Count();
}

long ListCollectionBase::GetByNameRange(std::string_view from_name, std::string_view to_name, long max_returned,
                                        std::string_view mdb_path) {
    errors_->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly(descriptor_.QueryRequest());
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    b.OpenAggregateOnly("NameRangeFilter");
    b.CreateElement("FromName", from_name);
    b.CreateElement("ToName", to_name);
    b.EndAggregate("NameRangeFilter");
    return FinishFilterQuery(mdb_path);
}

long ListCollectionBase::GetByNameMatch(std::string_view match, std::int32_t match_type, long max_returned,
                                        std::string_view mdb_path) {
    errors_->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    const std::string criterion = EnumCodeToXmlTag(match_type, yweMatchType);
    b.OpenAggregateOnly(descriptor_.QueryRequest());
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    b.OpenAggregateOnly("NameFilter");
    b.CreateElement("MatchCriterion", criterion);
    b.CreateElement("Name", match);
    b.EndAggregate("NameFilter");
    return FinishFilterQuery(mdb_path);
}

long ListCollectionBase::GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned,
                                       std::string_view mdb_path) {
    errors_->Clear();
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly(descriptor_.QueryRequest());
    if (max_returned > 0) b.CreateElement("MaxReturned", std::to_string(max_returned));
    b.CreateElement("FromModifiedDate", FormatQbDateTime(from_date));
    b.CreateElement("ToModifiedDate", FormatQbDateTime(to_date));
    return FinishFilterQuery(mdb_path);
}

// --- fetches ---------------------------------------------------------------------------

ListCollectionBase::MemberPtr ListCollectionBase::FetchOne(std::string_view identifier, std::string_view value,
                                                        std::string_view mdb_path) {
    xmlBldr& b = Builder();
    auto response = b.QuerySingleExecute(descriptor_.QueryRequest(), value, identifier, 0, descriptor_.object_type);
    if (!RecordStatus(b)) return nullptr;
    const platform::XmlNode first_response = FirstResponse(*response);
    if (!mdb_path.empty()) {
        MirrorQueryToDatabase(first_response, mdb_path);
        return nullptr;
    }
    const platform::XmlNode record = first_response.FirstChild();
    if (record.Empty()) return nullptr;
    MemberPtr member = NewMemberObject();
    ListObjectAccess::ParseRet(*member, record);
    return member;
}

ListCollectionBase::MemberPtr ListCollectionBase::FetchByFullName(std::string_view full_name,
                                                               std::string_view mdb_path) {
    if (full_name.empty()) return nullptr;
    Builder().Clear();
    ClearErrorsForQuery();
    if (const MemberPtr* held = members_.Find(full_name, std::nothrow)) return *held;
    MemberPtr member = FetchOne("FullName", full_name, mdb_path);
    if (!member) return nullptr;
    // A list that names the fetched member as the caller asked keys it so.
    if (descriptor_.fetch_keeps_asked_name) ListObjectAccess::SetNameInternal(*member, std::string(full_name));
    AddKeyedMember(member);
    return member;
}

ListCollectionBase::MemberPtr ListCollectionBase::FetchByListID(std::string_view list_id, std::string_view mdb_path) {
    if (list_id.empty()) return nullptr;
    Builder().Clear();
    ClearErrorsForQuery();
    for (const MemberPtr& m : members_) {
        if (m->ListID() == list_id) return m;
    }
    MemberPtr member = FetchOne("ListID", list_id, mdb_path);
    if (!member) return nullptr;
    AddKeyedMember(member);
    return member;
}

// --- Delete ------------------------------------------------------------------------------

std::int32_t ListCollectionBase::Delete(std::string_view list_id, bool remove) {
    std::string key;
    bool held = false;
    if (MemberPtr found = FetchByListID(list_id, {})) {
        key = found->FullName();
        held = members_.Contains(key);
    }

    xmlBldr b;
    b.NewClear();
    b.OpenAggregate("ListDelRq", "requestID", "1");
    b.CreateElement("ListDelType", EnumCodeToDescription(descriptor_.object_type, yweObjectType));
    b.CreateElement("ListID", list_id);
    b.EndAggregate("ListDelRq");
    b.NewSendRequest();
    if (b.ErrNumber() != 0) Raise(ErrorId::DeleteRefused, std::string(descriptor_.class_name), b.ErrMsg());
    if (remove && held) members_.Remove(key);
    return 0;
}

}  // namespace quadrel
