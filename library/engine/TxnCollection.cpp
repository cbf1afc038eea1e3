// The transaction collection template: members, queries, Add, Delete, Void,
// Validate.
#include "library/engine/TxnCollection.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "library/engine/ListCollection.h"
#include "library/engine/ListRefs.h"
#include "library/engine/ObjLib.h"
#include "library/engine/TxnAutoNumber.h"
#include "library/framework/Catalogue.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/framework/SystemSettings.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/RequestVersions.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// Runs the queries, adds, deletes and voids that transaction collections share, with a descriptor
// saying what each kind allows. A query member checks its options, then EachQueryKind runs it once
// per kind: the request is opened, its filters and tail are written, and FinishQuery sends it and
// either loads the answer into members_ or hands it to the database mirror. The runs share
// query_kind_, continuing_run_ and query_asks_lines_, so the order of these steps matters. Refused
// queries are filed in errors_, while refused options, deletes and voids are raised.
TxnCollectionBase::TxnCollectionBase(const TxnDescriptor& descriptor)
    : descriptor_(descriptor), errors_(std::make_shared<yxErrors>()) {}

TxnCollectionBase::~TxnCollectionBase() = default;

xmlBldr& TxnCollectionBase::Builder() {
    // Made at first use and kept for later queries, so it still holds the last request and its
    // error until cleared. Each new request has to clear it first, as OpenQuery does.
    if (!builder_) builder_ = std::make_unique<xmlBldr>();
    return *builder_;
}

void TxnCollectionBase::SetIncludeDataExtensions(bool include) {
    // The version is checked for either value, the OwnerID option only when switching on. The flag
    // is stored last, so a raise leaves the earlier setting in place.
    RequireQbxmlVersion(2);
    if (include) RequireQueryOption("OwnerID", descriptor_.queries_take_owner_ids, Session().SessionVersion);
    include_data_extensions_ = include;
}

void TxnCollectionBase::SetIncludeLinkedTxns(bool include) {
    // Switching off needs no check. Switching on must pass both the kind's own support and the
    // version from which its queries take the option, before the flag changes.
    if (include) {
        RequireQueryOption("IncludeLinkedTxns", descriptor_.queries_take_linked_txns, Session().SessionVersion);
    }
    if (include) RequireLinkedTxnsVersion();
    include_linked_txns_ = include;
}

void TxnCollectionBase::RequireLinkedTxnsVersion() const {
    if (Session().SessionVersion < descriptor_.linked_txns_from) RefuseQueryOption("IncludeLinkedTxns");
}

void TxnCollectionBase::SetAutoNumbering(bool on) {
    // Off first, so that a raise from OpenLegacySession leaves numbering off. A request to switch
    // on is passed over without an error when the kind does not number its adds or the session is
    // not above qbXML 2.1; a session at exactly 2.1 stays off.
    auto_numbering_ = false;
    if (!on || !descriptor_.auto_numbering || !AutoNumberingAvailable()) return;
    OpenLegacySession();
    auto_numbering_ = true;
}

// --- members -----------------------------------------------------------------------------

long TxnCollectionBase::AddKeyedMember(MemberPtr member) {
    // A kind with temporary ids gives a member that came without a key one.
    if (descriptor_.temporary_ids && member->CollectionKey().empty()) {
        TxnObjectAccess::SetTemporaryTxnId(*member, NextTemporaryTxnId(descriptor_.kind));
    }
    // Read after a temporary id may have been given and before the member is moved away: earlier
    // it could be empty, later `member` no longer points to the object.
    const std::string key = member->CollectionKey();
    members_.Add(std::move(member), key);
    return members_.Count();
}

long TxnCollectionBase::MemberIndex(const TxnObjectBase* member) const {
    // Positions count from 1, which leaves 0 free to mean that the object is not held. The
    // comparison is by identity, so another object with the same TxnID does not match.
    long position = 0;
    for (const MemberPtr& m : members_) {
        ++position;
        if (m.get() == member) return position;
    }
    return 0;
}

bool TxnCollectionBase::ContainsTxnId(std::string_view txn_id) const {
    // A walk over the members instead of a key lookup, because a kind not keyed by TxnID files its
    // members without that key.
    for (const MemberPtr& m : members_) {
        if (m && m->TxnId() == txn_id) return true;
    }
    return false;
}

bool TxnCollectionBase::AddBuilderError(const xmlBldr& builder) {
    // Files the builder's error, if there is one, and tells the caller to stop. It must run after
    // the send, since the number belongs to the last request.
    if (builder.ErrNumber() == 0) return false;
    errors_->Add(static_cast<std::uint32_t>(builder.ErrNumber()), {}, builder.ErrMsg());
    return true;
}

// The members a query's answer makes, record by record, kept aside until
// the answer has been read whole. The members the collection held go when
// the first record arrives (unless the query continues a run): whatever
// the answer turns out to be, they would not stay.
class TxnCollectionBase::AnswerLoad final : public AnswerRecords {
public:
    // The flag is taken and reset in one step, so it counts for this answer only. Left set, it
    // could mark the members of a later answer as having their lines when that query had not asked
    // for them.
    explicit AnswerLoad(TxnCollectionBase& collection)
        : collection_(collection), lines_asked_(std::exchange(collection.query_asks_lines_, false)) {}

