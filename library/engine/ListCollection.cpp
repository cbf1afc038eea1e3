// The list collection template: members, queries, fetches, Add and Delete.
#include "library/engine/ListCollection.h"

#include <string>
#include <utility>

#include "library/engine/ListRefs.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/RequestVersions.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/requestprocessor/StatusCodes.h"

namespace quadrel {
namespace {

// The function-local static is built at the first call, so a registration made while other files'
// globals are still being initialised finds a ready slot. Until one is made the slot holds an
// empty function, which tests false.
QueryMirror& MirrorSlot() {
    static QueryMirror mirror;
    return mirror;
}

// The member checks running on the thread (they nest: a commit's checks
// may validate another collection).
thread_local int member_checks = 0;

}  // namespace

// A count, not a flag, because scopes nest: two scopes take it 0, 1, 2, 1, 0, and Running stays
// true after the inner one ends. The count is per thread, so a scope has to end on the thread that
// began it.
MemberChecks::MemberChecks() noexcept { ++member_checks; }
MemberChecks::~MemberChecks() { --member_checks; }
bool MemberChecks::Running() noexcept { return member_checks > 0; }

// There is one slot for the whole library: a second registration replaces the first, and
// registering an empty function makes MirrorQueryToDatabase raise again.
void RegisterQueryMirror(QueryMirror mirror) { MirrorSlot() = std::move(mirror); }
const QueryMirror& RegisteredQueryMirror() { return MirrorSlot(); }

// The descriptor is kept by reference, so it has to outlive the collection. The errors object is
// made once and afterwards only emptied and refilled, so a caller who kept the pointer from Errors
// sees the findings of later queries too.
ListCollectionBase::ListCollectionBase(const ListDescriptor& descriptor)
    : descriptor_(descriptor), errors_(std::make_shared<yxErrors>()) {}

ListCollectionBase::~ListCollectionBase() = default;

// Made at first use and then kept. BeginQuery, SendQuery and FinishListQuery all work on this one
// builder: the open request and the status of the last send live in it between those calls.
xmlBldr& ListCollectionBase::Builder() {
    if (!builder_) builder_ = std::make_unique<xmlBldr>();
    return *builder_;
}

// The fetches by name and by id empty the errors through here, whereas the list queries clear them
// outright, even during a validation.
void ListCollectionBase::ClearErrorsForQuery() {
    if (validating_ == 0) errors_->Clear();
}

void ListCollectionBase::SetIncludeDataExtensions(bool include) {
    RequireQbxmlVersion(2);
    if (include) {
        RequireQueryElement("OwnerID", descriptor_.QueryRequest(), std::string(descriptor_.class_name),
                            Session().SessionVersion, "The custom fields of the entries");
    }
    include_data_extensions_ = include;
}

// --- members -------------------------------------------------------------------------

long ListCollectionBase::AddKeyedMember(MemberPtr member) {
    // The key is read in a statement of its own. Inside the call below the arguments may be
    // evaluated in either order, so the member could already be moved from when its key is asked
    // for.
    const std::string key = member->CollectionKey();
    return AddKeyedMember(std::move(member), key);
}

long ListCollectionBase::AddKeyedMember(MemberPtr member, const std::string& key) {
    // A list whose descriptor names a duplicate error raises that one, with the member's FullName
    // in the text. For the others the store's own Add deals with the key. The raise comes before
    // anything is filed, so the members stay as they were.
    if (descriptor_.duplicate_member && members_.Contains(key)) {
        const ErrorId id = *descriptor_.duplicate_member;
        Raise(id, std::string(ErrorDetails(id).where), ErrorText(id, member->FullName()));
    }
    members_.Add(std::move(member), key);
    return members_.Count();
}

// Looks for the object itself, not for an equal key. Take a member filed as "A" and since renamed
// "B" while another member is filed as "B": the probe finds the other one, the pointers differ,
// and the scan then finds the member at its real position.
long ListCollectionBase::MemberIndex(const ListObjectBase* member) const {
    if (!member) return 0;
    // The key it was filed under is normally its key now: one probe.
    if (auto at = members_.PositionOf(member->CollectionKey())) {
        if (members_.Item(*at).get() == member) return *at;
    }
    // The slow path, for a member whose key has changed since it was filed. Positions count from
    // 1, which leaves 0 free to mean "not a member".
    long position = 0;
    for (const MemberPtr& m : members_) {
        ++position;
        if (m.get() == member) return position;
    }
    return 0;
}

std::int32_t ListCollectionBase::AddObject(std::shared_ptr<yxListObject> object) {
    // The cast gives null both for a null object and for one of a foreign class, so the single
    // test below refuses both with the same error.
    auto member = std::dynamic_pointer_cast<ListObjectBase>(object);
    if (!member || !HoldsMembersOf(member->Descriptor())) {
        Raise(ErrorId::NotAMember, std::string(descriptor_.class_name));
    }
    return static_cast<std::int32_t>(AddKeyedMember(std::move(member)));
}

ListCollectionBase::MemberPtr ListCollectionBase::AddMember(std::string name, bool is_active,
                                                           std::string parent_full_name) {
    return AddMember(NewMemberObject(), std::move(name), is_active, std::move(parent_full_name));
}

ListCollectionBase::MemberPtr ListCollectionBase::AddMember(MemberPtr object, std::string name, bool is_active,
                                                           std::string parent_full_name) {
    if (descriptor_.add_clears_errors) errors_->Clear();
    // Asked before the object is touched, so a refused Add leaves the name, flag and parent of the
    // object as they were.
    if (!is_master_) Raise(ErrorId::MasterCollectionOnly, std::string(descriptor_.class_name));
    // Name, flag and parent are set before the filing, because AddKeyedMember reads the key from
    // the object at that moment. A name set later would leave the member under its old key.
    ListObjectAccess::SetName(*object, std::move(name));
    ListObjectAccess::SetIsActive(*object, is_active);
    if (descriptor_.IsHierarchical()) ListObjectAccess::SetParent(*object, std::move(parent_full_name));
    AddKeyedMember(object);
    // The link to the parent comes after the filing: a duplicate key raises above, and no parent
    // is then left linked to an object that is not a member.
    if (descriptor_.IsHierarchical()) {
        ListObjectAccess::SetObjectState(*object, ywObjectStateNew);
        quadrel::LinkToParent(*this, *object);
    }
    return object;
}


// --- loading ---------------------------------------------------------------------------

void ListCollectionBase::LoadFromQueryRs(platform::XmlNode response) {
    // The old members go before the first record is parsed. If a record raises in the loop, the
    // collection is left with the records filed up to then, not with its former members.
    members_.Clear();
    members_.Reserve(response.ChildCount());
    const ScopedLoad shared;
    for (platform::XmlNode record : response.ChildNodes()) {
        // The order matters: the record picks the class, ParseRet fills the object, and only then
        // does the object have the values its key is read from.
        MemberPtr member = NewMemberFor(record);
        ListObjectAccess::ParseRet(*member, record);
        AddKeyedMember(std::move(member));
    }
    // Linking waits until the loop is done and all records are members, so a child standing before
    // its parent in the response can be linked as well.
    if (descriptor_.IsHierarchical()) quadrel::LinkAllChildren(*this);
}

void ListCollectionBase::MirrorQueryToDatabase(platform::XmlNode response, std::string_view mdb_path,
                                               std::string_view table) {
    const QueryMirror& mirror = MirrorSlot();
    // Calling an empty std::function would throw std::bad_function_call. The test turns that into
    // a library error that carries the class name.
    if (!mirror) RaiseLibraryError(descriptor_.class_name, "The database mirror is not available");
    mirror(response, mdb_path, table);
}

// --- queries ---------------------------------------------------------------------------

namespace {

// The finding of a collection that keeps the part of a mixed list the
// application may read (QuickBooks' qb_status::kInsufficientPermissions).
constexpr std::string_view kPartialPermissionsText =
    "Insufficient permissions to fully perform requested operation. Only Customer and OtherNames returned.";

// A query that takes none of the profile's options.
constexpr QueryKind kPlainQuery = static_cast<QueryKind>(0);

}  // namespace

// Reads the status the builder keeps from its last send, so it has to be called before that
// builder sends anything else.
bool ListCollectionBase::RecordStatus(xmlBldr& builder) {
    if (builder.ErrNumber() == 0) return true;
    errors_->Add(static_cast<std::uint32_t>(builder.ErrNumber()), {}, builder.ErrMsg());
    return false;
}

bool ListCollectionBase::OwnerIdsIn(QueryKind kind) const noexcept {
    // The profile's owner_ids is a set of bits, one per kind of query. The ids are asked for when
    // the application switched them on and the list also takes them in this kind of query.
    return include_data_extensions_ && (descriptor_.queries.owner_ids & kind) != 0;
}

std::int32_t ListCollectionBase::OwnerType() const noexcept {
    // An owner type of 0 in the profile means that the list has none of its own, and its object
    // type serves instead.
    return descriptor_.queries.owner_type != 0 ? descriptor_.queries.owner_type : descriptor_.object_type;
}

std::string ListCollectionBase::BalanceOperator(const BalanceFilter& balance, QueryKind kind) const {
    const QueryProfile& q = descriptor_.queries;
    // An empty result tells SendQuery to write no filter. That happens when the list offers none
    // for this kind of query or when the operator is 0.
    if (!(q.balance_filter & kind) || balance.op == 0) return {};
    // For lists with this setting a date-span query reads a negative operator as "no filter". With
    // op -1 such a query goes out unfiltered, while the same -1 in a name-range query reaches the
    // conversion below and is refused.
    if (kind == kDateSpanQuery && q.date_span_positive_operator && balance.op < 0) return {};
    std::string op = EnumCodeToXmlTag(balance.op, yweOperator);
    RequireQueryElement("TotalBalanceFilter", descriptor_.QueryRequest(), std::string(descriptor_.class_name),
                        Session().SessionVersion, "A filter on the total balance");
    return op;
}

// Leaves the request element open on purpose. The caller writes its filter next, and SendQuery
// writes the options and closes the element, so both need the same target.
xmlBldr& ListCollectionBase::BeginQuery(const QueryTarget& target, long max_returned) {
    xmlBldr& b = Builder();
    b.NewClear();
    b.OpenAggregateOnly(target.request);
    // A limit of 0 or less means no limit, and the element is left out.
    if (max_returned > 0 && descriptor_.queries.max_returned) {
        b.CreateElement("MaxReturned", std::to_string(max_returned));
    }
    return b;
}

// The options are written after the caller's own filter and in this order: balance, field list,
// owner ids. qbXML expects the elements of a request in a fixed sequence, so moving one of these
// steps can make QuickBooks reject the whole request.
XmlDom ListCollectionBase::SendQuery(const QueryTarget& target, QueryKind kind, const BalanceFilter& balance) {
    xmlBldr& b = Builder();
    const std::string op = BalanceOperator(balance, kind);
    if (!op.empty()) {
        b.OpenAggregateOnly("TotalBalanceFilter");
        b.CreateElement("Operator", op);
        b.CreateElement("Amount", FormatQbAmount(balance.balance));
        b.EndAggregate("TotalBalanceFilter");
    }
    if (descriptor_.queries.field_list & kind) WriteFieldList(b);
    b.AddDataExtTag(OwnerIdsIn(kind), OwnerType());
    b.EndAggregate(target.request);
    return b.NewSendRequest();
}

// The response must come from the last send of the collection's own builder, because the status is
// read from that builder and not from the response.
long ListCollectionBase::FinishListQuery(const XmlDom& response, std::string_view mdb_path,
                                         std::string_view table, bool lookup) {
    xmlBldr& b = Builder();
    const platform::XmlNode answer = FirstResponse(*response);
    // A list that keeps a partial answer loads it and records why.
    const bool partial = descriptor_.keeps_partial_result && !lookup &&
                         b.ErrNumber() == platform::qb_status::kInsufficientPermissions && answer.ChildCount() > 0;
    // A failed query loads nothing, so Count depends on what the caller did first. With 12 members
    // held, a failed name-range query returns 12, while a failed query by active status returns 0
    // because it emptied the members beforehand.
    if (!partial && !RecordStatus(b)) return Count();
    // A mirrored answer does not touch the members, so the count returned is that of the members
    // already held, not of the records written to the database.
    if (!mdb_path.empty()) {
        MirrorQueryToDatabase(answer, mdb_path, table);
    } else {
        LoadFromQueryRs(answer);
    }
    // For a partial answer the test above skips RecordStatus, so the status is filed just once,
    // here, after the load and with the collection's own text.
    if (partial) errors_->Add(platform::qb_status::kInsufficientPermissions, {}, std::string(kPartialPermissionsText));
    return Count();
}

long ListCollectionBase::SendFilterQuery(const QueryTarget& target, std::string_view mdb_path) {
    // The plain kind is 0, so each test of a profile mask against it in SendQuery gives 0: no
    // balance filter, field list or owner ids are added to what the caller wrote.
    return FinishListQuery(SendQuery(target, kPlainQuery, {}), mdb_path, target.mirror_table);
}

long ListCollectionBase::QueryWholeList(std::string_view mdb_path) {
    // Emptied even when a database path is given, so after a mirrored or failed query Count is 0.
    members_.Clear();
    errors_->Clear();
    xmlBldr& b = Builder();
    b.Clear();
    const QueryTarget target = OwnQuery();
    return FinishListQuery(b.QueryFullTableExecute(target.request), mdb_path, target.mirror_table);
}

long ListCollectionBase::QueryByActiveStatus(const QueryTarget& target, std::int32_t status, long max_returned,
                                             std::string_view mdb_path, const BalanceFilter& balance) {
    // Emptied before the checks below, so a status or an edition that is refused also leaves the
    // collection without members.
    members_.Clear();
    errors_->Clear();
    const std::string status_text = EnumCodeToDescription(status, yweActiveStatus);
    // An edition without the element answers the active entries alone.
    const bool with_status = WritesActiveStatus(status_text, target.request, std::string(descriptor_.class_name),
                                                Builder().GateVersion());
    // Lists with this setting have the builder write and send the request in one call. The others
    // go through BeginQuery and SendQuery, where the status element stands between MaxReturned and
    // the options of the profile.
    if (descriptor_.queries.status_with_request_id) {
        xmlBldr& b = Builder();
        b.Clear();
        return FinishListQuery(b.QuerySingleExecute(target.request, status_text, with_status ? "ActiveStatus" : "",
                                                    max_returned, OwnerType(), {}, OwnerIdsIn(kStatusQuery)),
                               mdb_path, target.mirror_table);
    }
    BalanceOperator(balance, kStatusQuery);  // an unknown operator is refused before anything is written
    xmlBldr& b = BeginQuery(target, max_returned);
    if (with_status) b.CreateElement("ActiveStatus", status_text);
    return FinishListQuery(SendQuery(target, kStatusQuery, balance), mdb_path, target.mirror_table);
}

long ListCollectionBase::QueryByNameRange(const QueryTarget& target, std::string_view from_name,
                                          std::string_view to_name, long max_returned, std::string_view mdb_path,
                                          const BalanceFilter& balance) {
    // The members are not emptied here, unlike in QueryByActiveStatus. They are replaced once a
    // good answer is loaded, so a failed or mirrored query keeps them.
    errors_->Clear();
    // Called for its checks alone, and the text is dropped. An operator that is refused raises
    // here, before the builder is touched, and SendQuery asks again for the text it writes.
    BalanceOperator(balance, kNameRangeQuery);
    xmlBldr& b = BeginQuery(target, max_returned);
    b.OpenAggregateOnly("NameRangeFilter");
    b.CreateElement("FromName", from_name);
    b.CreateElement("ToName", to_name);
    b.EndAggregate("NameRangeFilter");
    return FinishListQuery(SendQuery(target, kNameRangeQuery, balance), mdb_path, target.mirror_table);
}

long ListCollectionBase::QueryByNameMatch(const QueryTarget& target, std::string_view match, std::int32_t match_type,
                                          long max_returned, std::string_view mdb_path, const BalanceFilter& balance) {
    errors_->Clear();
    // Converted before BeginQuery, so an unknown match type raises while the builder still holds
    // its former state.
    const std::string criterion = EnumCodeToXmlTag(match_type, yweMatchType);
    BalanceOperator(balance, kNameMatchQuery);
    xmlBldr& b = BeginQuery(target, max_returned);
    b.OpenAggregateOnly("NameFilter");
    b.CreateElement("MatchCriterion", criterion);
    b.CreateElement("Name", match);
    b.EndAggregate("NameFilter");
    return FinishListQuery(SendQuery(target, kNameMatchQuery, balance), mdb_path, target.mirror_table);
}

long ListCollectionBase::QueryByDateSpan(const QueryTarget& target, OleDate from_date, OleDate to_date,
                                         long max_returned, std::string_view mdb_path, const BalanceFilter& balance) {
    errors_->Clear();
    BalanceOperator(balance, kDateSpanQuery);
    const std::string all = EnumCodeToDescription(3, yweActiveStatus);
    // The order of the two conditions matters. WritesActiveStatus can refuse the query on some
    // editions, and thanks to the short circuit it is not asked for a list whose profile does not
    // want inactive entries in a date span.
    const bool with_status = descriptor_.queries.date_span_all &&
                             WritesActiveStatus(all, target.request, std::string(descriptor_.class_name),
                                                Builder().GateVersion());
    xmlBldr& b = BeginQuery(target, max_returned);
    if (with_status) b.CreateElement("ActiveStatus", all);
    // A bound of no date is an open end of the span: it is left out, not
    // sent as "None", which QuickBooks refuses as a date.
    if (!from_date.IsNone()) b.CreateElement("FromModifiedDate", FormatQbDateTime(from_date));
    if (!to_date.IsNone()) b.CreateElement("ToModifiedDate", FormatQbDateTime(to_date));
    return FinishListQuery(SendQuery(target, kDateSpanQuery, balance), mdb_path, target.mirror_table);
}

long ListCollectionBase::GetAll(long max_returned, std::string_view mdb_path) {
    return QueryByActiveStatus(OwnQuery(), 3, max_returned, mdb_path);
}

long ListCollectionBase::GetActive(long max_returned, std::string_view mdb_path) {
    return QueryByActiveStatus(OwnQuery(), 1, max_returned, mdb_path);
}

long ListCollectionBase::GetByNameRange(std::string_view from_name, std::string_view to_name, long max_returned,
                                        std::string_view mdb_path) {
    return QueryByNameRange(OwnQuery(), from_name, to_name, max_returned, mdb_path);
}

long ListCollectionBase::GetByNameMatch(std::string_view match, std::int32_t match_type, long max_returned,
                                        std::string_view mdb_path) {
    return QueryByNameMatch(OwnQuery(), match, match_type, max_returned, mdb_path);
}

long ListCollectionBase::GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned,
                                       std::string_view mdb_path) {
    return QueryByDateSpan(OwnQuery(), from_date, to_date, max_returned, mdb_path);
}

