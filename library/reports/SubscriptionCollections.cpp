// The subscription collections: their table of differences, the adds, the
// commit and its answers, the query and the delete.
#include "library/reports/SubscriptionCollections.h"

#include <climits>

#include "library/engine/ListCommit.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"
#include "library/reports/QueryRefusal.h"
#include "platform/requestprocessor/StatusCodes.h"

namespace quadrel {
namespace {

// The company-file subscriptions are queried with QuickBooks' request,
// UIEventSubscriptionQueryRq; no UISubscriptionQueryRq exists.
constexpr SubscriptionKind kUISubscriptions{
    "UISubscription", "UIEventSubscriptionQueryRq", "UI", false, false, false, false,
    SubscriptionRefusal::RaiseStatus};
// The four flags are positional: master_only, keyed, query_needs_subscriber, refusal_field_is_key.
// Only the third is set here, so GetAll raises before it builds a request when no subscriber id is
// registered; the other two kinds send the query even with an empty id.
constexpr SubscriptionKind kUIExtensionSubscriptions{
    "UIExtensionSubscription", "UIExtensionSubscriptionQueryRq", "UIExtension", false, false, true, false,
    SubscriptionRefusal::RecordOnly};
// The one kind that is both keyed and tied to the master collection. Because refusal_field_is_key
// is set, a refused add names the member's CollectionKey, which a full commit has just set to its
// position: "2" for the second member.
constexpr SubscriptionKind kDataEventSubscriptions{
    "DataEventSubscription", "DataEventSubscriptionQueryRq", "Data", true, true, false, true,
    SubscriptionRefusal::RecordDetail};

// Read from the session on every call, so an id registered between two requests takes effect with
// the next one.
const std::string& Subscriber() { return Session().EventSubscriberID; }

}  // namespace

// kind_ is held by reference, so the row passed in must outlive the collection; the constexpr rows
// above last for the whole program.
SubscriptionCollectionBase::SubscriptionCollectionBase(const SubscriptionKind& kind) : kind_(kind) {}
// Defined here because the header only forward-declares xmlBldr, and destroying the unique_ptr to
// it needs the complete type.
SubscriptionCollectionBase::~SubscriptionCollectionBase() = default;

// Created on first use and then kept. Callers share this one object, so a list obtained earlier is
// emptied in place when a later operation clears it.
std::shared_ptr<yxErrors> SubscriptionCollectionBase::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

xmlBldr& SubscriptionCollectionBase::Builder() {
    if (!builder_) builder_ = std::make_unique<xmlBldr>();
    return *builder_;
}

void SubscriptionCollectionBase::RequireMaster() const {
    if (kind_.master_only && !master_) Raise(ErrorId::MasterCollectionOnly, std::string(kind_.name));
}

// --- adding ------------------------------------------------------------------------------

SubscriptionCollectionBase::Record SubscriptionCollectionBase::AddRecord(Record record) {
    // The key counts up from key_counter_, not from Count, so removing a member does not free its
    // number. The first key of a fresh collection is " 1"; the leading blank keeps it distinct
    // from the "1" that a loaded record gets. The master check is not made here: the caller must
    // do it first.
    std::string key;
    if (kind_.keyed) {
        // Checked before the addition, since going past INT32_MAX would be undefined behaviour.
        // The counter and the members are unchanged when this throws.
        if (key_counter_ == INT32_MAX) throw Overflow("the key counter of " + std::string(kind_.name));
        key = " " + std::to_string(key_counter_ + 1);
        ++key_counter_;
        record->SetCollectionKey(key);
    }
    members_.Add(record, key);
    return record;
}

UISubscriptions::UISubscriptions() : SubscriptionCollection(kUISubscriptions) {}

std::shared_ptr<UISubscription> UISubscriptions::Add(std::string app_name, std::string prog_id) {
    Errors()->Clear();
    auto record = std::make_shared<UISubscription>();
    record->SetAppName(std::move(app_name));
    record->SetProgId(std::move(prog_id));
    // The id is stamped on the record now; registering another one later does not change records
    // already added.
    record->SetSubscriberId(Subscriber());
    AddRecord(record);
    return record;
}

UIExtensionSubscriptions::UIExtensionSubscriptions() : SubscriptionCollection(kUIExtensionSubscriptions) {}

std::shared_ptr<UIExtensionSubscription> UIExtensionSubscriptions::Add(std::string app_name, std::int32_t menu,
                                                                       std::string prog_id) {
    Errors()->Clear();
    auto record = std::make_shared<UIExtensionSubscription>();
    record->SetAppName(std::move(app_name));
    record->SetProgId(std::move(prog_id));
    record->SetAddToMenu(menu);
    AddRecord(record);
    return record;
}

DataEventSubcriptions::DataEventSubcriptions() : SubscriptionCollection(kDataEventSubscriptions) {}

std::shared_ptr<DataEventSubcription> DataEventSubcriptions::Add(std::string app_name, std::string prog_id) {
    Errors()->Clear();
    // Runs after the clear, so an Add refused here still empties the error list, and no record is
    // made.
    RequireMaster();
    auto record = std::make_shared<DataEventSubcription>();
    record->SetAppName(std::move(app_name));
    record->SetProgId(std::move(prog_id));
    record->SetDeliveryAlways(true);
    AddRecord(record);
    return record;
}

// --- delete and query -----------------------------------------------------------------------

std::int32_t SubscriptionCollectionBase::Delete() {
    Errors()->Clear();
    xmlBldr& builder = Builder();
    builder.NewClearSubscriptions();
    builder.OpenAggregateOnly("SubscriptionDelRq");
    builder.CreateElement("SubscriberID", Subscriber());
    builder.CreateElement("SubscriptionType", kind_.subscription_type);
    builder.EndAggregate("SubscriptionDelRq");
    builder.NewSendSubscriptionRequest();
    // The refusal is filed before it is thrown, so Errors holds it in either mode. With ErrorMode
    // off the caller learns of it only from the returned count.
    if (builder.ErrNumber() != 0) {
        detail::RecordRefusal(*Errors(), builder.ErrNumber(), builder.ErrMsg());
        if (Session().ErrorMode) {
            throw Error(static_cast<std::uint32_t>(builder.ErrNumber()), std::string(kind_.name), builder.ErrMsg());
        }
    }
    return static_cast<std::int32_t>(Errors()->Count());
}

std::int32_t SubscriptionCollectionBase::GetAll() {
    // Raised ahead of the clear, so both the earlier errors and the members survive this failure.
    if (kind_.query_needs_subscriber && Subscriber().empty()) {
        Raise(ErrorId::EventGuidNotRegistered, std::string(kind_.name));
    }
    Errors()->Clear();
    xmlBldr& builder = Builder();
    builder.NewClearSubscriptions();
    builder.OpenAggregateOnly(kind_.query_request);
    builder.CreateElement("SubscriberID", Subscriber());
    builder.EndAggregate(kind_.query_request);
    const XmlDom document = builder.NewSendSubscriptionRequest();
    const platform::XmlNode response = FirstResponse(*document);
    detail::RecordRefusal(*Errors(), response);
    // Runs after a refusal too: the old members are dropped in any case, and a response without
    // children leaves the collection empty with a return of 0.
    LoadFromQueryRs(response);
    return static_cast<std::int32_t>(Count());
}

void SubscriptionCollectionBase::LoadFromQueryRs(platform::XmlNode response) {
    members_.Clear();
    std::int32_t loaded = 0;
    for (platform::XmlNode child : response.ChildNodes()) {
        Record record = MakeRecord();
        record->ParseRet(child);
        ++loaded;
        if (kind_.keyed) {
            const std::string key = std::to_string(loaded);
            record->SetCollectionKey(key);
            members_.Add(std::move(record), key);
        } else {
            members_.Add(std::move(record));
        }
    }
    // After three loaded records, keyed "1" to "3", the counter stands at 4 and the next Add files
    // its record under " 5". Kinds without keys leave the counter alone.
    if (kind_.keyed) key_counter_ = loaded + 1;
}

// --- commit ------------------------------------------------------------------------------------

bool SubscriptionCollectionBase::Validate() {
    Errors()->Clear();
    for (long position = 1; position <= Count(); ++position) {
        // The loop goes on after a failure, so every failing member is listed by its 1-based
        // position.
        if (!members_.Item(position)->Validate()) Errors()->Add(ErrorId::ValidateFailed, std::to_string(position));
    }
    return Errors()->Count() == 0;
}

long SubscriptionCollectionBase::MemberIndex(const Record& member) const {
    for (long position = 1; position <= Count(); ++position) {
        // Compares pointers, not fields: a separate record with equal contents is not a member.
        // Positions start at 1, which leaves 0 free to mean "not found".
        if (members_.Item(position) == member) return position;
    }
    return 0;
}

bool SubscriptionCollectionBase::AppendObjectRequest(SubscriptionRecord& member, long position) {
    if (member.ObjectState() != ywObjectStateNew) return false;
    // The position travels as the request id, and ProcessCommitResponse uses it to find the member
    // again.
    Builder().InsertAddRq(member, position);
    return true;
}

std::int32_t SubscriptionCollectionBase::CommitMembers(const Record* member) {
    RequireMaster();
    Errors()->Clear();
    xmlBldr& builder = Builder();
    builder.NewClearSubscriptions();
    long appended = 0;
    if (member == nullptr) {
        for (long position = 1; position <= Count(); ++position) {
            SubscriptionRecord& record = *members_.Item(position);
            // Changes the key stored in the record, not the one it is filed under in members_. It
            // comes before Validate so that a failure below is reported under the current
            // position.
            record.SetCollectionKey(std::to_string(position));
            if (!record.Validate()) {
                Errors()->Add(ErrorId::ValidateFailed, record.CollectionKey());
            } else if (AppendObjectRequest(record, position)) {
                ++appended;
            }
        }
    } else if (!(*member)->Validate()) {
        // The member's position has not been looked up yet, so "0" stands in its place.
        Errors()->Add(ErrorId::ValidateFailed, "0");
    } else if (const long position = MemberIndex(*member); position == 0) {
        Errors()->Add(ErrorId::NotAMember, std::string(kind_.name));
    } else if (AppendObjectRequest(**member, position)) {
        ++appended;
    }

    // With no New member that validates, nothing is sent, but the outcome step below still runs on
    // the errors gathered so far.
    if (appended > 0) {
        const XmlDom document = builder.NewSendSubscriptionRequest();
        // Every answer is read first: a record QuickBooks saved is Clean
        // even when another was refused, so it is never sent twice.
        std::optional<Error> raise_after;
        for (platform::XmlNode response : document->RootElement().Child(0).ChildNodes()) {
            ProcessCommitResponse(response, raise_after);
        }
        // Leaves before RaiseCommitOutcome, so the refused status is what the caller sees instead
        // of a count. Errors already holds an entry for each refused add.
        if (raise_after) throw *raise_after;
    }
    RaiseCommitOutcome(*Errors(), builder.ErrNumber(), builder.ErrMsg(), kind_.name);
    return static_cast<std::int32_t>(Errors()->Count());
}

void SubscriptionCollectionBase::ProcessCommitResponse(platform::XmlNode response, std::optional<Error>& raise_after) {
    const CommitStatus status = ReadCommitStatus(response);
    // The range check keeps an id that matches no position, such as 0 or 4 with three members,
    // from reaching Item. Such an answer is filed as CommitFailed whatever its status.
    SubscriptionRecord* member =
        status.request_id >= 1 && status.request_id <= Count() ? members_.Item(status.request_id).get() : nullptr;
    if (status.Saved() && member != nullptr) {
        member->ParseRet(response.Child(0));
        return;
    }
    Errors()->Add(ErrorId::CommitFailed, kind_.refusal_field_is_key && member ? member->CollectionKey() : "");
    switch (kind_.refusal) {
        case SubscriptionRefusal::RaiseStatus:
            // Only the first qualifying refusal is kept; later ones still add their CommitFailed
            // entry. A name already in use never raises here.
            if (status.code != platform::qb_status::kNameInUse && !raise_after) {
                raise_after.emplace(static_cast<std::uint32_t>(status.code), "Quadrel", "QuickBooks: " + status.message);
            }
            break;
        case SubscriptionRefusal::RecordOnly:
            break;
        case SubscriptionRefusal::RecordDetail:
            if (status.code == platform::qb_status::kNameInUse) {
                Errors()->Add(ErrorId::NameInUse);
            } else {
                Errors()->Add(ErrorNumber(ErrorId::QuickBooksStatus), "QuickBooks: ", status.message);
            }
            break;
    }
}

}  // namespace quadrel