    void Read(platform::XmlNode record) override {
        if (!began_) {
            // Set before the record is parsed: if the parse raises, JoinAfterFailure still knows
            // that the earlier members are already gone.
            began_ = true;
            if (!collection_.continuing_run_) collection_.members_.Clear();
        }
        MemberPtr member = collection_.NewMemberObject();
        TxnObjectAccess::ParseRet(*member, record);
        if (lines_asked_) TxnObjectAccess::MarkLinesLoaded(*member);
        collection_.AfterMemberParsed(*member);
        // Queued last, so a record whose parse raises leaves no half-read member behind in made_.
        made_.push_back(std::move(member));
    }

    // The members made join the collection: in place of those it held,
    // unless the query continues a run.
    void Join() {
        // Needed for an answer without records: Read was not called then, and the members held
        // before would otherwise stay.
        if (!collection_.continuing_run_) collection_.members_.Clear();
        // Room for them all at once: a large answer's members and keys are
        // not moved again, nor held twice while the store grows.
        const bool keyed = collection_.descriptor_.keying == TxnKeying::ByTxnId;
        // In a continued run the members of the earlier kinds count too: 40 held and 10 made
        // reserve room for 50, with 50 keys when the kind is keyed by TxnID and none when it is
        // not.
        const std::size_t total = static_cast<std::size_t>(collection_.members_.Count()) + made_.size();
        collection_.members_.Reserve(total, keyed ? total : 0);
        // Each one leaves the queue as it joins, and the queue's room goes
        // with it, to hold the keys filed behind it.
        while (!made_.empty()) {
            MemberPtr member = std::move(made_.front());
            made_.pop_front();
            const std::string_view key = keyed ? std::string_view(member->TxnId()) : std::string_view();
            collection_.members_.Add(std::move(member), key);
        }
    }
    // After a record that could not be read, those before it stay.
    void JoinAfterFailure() {
        // If reading fails before the first record arrives, the members held earlier are left
        // alone. If the third record fails, the first two join and take their place.
        if (began_) Join();
    }

private:
    TxnCollectionBase& collection_;
    const bool lines_asked_;
    const ScopedLoad shared_;
    bool began_ = false;
    std::deque<MemberPtr> made_;  // grows by blocks, without a copy twice the size
};

void TxnCollectionBase::LoadFromQueryRs(platform::XmlNode response) {
    AnswerLoad load(*this);
    try {
        for (platform::XmlNode record : response.ChildNodes()) load.Read(record);
    } catch (...) {
        // The records read so far are kept, and the exception still reaches the caller, who learns
        // that the load is incomplete.
        load.JoinAfterFailure();
        throw;
    }
    load.Join();
}

long TxnCollectionBase::LoadAnswer(const xmlBldr& builder, const std::function<void(AnswerRecords&)>& read) {
    AnswerLoad load(*this);
    try {
        // `read` sends the request and passes the records to `load` as they arrive, so whether
        // QuickBooks refused is known only once it returns.
        read(load);
    } catch (...) {
        load.JoinAfterFailure();
        throw;
    }
    // A refusal is an error, not "no transactions"; status 1 reads 0.
    if (AddBuilderError(builder)) {
        // A refusal may come without a record, in which case Read has cleared nothing yet. Members
        // already made are dropped together with `load`.
        if (!continuing_run_) members_.Clear();
        return Count();
    }
    load.Join();
    return Count();
}

void TxnCollectionBase::BeginQuery() {
    // In a continued run the errors of the earlier kinds stay, so a refusal of the first kind can
    // still be read after the second has succeeded.
    if (!continuing_run_) errors_->Clear();
}

template <class Run>
long TxnCollectionBase::EachQueryKind(const Run& run) {
    // The runs' state goes back as it was, also when a run raises.
    struct Restore {
        TxnCollectionBase& c;
        ~Restore() {
            // Done in a destructor so that it also happens on a raise. A leftover continuing_run_
            // would make the next query append to the old members instead of replacing them.
            c.query_kind_ = 0;
            c.continuing_run_ = false;
        }
    } restore{*this};
    // The first run replaces the members held and the later ones append. With two kinds that load
    // 3 and 2 transactions, the runs return 3 and then 5, which is why the last result is the one
    // to return. A collection of one kind runs just once.
    long result = run();
    // The member itself is the loop counter, so the code called inside `run` can see which kind is
    // being asked.
    for (query_kind_ = 1; query_kind_ < QueryKinds().size(); ++query_kind_) {
        continuing_run_ = true;
        result = run();
    }
    return result;
}

void TxnCollectionBase::MirrorQueryToDatabase(platform::XmlNode response, std::string_view mdb_path) {
    // The mirror is a callable registered elsewhere. Without one the request is raised as an
    // error, so the caller does not take an unwritten database for a filled one.
    const QueryMirror& mirror = RegisteredQueryMirror();
    if (!mirror) RaiseLibraryError(descriptor_.class_name, "The database mirror is not available");
    mirror(response, mdb_path, QueryMirrorTable());
}