long ListCollectionBase::GetByListIDs(std::span<const std::string> list_ids, std::string_view mdb_path) {
    errors_->Clear();
    // No id names no entry: a query without a filter would load them all.
    if (list_ids.empty()) return 0;
    const QueryTarget target = OwnQuery();
    // The limit of 0 leaves out MaxReturned, so the answer is not cut short of the ids asked for.
    xmlBldr& b = BeginQuery(target, 0);
    for (const std::string& id : list_ids) b.CreateElement("ListID", id);
    FinishListQuery(SendQuery(target, kListIDsQuery, {}), mdb_path, target.mirror_table, true);
    return 0;
}

long ListCollectionBase::GetByFullNames(std::span<const std::string> full_names, std::string_view mdb_path,
                                        std::string* xml_ret) {
    errors_->Clear();
    if (full_names.empty()) return 0;
    const QueryTarget target = OwnQuery();
    xmlBldr& b = BeginQuery(target, 0);
    for (const std::string& name : full_names) b.CreateElement("FullName", name);
    const XmlDom response = SendQuery(target, kFullNamesQuery, {});
    // The text is handed over before any status check, so a status other than 0 is not filed in
    // Errors on this path; the caller finds it in the markup.
    if (xml_ret) {
        *xml_ret = response->Markup();
        return 0;
    }
    FinishListQuery(response, mdb_path, target.mirror_table, true);
    return 0;
}

