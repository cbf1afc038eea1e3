// The commit protocol: the shared helpers and the list template's commit.
#include "library/engine/ListCommit.h"

#include <charconv>
#include <cstddef>
#include <utility>
#include <vector>

#include "library/engine/ListCollection.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/RequestVersions.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/requestprocessor/StatusCodes.h"
#include "platform/text/CaseFold.h"

namespace quadrel {
namespace {

template <class N>
bool ReadNumber(std::string_view text, N& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

constexpr std::string_view kQuickBooksErrorMessage = "QuickBooks error message: ";

bool CutsQuickBooksPrefix(CommitResponseForm form) {
    return form == CommitResponseForm::Base || form == CommitResponseForm::BaseRekeying;
}

bool IsUnescapingForm(CommitResponseForm form) {
    return form == CommitResponseForm::Unescaping || form == CommitResponseForm::UnescapingRekeyingChangeList ||
           form == CommitResponseForm::UnescapingItemList;
}

bool IsRekeyingForm(CommitResponseForm form) {
    return form == CommitResponseForm::BaseRekeying || form == CommitResponseForm::UnescapingRekeyingChangeList;
}

}  // namespace

// --- shared helpers ----------------------------------------------------------------------

// The status attributes by name, their values unescaped, rather than the
// element's markup cut at its quotes: a message holding "&quot;" or an
// attribute in another order would shift every value.
CommitStatus ReadCommitStatus(platform::XmlNode response) {
    CommitStatus status;
    if (!ReadNumber(response.Attribute("requestID").Value(), status.request_id)) status.request_id = 0;
    const platform::XmlAttribute code = response.Attribute("statusCode");
    // A response without a readable status is a failure, never a success.
    if (!ReadNumber(code.Value(), status.code)) status.code = -1;
    status.message = std::string(response.Attribute("statusMessage").Value());
    status.warning = status.code > 0 && response.Attribute("statusSeverity").Value() == "Warn";
    return status;
}

void FileCommitFailure(yxErrors& collection_errors, yxErrors& member_errors, std::string field,
                       const CommitStatus& status, CommitResponseForm form) {
    collection_errors.Add(ErrorId::CommitFailed, std::move(field));
    if (status.code == platform::qb_status::kNameInUse) {
        member_errors.Add(ErrorId::NameInUse);
        return;
    }
    // A name another kind of item holds.
    if (status.code == platform::qb_status::kSaveFailed && form == CommitResponseForm::UnescapingItemList) {
        member_errors.Add(ErrorId::ItemNameInUse);
        return;
    }
    std::string message = status.message;
    if (CutsQuickBooksPrefix(form)) {
        if (auto at = message.find(kQuickBooksErrorMessage); at != std::string::npos) {
            message.erase(0, at + kQuickBooksErrorMessage.size());
        }
    }
    member_errors.Add(ErrorNumber(ErrorId::QuickBooksStatus),
                      IsUnescapingForm(form) ? "QuickBooks response: " : "QuickBooks: ", std::move(message));
}

void RaiseCommitOutcome(const yxErrors& collection_errors, std::int32_t send_status, const std::string& send_message,
                        std::string_view class_name) {
    if (!Session().ErrorMode) return;
    if (collection_errors.Count() > 0) Raise(ErrorId::CommitErrors, std::string(class_name));
    if (send_status != 0) throw Error(static_cast<std::uint32_t>(send_status), std::string(class_name), send_message);
}

// --- the list template's commit ------------------------------------------------------------

// Marks a validation of the collection as running: the parent lookups it
// makes through this very collection keep the errors recorded so far, and
// a lookup that finds nothing is the member's finding alone.
class ValidationScope {
public:
    explicit ValidationScope(ListCollectionBase& c) : c_(c) { ++c_.validating_; }
    ~ValidationScope() { --c_.validating_; }
    ValidationScope(const ValidationScope&) = delete;
    ValidationScope& operator=(const ValidationScope&) = delete;

private:
    ListCollectionBase& c_;
    MemberChecks checks_;
};

bool ListCollectionBase::Validate() {
    errors_->Clear();
    ValidationScope scope(*this);
    bool all = true;
    // By position: a parent fetched by a member's check joins the members.
    for (long position = 1; position <= members_.Count(); ++position) {
        const MemberPtr member = members_.Item(position);
        if (!member->Validate()) {
            errors_->Add(ErrorId::ValidateFailed, member->CollectionKey());
            all = false;
        }
    }
    return all;
}

long ListCollectionBase::AppendAllRequests(xmlBldr& builder, bool as_query_rs) {
    errors_->Clear();
    ValidationScope scope(*this);
    long appended = 0;
    const std::size_t start = builder.Text().size();
    const long count = members_.Count();
    for (long position = 1; position <= members_.Count(); ++position) {
        const MemberPtr member = members_.Item(position);
        if (member->Validate()) {
            if (AppendObjectRequest(*member, builder, as_query_rs, position)) ++appended;
        } else {
            errors_->Add(ErrorId::ValidateFailed, member->CollectionKey());
        }
        if (position == xmlBldr::kSizingRequests) builder.ReserveForTheRest(start, position, count);
    }
    return appended;
}

void WriteCommitRequest(xmlBldr& builder, yxBase& member, std::string_view kind, CommitRequestForm form,
                        long position) {
    static constexpr std::string_view kOuter[] = {"AddRq", "ModRq", "QueryRs"};
    static constexpr std::string_view kInner[] = {"Add", "Mod", "Ret"};
    const auto at = static_cast<std::size_t>(form);
    const std::string outer = std::string(kind).append(kOuter[at]);
    const std::string inner = std::string(kind).append(kInner[at]);
    builder.OpenAggregate(outer, "requestID", std::to_string(position));
    const std::size_t written = builder.Text().size();
    builder.OpenAggregateOnly(inner);
    switch (form) {
        case CommitRequestForm::Add: member.XMLInsert(builder); break;
        case CommitRequestForm::Mod: member.XMLModify(builder); break;
        case CommitRequestForm::QueryRs: member.XMLQueryRs(builder); break;
    }
    builder.EndAggregate(inner);
    // What the session's edition has no place for is left out, or refused
    // when a caller gave it a value.
    if (form != CommitRequestForm::QueryRs) builder.FitToEdition(written, outer, std::string(kind));
    builder.EndAggregate(outer);
    if (form != CommitRequestForm::QueryRs) RequireWriteRequest(WriteForm::Request, outer, builder.GateVersion());
}

bool ListCollectionBase::AppendObjectRequest(ListObjectBase& member, xmlBldr& builder, bool as_query_rs,
                                             long position) {
    // The member's own kind names its requests (a mixed list holds several).
    const std::string_view kind = member.Descriptor().kind;
    if (as_query_rs) {
        WriteCommitRequest(builder, member, kind, CommitRequestForm::QueryRs, position);
        return true;
    }
    const bool read_only = descriptor_.commit_family == CommitFamily::ReadOnly;
    switch (member.ObjectState()) {
        case ywObjectStateNew:
            if (read_only) RaiseLibraryError(descriptor_.collection_context, "Insert not allowed");
            WriteCommitRequest(builder, member, kind, CommitRequestForm::Add, position);
            return true;
        case ywObjectStateDirty:
            if (descriptor_.commit_family == CommitFamily::AddOnly || read_only) {
                RaiseLibraryError(descriptor_.collection_context, "Modify not allowed");
            }
            WriteCommitRequest(builder, member, kind, CommitRequestForm::Mod, position);
            return true;
        case ywObjectStateClean:
            if (descriptor_.commit_family == CommitFamily::WithSubRecords && HasDirtySubRecords(member)) {
                WriteCommitRequest(builder, member, kind, CommitRequestForm::Mod, position);
                return true;
            }
            return false;
    }
    RaiseLibraryError(descriptor_.collection_context, "Unknown Object State");
}

std::int32_t ListCollectionBase::ProcessCommitResponse(platform::XmlNode response) {
    const CommitStatus status = ReadCommitStatus(response);
    // A response to a request of this commit always names a member; one that
    // does not is passed over.
    if (status.request_id < 1 || status.request_id > members_.Count()) return status.code;
    const MemberPtr member = members_.Item(status.request_id);
    // A warning still stores the entry: the member takes the returned
    // record and is Clean, so that the next commit does not add it again
    // (filed as a failure, it would be added twice).
    const platform::XmlNode record = response.FirstChild();
    if (status.code != 0 && !(status.Saved() && !record.Empty())) {
        FileCommitFailure(*errors_, *member->Errors(), member->CollectionKey(), status, descriptor_.response_form);
        return status.code;
    }
    // The stored record replaces what a modified member held.
    ListObjectAccess::ReRead(*member, record);
    OnMemberStored(member);
    return 0;
}

bool ListCollectionBase::IsNewMember(platform::XmlNode response) const {
    const long position = ReadCommitStatus(response).request_id;
    return position >= 1 && position <= members_.Count() &&
           members_.Item(position)->ObjectState() == ywObjectStateNew;
}

void ListCollectionBase::RefileMembers() {
    bool changed = false;
    for (const auto& entry : members_.Entries()) {
        if (!platform::EqualsNoCase(entry.key, entry.value->CollectionKey())) {
            changed = true;
            break;
        }
    }
    if (!changed) return;
    // One pass in member order: each member under its key now. A key that
    // another member took meanwhile leaves the member under the key it had
    // (or, when that is taken too, without a key).
    Store refiled;
    refiled.Reserve(static_cast<std::size_t>(members_.Count()));
    for (const auto& entry : members_.Entries()) {
        const std::string key = entry.value->CollectionKey();
        if (!refiled.Contains(key)) {
            refiled.Add(entry.value, key);
        } else if (!refiled.Contains(entry.key)) {
            refiled.Add(entry.value, entry.key);
        } else {
            refiled.Add(entry.value);
        }
    }
    members_ = std::move(refiled);
}

std::int32_t ListCollectionBase::CommitMembers(const std::shared_ptr<yxListObject>* given) {
    const std::string class_name(descriptor_.class_name);
    if (!is_master_) Raise(ErrorId::MasterCollectionOnly, class_name);

    errors_->Clear();
    xmlBldr builder;  // a commit reads no status of an earlier request
    builder.NewClear();

    bool send = false;
    MemberPtr member;
    if (!given) {
        send = AppendAllRequests(builder, false) > 0;
    } else if (!*given) {
        errors_->Add(ErrorId::NotAMember, class_name);
    } else {
        bool valid;
        {
            ValidationScope scope(*this);
            valid = (*given)->Validate();
        }
        if (!valid) {
            errors_->Add(ErrorId::ValidateFailed, "0");
        } else {
            member = std::dynamic_pointer_cast<ListObjectBase>(*given);
            const long position = MemberIndex(member.get());
            if (position == 0) {
                errors_->Add(ErrorId::NotAMember, class_name);
            } else {
                send = AppendObjectRequest(*member, builder, false, position);
            }
        }
    }

    if (send) {
        const bool rekeying = IsRekeyingForm(descriptor_.response_form);
        bool rekey = false;
        auto response = builder.NewSendRequest();
        for (platform::XmlNode element : response->RootElement().Child(0).ChildNodes()) {
            const bool was_new = rekeying && IsNewMember(element);
            if (ProcessCommitResponse(element) == 0 && was_new) rekey = true;
        }
        // Members that QuickBooks stored under a new key are filed again
        // once every response is applied, so positions held meanwhile.
        if (rekey) RefileMembers();
        OnCommitExchanged();
    }

    // The custom fields of what QuickBooks stored are saved whatever else
    // failed, before the ErrorMode raise rather than cut off by it: the
    // entries stored in this commit would keep none of their values. A
    // failure of theirs is raised once the commit's own outcome is (the
    // collection's errors come first).
    const std::exception_ptr save_failure = SaveCustomFields(member, given == nullptr);
    RaiseCommitOutcome(*errors_, builder.ErrNumber(), builder.ErrMsg(), class_name);
    if (save_failure) std::rethrow_exception(save_failure);
    return static_cast<std::int32_t>(errors_->Count());
}

std::exception_ptr ListCollectionBase::SaveCustomFields(const MemberPtr& given, bool all) {
    if (!descriptor_.saves_custom_fields || Session().SessionVersion < Amount::FromWhole(2)) return nullptr;
    std::exception_ptr first;
    const auto save = [&first](ListObjectBase& m) {
        // Only an entry QuickBooks holds has values to store (no request
        // is sent for one without a ListID).
        if (m.ListID().empty()) return;
        try {
            m.SaveDataExtensions(m.ListID());
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    };
    if (all) {
        // By position: a save never changes the members.
        for (long position = 1; position <= members_.Count(); ++position) save(*members_.Item(position));
    } else if (given && MemberIndex(given.get()) != 0) {
        save(*given);
    }
    return first;
}

bool ListCollectionBase::AddRequests(xmlBldr& builder, bool as_query_rs) {
    return AppendAllRequests(builder, as_query_rs) > 0;
}

bool ListCollectionBase::AddRequest(std::shared_ptr<yxListObject> object, xmlBldr& builder, bool as_query_rs,
                                    std::int16_t request_id) {
    auto member = std::dynamic_pointer_cast<ListObjectBase>(object);
    if (!member) return false;
    return AppendObjectRequest(*member, builder, as_query_rs, request_id);
}

}  // namespace quadrel