// --- the query request ---------------------------------------------------------------------

xmlBldr& TxnCollectionBase::OpenQuery(std::string_view request) {
    // Reset here because a refused query can end before a load has taken the flag.
    // WriteLineItemsSwitch sets it again when this request asks for lines.
    query_asks_lines_ = false;
    xmlBldr& b = Builder();
    b.NewClear();
    // The aggregate stays open for the filters and the tail. The caller has to close it under the
    // same request name before sending.
    b.OpenAggregateOnly(request);
    return b;
}

void TxnCollectionBase::WriteMaxReturned(xmlBldr& builder, long max_returned) {
    // Zero stands for no limit and leaves the element out.
    if (max_returned != 0) builder.CreateElement("MaxReturned", std::to_string(max_returned));
}

void TxnCollectionBase::WriteSingleNameFilter(xmlBldr& builder, std::string_view filter, std::string_view name,
                                              bool with_children) {
    builder.OpenAggregateOnly(filter);
    builder.CreateElement(with_children ? "FullNameWithChildren" : "FullName", name);
    builder.EndAggregate(filter);
}

void TxnCollectionBase::RefuseQueryOption(std::string_view option) const {
    RaiseOptionNotTaken(std::string(descriptor_.class_name), option, QueryRequest());
}

void TxnCollectionBase::RequireQueryOption(std::string_view option, bool kind_takes, Amount version) const {
    // A kind that lacks the option is refused whatever the version. Only then is the request's own
    // definition consulted, for options the kind takes but `version` may not yet have.
    if (!kind_takes) RefuseQueryOption(option);
    RequireQueryElement(option, QueryRequest(), std::string(descriptor_.class_name), version);
}

void TxnCollectionBase::CheckQueryOptions(std::int32_t paid_status, std::string_view entity) const {
    // A kind without paid status (sales receipts, credit memos) has no such
    // element in qbXML: asking for paid or unpaid ones is refused, never
    // answered with all of them.
    if (paid_status != qbPaidStatusAll) {
        // The first version with paid status differs by kind, so it is joined to the kind's
        // support: a session below paid_status_from is treated like a kind without the element.
        const Amount version = Session().SessionVersion;
        RequireQueryOption("PaidStatus",
                           descriptor_.queries_take_paid_status && version >= descriptor_.paid_status_from, version);
    }
    // Only whether a name was given matters here, not which one. The query members make these
    // checks before BeginQuery, so a refused option leaves the errors and members of the last
    // query untouched.
    if (!entity.empty() && !descriptor_.queries_take_entity) RefuseQueryOption("EntityFilter");
}

void TxnCollectionBase::WriteQueryTail(xmlBldr& builder, bool with_paid_status, std::int32_t paid_status,
                                       bool include_line_items) {
    // Asking for every status writes nothing. qbXML expects the children of a request in a fixed
    // order, so this and the calls below must keep their sequence and follow the filters.
    if (with_paid_status && paid_status != qbPaidStatusAll) {
        builder.CreateElement("PaidStatus", EnumCodeToXmlTag(paid_status, ywePaidStatus));
    }
    WriteLineItemsSwitch(builder, include_line_items);
    WriteLinkedTxnsSwitch(builder, include_linked_txns_);
    WriteReturnedElements(builder);
    builder.AddDataExtTag(include_data_extensions_, descriptor_.object_type);
}

void TxnCollectionBase::WriteLineItemsSwitch(xmlBldr& builder, bool asked) {
    // Set before the edition is looked at, because an edition without the switch still sends the
    // lines and the members must be marked accordingly. A kind without line items ignores the wish
    // instead of refusing it.
    query_asks_lines_ = asked && descriptor_.queries_take_line_items;
    if (!query_asks_lines_) return;
    // An edition whose queries have no place for the switch (the
    // Australian qbXML 6.0) answers every record with its lines.
    if (!EditionQueriesTake("IncludeLineItems", builder.GateVersion())) return;
    RequireQueryOption("IncludeLineItems", true, builder.GateVersion());
    builder.CreateElement("IncludeLineItems", "true");
}

bool TxnCollectionBase::WriteLinkedTxnsSwitch(xmlBldr& builder, bool asked) {
    if (!asked || !descriptor_.queries_take_linked_txns) return false;
    // Switched on at a later version: below the kind's it is refused, not left out.
    if (builder.GateVersion() < descriptor_.linked_txns_from) RefuseQueryOption("IncludeLinkedTxns");
    RequireQueryOption("IncludeLinkedTxns", true, builder.GateVersion());
    builder.CreateElement("IncludeLinkedTxns", "true");
    // Tells the caller that the element was really written, which can differ from what was asked;
    // ReloadLines passes this on to the parse.
    return true;
}

ReturnedElements TxnCollectionBase::WriteReturnedElements(xmlBldr& builder) {
    // An empty list means that the answer is not narrowed: nothing is written and no version is
    // required. The list is returned so that ReloadLines knows which elements it may expect.
    const ReturnedElements returned = NarrowedElements(builder);
    if (!returned.empty()) RequireQueryOption("IncludeRetElement", true, builder.GateVersion());
    for (const std::string_view element : returned) builder.CreateElement("IncludeRetElement", element);
    return returned;
}