// --- fetches ---------------------------------------------------------------------------

ListCollectionBase::MemberPtr ListCollectionBase::FetchOne(std::string_view identifier, std::string_view value,
                                                        std::string_view mdb_path, QueryKind kind) {
    // Returns null for a refused lookup, for an answer without a record and for one that went to
    // the mirror. A member it does return is not filed yet; the two callers do that.
    xmlBldr& b = Builder();
    const QueryTarget target = OwnQuery();
    XmlDom response;
    const QueryProfile& q = descriptor_.queries;
    // Two settings choose the form of the request. With the first on and the second off, a ListID
    // lookup goes through QuerySingleExecute, while a FullName lookup is built by BeginQuery and
    // SendQuery.
    if (q.lookups_with_request_id && (kind != kFullNameLookup || q.full_name_lookup_with_request_id)) {
        response = b.QuerySingleExecute(target.request, value, identifier, 0, OwnerType(), {}, OwnerIdsIn(kind));
    } else {
        BeginQuery(target, 0).CreateElement(identifier, value);
        response = SendQuery(target, kind, {});
    }
    // A member being checked reports what it missed itself.
    if (b.ErrNumber() == platform::qb_status::kNotFoundInList && MemberChecks::Running()) return nullptr;
    // Any other status is filed in Errors, and so is "not found" when no member checks are running
    // on this thread.
    if (!RecordStatus(b)) return nullptr;
    const platform::XmlNode first_response = FirstResponse(*response);
    if (!mdb_path.empty()) {
        MirrorQueryToDatabase(first_response, mdb_path, descriptor_.mirror_table);
        return nullptr;
    }
    const platform::XmlNode record = first_response.FirstChild();
    // A status of 0 does not promise a record, so an answer without one counts as "no such entry"
    // and files no error.
    if (record.Empty()) return nullptr;
    MemberPtr member = NewMemberFor(record);
    ListObjectAccess::ParseRet(*member, record);
    return member;
}