void TxnCollectionBase::WriteEntityFilter(xmlBldr& builder, std::span<const std::string> names, bool with_children) {
    // Kinds that name no filter of their own use the builder's standard entity filter.
    if (descriptor_.entity_filter.empty()) {
        builder.InsertEntityFilter(names, with_children);
        return;
    }
    // A filter without "FullNameWithChildren": the one name with children
    // is named alone.
    builder.OpenAggregateOnly(descriptor_.entity_filter);
    // Taking the first name needs a list that is not empty. GetByEntity sees to that through
    // CheckNameList, which also refuses more than one name with children.
    for (const std::string& name : with_children ? names.first(1) : names) builder.CreateElement("FullName", name);
    builder.EndAggregate(descriptor_.entity_filter);
}

void TxnCollectionBase::WriteSingleEntityFilter(xmlBldr& builder, std::string_view name, bool with_children) {
    if (descriptor_.entity_filter.empty()) {
        WriteSingleNameFilter(builder, "EntityFilter", name, with_children);
        return;
    }
    // The kind's own filter takes a span of names, so the single one is put into an array that
    // lives until the call is over. `with_children` changes nothing there, as one name is written
    // either way.
    const std::string names[] = {std::string(name)};
    WriteEntityFilter(builder, names, false);
}

long TxnCollectionBase::FinishQuery(std::string_view mdb_path) {
    xmlBldr& b = Builder();
    // QueryRequest() has to give the name OpenQuery used, so query_kind_ must not change between
    // the two calls.
    b.EndAggregate(QueryRequest());
    // The mirror reads the whole answer; a load reads it as it arrives.
    if (!mdb_path.empty()) return LoadOrMirror(b, *b.NewSendRequest(), mdb_path);
    // Here the records become members while the answer is still arriving, so the whole document
    // need not be held.
    return LoadAnswer(b, [&b](AnswerRecords& records) { b.NewSendQuery(records); });
}

long TxnCollectionBase::LoadOrMirror(const xmlBldr& builder, const platform::XmlDocument& response,
                                     std::string_view mdb_path) {
    // A refusal is an error, not "no transactions"; status 1 reads 0. A
    // refused query leaves the collection empty and mirrors nothing.
    if (AddBuilderError(builder)) {
        if (!continuing_run_) members_.Clear();
        return Count();
    }
    const platform::XmlNode first_response = FirstResponse(response);
    if (!mdb_path.empty()) {
        // A mirrored answer goes to the database only. The members stay as they were, and the
        // count returned below is theirs, not the number of records mirrored.
        MirrorQueryToDatabase(first_response, mdb_path);
    } else {
        LoadFromQueryRs(first_response);
    }
    return Count();
}

// --- query members ------------------------------------------------------------------------

long TxnCollectionBase::GetByDateMacro(std::int32_t date_macro, bool include_line_items, long max_returned,
                                       std::int32_t paid_status, std::string_view mdb_path, std::string_view entity,
                                       bool with_children) {
    CheckQueryOptions(paid_status, entity);
    return EachQueryKind([&] {
        BeginQuery();
        xmlBldr& b = OpenQuery();
        WriteMaxReturned(b, max_returned);
        // The macro names the period, so both dates are left empty.
        b.InsertDateFilter("Txn", {}, {}, date_macro);
        if (!entity.empty()) WriteSingleEntityFilter(b, entity, with_children);
        WriteQueryTail(b, true, paid_status, include_line_items);
        return FinishQuery(mdb_path);
    });
}

long TxnCollectionBase::GetByDateSpan(OleDate from_date, OleDate to_date, bool use_modified_date,
                                      bool include_line_items, long max_returned, std::int32_t paid_status,
                                      std::string_view mdb_path, std::string_view entity, bool with_children) {
    CheckQueryOptions(paid_status, entity);
    return EachQueryKind([&] {
        BeginQuery();
        xmlBldr& b = OpenQuery();
        WriteMaxReturned(b, max_returned);
        // The same two dates bound either the day the transaction was last modified or its own
        // transaction date; the prefix picks the filter.
        b.InsertDateFilter(use_modified_date ? "Modified" : "Txn", from_date, to_date);
        if (!entity.empty()) WriteSingleEntityFilter(b, entity, with_children);
        WriteQueryTail(b, true, paid_status, include_line_items);
        return FinishQuery(mdb_path);
    });
}

std::int32_t TxnCollectionBase::CheckNameList(std::span<const std::string> names, bool with_children,
                                              std::string_view member) {
    if (names.empty()) {
        // The callers return this error number in place of a count, so a result other than 0 is
        // not proof that transactions were loaded; errors_ tells the two apart.
        errors_->Add(ErrorId::EmptyGetByArray, std::string(member));
        return static_cast<std::int32_t>(ErrorNumber(ErrorId::EmptyGetByArray));
    }
    // Two names with children are refused, while two names without them, or one with them, pass.
    if (with_children && names.size() > 1) {
        errors_->Add(ErrorId::WithChildrenOneName, std::string(descriptor_.kind));
        return static_cast<std::int32_t>(ErrorNumber(ErrorId::WithChildrenOneName));
    }
    return 0;
}

long TxnCollectionBase::GetByEntity(std::span<const std::string> entities, bool with_children,
                                    bool include_line_items, long max_returned, std::int32_t paid_status,
                                    std::string_view mdb_path) {
    // CheckQueryOptions only asks whether a name is given, so the first one speaks for the whole
    // list.
    CheckQueryOptions(paid_status, entities.empty() ? std::string_view() : std::string_view(entities.front()));
    BeginQuery();
    // Cleared once, ahead of the runs, so that a second kind adds to the first. This also happens
    // before the list is checked and for a mirrored query, so both a refused list and a mirrored
    // answer leave the collection empty.
    if (!continuing_run_) members_.Clear();
    if (const std::int32_t refused = CheckNameList(entities, with_children, "GetByEntity")) return refused;
    return EachQueryKind([&] {
        xmlBldr& b = OpenQuery();
        WriteMaxReturned(b, max_returned);
        WriteEntityFilter(b, entities, with_children);
        WriteQueryTail(b, true, paid_status, include_line_items);
        return FinishQuery(mdb_path);
    });
}

long TxnCollectionBase::GetByEntityV(std::span<const UserDataValue> entities, bool with_children,
                                     bool include_line_items, long max_returned, std::int32_t paid_status,
                                     std::string_view mdb_path) {
    CheckQueryOptions(paid_status);
    BeginQuery();
    if (entities.empty()) {
        members_.Clear();
        errors_->Add(ErrorId::EmptyGetByArray, "GetByEntity");
        return static_cast<std::int32_t>(ErrorNumber(ErrorId::EmptyGetByArray));
    }
    std::vector<std::string> names;
    names.reserve(entities.size());
    for (const UserDataValue& entity : entities) {
        // Raised before anything is sent: the errors are already cleared by then, but the members
        // held stay.
        if (entity.IsObject()) throw TypeMismatch("an object in the entity list");
        names.push_back(entity.Text());
    }
    return GetByEntity(names, with_children, include_line_items, max_returned, paid_status, mdb_path);
}

long TxnCollectionBase::GetByAccount(std::span<const std::string> accounts, bool with_children,
                                     bool include_line_items, long max_returned, std::int32_t paid_status,
                                     std::string_view mdb_path) {
    // Comes before BeginQuery, so a kind without an account filter is refused with the earlier
    // errors and members intact.
    RequireQueryOption("AccountFilter", descriptor_.queries_take_account, Session().SessionVersion);
    CheckQueryOptions(paid_status);
    BeginQuery();
    if (!continuing_run_) members_.Clear();
    if (const std::int32_t refused = CheckNameList(accounts, with_children, "GetByAccount")) return refused;
    return EachQueryKind([&] {
        xmlBldr& b = OpenQuery();
        WriteMaxReturned(b, max_returned);
        b.InsertAccountFilter(accounts, with_children);
        WriteQueryTail(b, true, paid_status, include_line_items);
        return FinishQuery(mdb_path);
    });
}

long TxnCollectionBase::GetByRefNumber(std::string_view from_ref_number, std::string_view to_ref_number,
                                       bool include_line_items, long max_returned, std::int32_t paid_status,
                                       std::string_view mdb_path) {
    // Refused before the first run, since the descriptor answers for the collection as a whole.
    if (!descriptor_.queries_take_ref_number) RefuseQueryOption("RefNumberRangeFilter");
    CheckQueryOptions(paid_status);
    return EachQueryKind([&] {
        BeginQuery();
        xmlBldr& b = OpenQuery();
        WriteMaxReturned(b, max_returned);
        b.OpenAggregateOnly("RefNumberRangeFilter");
        b.CreateElement("FromRefNumber", from_ref_number);
        b.CreateElement("ToRefNumber", to_ref_number);
        b.EndAggregate("RefNumberRangeFilter");
        WriteQueryTail(b, true, paid_status, include_line_items);
        return FinishQuery(mdb_path);
    });
}

long TxnCollectionBase::GetByRefNumberMatch(std::string_view match, std::int32_t match_type,
                                            bool include_line_items, long max_returned, std::int32_t paid_status,
                                            std::string_view mdb_path) {
    if (!descriptor_.queries_take_ref_number) RefuseQueryOption("RefNumberFilter");
    CheckQueryOptions(paid_status);
    return EachQueryKind([&] {
        BeginQuery();
        const std::string criterion = EnumCodeToXmlTag(match_type, yweMatchType);
        xmlBldr& b = OpenQuery();
        WriteMaxReturned(b, max_returned);
        b.OpenAggregateOnly("RefNumberFilter");
        // The criterion says how the text is to match and goes ahead of the number, in the order
        // qbXML gives the filter's children.
        b.CreateElement("MatchCriterion", criterion);
        b.CreateElement("RefNumber", match);
        b.EndAggregate("RefNumberFilter");
        WriteQueryTail(b, true, paid_status, include_line_items);
        return FinishQuery(mdb_path);
    });
}