ListCollectionBase::MemberPtr ListCollectionBase::FetchByFullName(std::string_view full_name,
                                                               std::string_view mdb_path) {
    if (full_name.empty()) return nullptr;
    Builder().Clear();
    ClearErrorsForQuery();
    // A member already held is returned at once: nothing is sent, and nothing is mirrored even
    // when a path is given. The search goes by key, so it suits lists that file their members by
    // FullName.
    if (const MemberPtr* held = members_.Find(full_name, std::nothrow)) return *held;
    MemberPtr member = FetchOne("FullName", full_name, mdb_path, kFullNameLookup);
    if (!member) return nullptr;
    // Filed and named as QuickBooks spells it, whatever the letter case asked.
    AddKeyedMember(member);
    return member;
}

ListCollectionBase::MemberPtr ListCollectionBase::FetchByListID(std::string_view list_id, std::string_view mdb_path) {
    // Besides saving a request, this keeps an empty id from matching, in the loop below, a member
    // that has no ListID yet.
    if (list_id.empty()) return nullptr;
    Builder().Clear();
    ClearErrorsForQuery();
    // ListID is not the key of the store, so the members are compared one by one before QuickBooks
    // is asked.
    for (const MemberPtr& m : members_) {
        if (m->ListID() == list_id) return m;
    }
    MemberPtr member = FetchOne("ListID", list_id, mdb_path, kListIDLookup);
    if (!member) return nullptr;
    AddKeyedMember(member);
    return member;
}