long TxnCollectionBase::GetAll(bool include_line_items, long max_returned, std::int32_t paid_status,
                               std::string_view mdb_path) {
    CheckQueryOptions(paid_status);
    return EachQueryKind([&] {
        BeginQuery();
        // This route passes on only the request name, so the limit, the paid status and the
        // switches of the tail are not sent. It also bypasses OpenQuery, which is why the line
        // flag is reset here.
        if (descriptor_.whole_table_get_all) {
            xmlBldr& whole = Builder();
            whole.Clear();
            query_asks_lines_ = false;
            return LoadOrMirror(whole, *whole.QueryFullTableExecute(QueryRequest()), mdb_path);
        }
        xmlBldr& b = OpenQuery();
        WriteMaxReturned(b, max_returned);
        WriteQueryTail(b, true, paid_status, include_line_items);
        return FinishQuery(mdb_path);
    });
}

void TxnCollectionBase::GetMultiple(std::span<const std::string> txn_ids, bool include_line_items,
                                    std::string_view mdb_path) {
    BeginQuery();
    // No id names no transaction: a query without a filter would load
    // them all. The selection holds none, and nothing is sent.
    if (txn_ids.empty()) {
        // A mirrored call leaves the members alone here too, as a mirrored answer would.
        if (mdb_path.empty() && !continuing_run_) members_.Clear();
        return;
    }
    EachQueryKind([&] {
        xmlBldr& b = OpenQuery();
        // One request carries the whole list of ids, an element for each.
        for (const std::string& id : txn_ids) b.CreateElement("TxnID", id);
        WriteQueryTail(b, false, qbPaidStatusAll, include_line_items);
        b.EndAggregate(QueryRequest());
        auto response = b.NewSendRequest();
        // The refusal is filed and the members are not touched. Leaving the lambda ends only this
        // run, and the next kind is still asked.
        if (AddBuilderError(b)) return Count();
        if (!mdb_path.empty()) {
            MirrorQueryToDatabase(FirstResponse(*response), mdb_path);
        } else {
            LoadFromQueryRs(FirstResponse(*response));
        }
        return Count();
    });
}

long TxnCollectionBase::GetBySingleEntity(std::string_view entity, bool with_children, bool include_line_items,
                                          std::string_view mdb_path) {
    CheckQueryOptions(qbPaidStatusAll, entity);
    const long count = EachQueryKind([&] {
        BeginQuery();
        xmlBldr& b = OpenQuery();
        WriteSingleEntityFilter(b, entity, with_children);
        WriteQueryTail(b, false, qbPaidStatusAll, include_line_items);
        return FinishQuery(mdb_path);
    });
    // The transactions are loaded in either case. Kinds whose descriptor does not ask for a count
    // return 0, so 0 does not mean that nothing was found.
    return descriptor_.single_name_queries_count ? count : 0;
}

long TxnCollectionBase::GetBySingleAccount(std::string_view account, bool with_children, bool include_line_items,
                                           std::int32_t paid_status, std::string_view mdb_path) {
    RequireQueryOption("AccountFilter", descriptor_.queries_take_account, Session().SessionVersion);
    CheckQueryOptions(paid_status);
    const long count = EachQueryKind([&] {
        BeginQuery();
        xmlBldr& b = OpenQuery();
        WriteSingleNameFilter(b, "AccountFilter", account, with_children);
        WriteQueryTail(b, true, paid_status, include_line_items);
        return FinishQuery(mdb_path);
    });
    // As with GetBySingleEntity, the descriptor decides whether the count is reported.
    return descriptor_.single_name_queries_count ? count : 0;
}

long TxnCollectionBase::GetByAccountAndEntity(std::string_view account, bool account_with_children,
                                              std::string_view entity, bool entity_with_children,
                                              bool include_line_items, long max_returned, std::string_view mdb_path) {
    RequireQueryOption("AccountFilter", descriptor_.queries_take_account, Session().SessionVersion);
    CheckQueryOptions(qbPaidStatusAll, entity);
    return EachQueryKind([&] {
        BeginQuery();
        xmlBldr& b = OpenQuery();
        WriteMaxReturned(b, max_returned);
        // The entity filter goes ahead of the account filter to keep qbXML's order of elements.
        WriteSingleEntityFilter(b, entity, entity_with_children);
        WriteSingleNameFilter(b, "AccountFilter", account, account_with_children);
        WriteQueryTail(b, false, qbPaidStatusAll, include_line_items);
        return FinishQuery(mdb_path);
    });
}

TxnCollectionBase::MemberPtr TxnCollectionBase::FetchByTxnID(std::string_view txn_id, bool include_line_items,
                                                             std::string_view mdb_path) {
    BeginQuery();
    // A member already held is returned as it is, without a request, so `include_line_items` has
    // no effect on it. A mirrored fetch skips this, because the mirror needs an answer from
    // QuickBooks.
    if (mdb_path.empty()) {
        for (const MemberPtr& m : members_) {
            if (m->TxnId() == txn_id) return m;
        }
    }
    MemberPtr found;
    EachQueryKind([&] {
        // A kind after the one that held it is not asked.
        if (!found) found = FetchOneKind(txn_id, include_line_items, mdb_path);
        // EachQueryKind wants a number, but the result here is `found`, so the value is not used.
        return 0L;
    });
    return found;
}

TxnCollectionBase::MemberPtr TxnCollectionBase::FetchOneKind(std::string_view txn_id, bool include_line_items,
                                                             std::string_view mdb_path) {
    xmlBldr& b = OpenQuery();
    b.CreateElement("TxnID", txn_id);
    WriteQueryTail(b, false, qbPaidStatusAll, include_line_items);
    b.EndAggregate(QueryRequest());
    auto response = b.NewSendRequest();
    // The error is filed, and a later kind may still supply the transaction. The caller can
    // therefore receive a member while errors_ holds the refusal of an earlier kind.
    if (AddBuilderError(b)) return nullptr;
    const platform::XmlNode first_response = FirstResponse(*response);
    if (!mdb_path.empty()) {
        MirrorQueryToDatabase(first_response, mdb_path);
        // A mirrored fetch yields no member even when it succeeds. `found` then stays empty, and
        // the remaining kinds are asked as well.
        return nullptr;
    }
    const platform::XmlNode record = first_response.FirstChild();
    if (record.Empty()) return nullptr;
    MemberPtr member = NewMemberObject();
    const ScopedLoad shared;
    TxnObjectAccess::ParseRet(*member, record);
    // Takes and resets the flag as a full load does, so it cannot carry over to another answer.
    if (std::exchange(query_asks_lines_, false)) TxnObjectAccess::MarkLinesLoaded(*member);
    AfterMemberParsed(*member);
    // Passed as a copy, since the same member is also returned. It joins those already held,
    // because a fetch does not clear the collection.
    AddKeyedMember(member);
    return member;
}

// --- the late line load ------------------------------------------------------------------

std::shared_ptr<TxnCollectionBase> TxnCollectionBase::MasterOf(const TxnDescriptor& descriptor) {
    const std::shared_ptr<yxCompanyServices> company = Session().CompanyRoot;
    if (!company || descriptor.master_getter.empty()) return nullptr;
    // The cast gives null when the company's collection of that name is not a transaction
    // collection, so callers must be ready for null here as well as without a company.
    return std::dynamic_pointer_cast<TxnCollectionBase>(company->CollectionInterfaceNamed(descriptor.master_getter));
}

void TxnCollectionBase::ReloadLines(TxnObjectBase& object) {
    // During a commit no query is sent, and errors_ keeps what it holds.
    if (committing_) return;
    errors_->Clear();
    // The object's own kind, of those the collection holds.
    const std::string request = std::string(object.CommitKind()) + "QueryRq";
    xmlBldr& b = OpenQuery(request);
    // Asks for this one transaction only, and the answer is read into the object itself, not into
    // a new member.
    b.CreateElement("TxnID", object.TxnId());
    if (EditionQueriesTake("IncludeLineItems", b.GateVersion())) b.CreateElement("IncludeLineItems", "true");
    // `asked` collects what this request really wrote, and both ways of reading the record below
    // are given it.
    TxnReRead asked{.lines = true};
    asked.linked_txns = WriteLinkedTxnsSwitch(b, descriptor_.reload_takes_linked_txns || include_linked_txns_);
    asked.returned = WriteReturnedElements(b);
    // Custom fields count as asked only if they are switched on, the version is at least 2 and a
    // narrowed answer still includes them. Switched on at version 1.1, they count as not asked.
    asked.custom_fields = include_data_extensions_ && b.GateVersion() >= Amount::FromWhole(2) &&
                          WasReturned(asked.returned, "DataExtRet");
    b.AddDataExtTag(include_data_extensions_, descriptor_.object_type);
    b.EndAggregate(request);
    auto response = b.NewSendRequest();
    // A failure is raised here instead of being filed, and before the lines are marked as loaded,
    // so the object is not taken for one without lines.
    if (b.ErrNumber() != 0) {
        Raise(ErrorId::LinesNotReloaded, std::string(descriptor_.kind), b.ErrMsg());
    }
    const platform::XmlNode record = FirstResponse(*response).FirstChild();
    // An answer without a record is a failure too: the transaction was not found, which differs
    // from finding one that has no lines.
    if (record.Empty()) Raise(ErrorId::LinesNotReloaded, std::string(descriptor_.kind));
    // Unsaved changes are never overwritten by what QuickBooks holds.
    const ScopedLoad shared;
    // Both conditions are needed, as the custom-field values are checked apart from the object's
    // own state. A change in either one limits the reading to the lines.
    if (object.ObjectState() == ywObjectStateClean && !DataExtValuesChanged(object)) {
        TxnObjectAccess::ReRead(object, record, asked);
    } else {
        TxnObjectAccess::ParseLines(object, record, asked);
    }
    // Loaded also when the record brought no line: the transaction has
    // none, and every later read of its lines would ask again for nothing.
    TxnObjectAccess::MarkLinesLoaded(object);
}