// --- Delete ------------------------------------------------------------------------------

std::int32_t ListCollectionBase::Delete(std::string_view list_id, bool remove) {
    return DeleteAs(list_id, remove, EnumCodeToDescription(descriptor_.object_type, yweObjectType));
}

std::int32_t ListCollectionBase::DeleteAs(std::string_view list_id, bool remove, std::string_view del_type) {
    // An edition without list deletes sends nothing, not even the lookup.
    RequireEditionRequest("ListDelRq", Session().SessionVersion, std::string(descriptor_.class_name));
    // An entry not held yet is fetched and becomes a member, and it stays one when `remove` is
    // false. If the lookup finds nothing, the delete is still sent and QuickBooks decides.
    const MemberPtr found = FetchByListID(list_id, {});
    // Raises when QuickBooks refuses, so the removal below is reached only after the entry is
    // really gone there.
    SendListDelete(del_type, list_id);
    // The member itself, wherever it stands: a list may key its members
    // otherwise than by FullName (to-dos), or not at all.
    if (remove && found) {
        // A position of 0 means the object is not among the members, and nothing is removed.
        if (const long position = MemberIndex(found.get())) members_.Remove(position);
    }
    return 0;
}

void ListCollectionBase::RefuseDelete(std::string_view entries) const {
    Raise(ErrorId::DeleteRefused, std::string(descriptor_.class_name),
          "QuickBooks has no request that deletes " + std::string(entries) +
              "; nothing was sent. Delete the entry in QuickBooks itself");
}