// --- Add, Delete, Void, Validate -------------------------------------------------------------

TxnCollectionBase::MemberPtr TxnCollectionBase::BeginAdd() {
    // Kinds with the swapped check are refused before the errors are cleared and an object is
    // made. For the others the check below comes after both, so their refusal finds errors_
    // already empty.
    if (descriptor_.master_check_swapped && !is_master_) {
        Raise(ErrorId::MasterCollectionOnly, std::string(descriptor_.kind));
    }
    errors_->Clear();
    MemberPtr object = NewMemberObject();
    if (!is_master_) Raise(ErrorId::MasterCollectionOnly, std::string(descriptor_.kind));
    return object;
}

void TxnCollectionBase::FinishAdd(MemberPtr member) {
    // Without temporary ids the new member joins with no key, since QuickBooks has not given it a
    // TxnID yet.
    if (!descriptor_.temporary_ids) {
        members_.Add(std::move(member));
        return;
    }
    TxnObjectAccess::SetTemporaryTxnId(*member, NextTemporaryTxnId(descriptor_.kind));
    // Taken after the temporary id is set, so the member is filed under that id, and before the
    // pointer is moved.
    const std::string key = member->CollectionKey();
    members_.Add(std::move(member), key);
}

std::int32_t TxnCollectionBase::DeleteOrVoid(std::string_view txn_id, bool remove, bool void_it) {
    const std::string_view request = void_it ? "TxnVoidRq" : "TxnDelRq";
    // An edition without the request sends nothing, not even a lookup.
    RequireEditionRequest(request, Session().SessionVersion, std::string(descriptor_.kind));
    // Settled before the request, so the search after it is needed only for a transaction the
    // collection holds.
    const bool held = ContainsTxnId(txn_id);
    const std::string type = DeleteType(txn_id);
    // Nothing is sent for a type no request of qbXML names, nor below the
    // version that has it.
    const WriteForm form = void_it ? WriteForm::TxnVoid : WriteForm::TxnDelete;
    if (!FirstVersionOf(form, type)) {
        // The type has no such request in qbXML at any version, so changing the session's version
        // would not help; the two messages say so in their own terms.
        if (void_it) {
            Raise(ErrorId::VoidRefused, std::string(descriptor_.kind),
                  "QuickBooks cannot void a " + std::string(descriptor_.class_name) +
                      "; delete it or, where QuickBooks allows, close it instead");
        }
        Raise(ErrorId::DeleteRefused, std::string(descriptor_.kind),
              "QuickBooks cannot delete a " + std::string(descriptor_.class_name) +
                  ": no qbXML version has such a delete");
    }
    // Reached only by a type that has the request in some version; this checks that the session's
    // version is one of them.
    RequireWriteRequest(form, type, Session().SessionVersion);
    // A builder of its own, so the request and error state of the collection's query builder are
    // not disturbed.
    xmlBldr b;
    b.NewClear();
    b.OpenAggregate(request, "requestID", "1");
    b.CreateElement(void_it ? "TxnVoidType" : "TxnDelType", type);
    b.CreateElement("TxnID", txn_id);
    b.EndAggregate(request);
    b.NewSendRequest();
    // Raising here keeps the member in the collection when QuickBooks refuses, because the removal
    // comes after it.
    if (b.ErrNumber() != 0) {
        Raise(void_it ? ErrorId::VoidRefused : ErrorId::DeleteRefused, std::string(descriptor_.kind), b.ErrMsg());
    }
    if (remove && held) {
        long position = 0;
        for (const MemberPtr& m : members_) {
            ++position;
            if (m->TxnId() == txn_id) {
                // Remove takes a position counted from 1, and changing the store ends the walk
                // over it, so the break has to follow at once.
                members_.Remove(position);
                break;
            }
        }
    }
    return 0;
}

std::string TxnCollectionBase::DeleteType(std::string_view /*txn_id*/) const {
    // The descriptor's object type gives the name, so the id is not needed here.
    return EnumCodeToDescription(descriptor_.object_type, yweObjectType);
}

std::int32_t TxnCollectionBase::Delete(std::string_view txn_id, bool remove) {
    return DeleteOrVoid(txn_id, remove, false);
}

std::int32_t TxnCollectionBase::Void(std::string_view txn_id, bool remove) {
    return DeleteOrVoid(txn_id, remove, true);
}

bool TxnCollectionBase::Validate() {
    errors_->Clear();
    const MemberChecks checks;
    // The walk does not stop at the first failure, so one call reports each member that fails.
    bool all_passed = true;
    long position = 0;
    for (const MemberPtr& m : members_) {
        ++position;
        if (m->Validate()) continue;
        all_passed = false;
        // Depending on the kind, the error names the member by its position from 1 or by its key.
        // If the second and fourth of four members fail by position, the errors name "2" and "4".
        errors_->Add(ErrorId::ValidateFailed, descriptor_.validate_field == TxnValidateField::Position
                                                  ? std::to_string(position)
                                                  : m->CollectionKey());
    }
    return all_passed;
}

}  // namespace quadrel