void ListCollectionBase::SendListDelete(std::string_view del_type, std::string_view list_id) {
    // Nothing is sent for a type no ListDelRq of qbXML names, nor below the
    // version that has it.
    if (!FirstVersionOf(WriteForm::ListDelete, del_type)) {
        Raise(ErrorId::DeleteRefused, std::string(descriptor_.class_name),
              "QuickBooks cannot delete a " + std::string(del_type) + ": no qbXML version has such a delete");
    }
    RequireWriteRequest(WriteForm::ListDelete, del_type, Session().SessionVersion);
    RequireEditionRequest("ListDelRq", Session().SessionVersion, std::string(descriptor_.class_name));
    // A builder of its own, so the request and status held in the collection's builder, such as
    // those of the lookup just made, are not overwritten.
    xmlBldr b;
    b.NewClear();
    b.OpenAggregate("ListDelRq", "requestID", "1");
    b.CreateElement("ListDelType", del_type);
    b.CreateElement("ListID", list_id);
    b.EndAggregate("ListDelRq");
    b.NewSendRequest();
    // A refused delete is raised to the caller with QuickBooks' message, whereas a refused query
    // is only filed in Errors.
    if (b.ErrNumber() != 0) Raise(ErrorId::DeleteRefused, std::string(descriptor_.class_name), b.ErrMsg());
}

}  // namespace quadrel
