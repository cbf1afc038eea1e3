// The commit protocol of transaction collections: position keys, the line
// test of Clean members, the transaction form of the response, the two
// passes of an auto-numbered add and the custom-field save after a commit.
#include <cstddef>
#include <string>
#include <vector>

#include "library/engine/ListCollection.h"
#include "library/engine/ListCommit.h"
#include "library/engine/TxnAutoNumber.h"
#include "library/engine/TxnCollection.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

long TxnCollectionBase::AppendAllRequests(xmlBldr& builder) {
    errors_->Clear();
    long appended = 0;
    const std::size_t start = builder.Text().size();
    const long count = members_.Count();
    for (long position = 1; position <= members_.Count(); ++position) {
        const MemberPtr member = members_.Item(position);
        if (descriptor_.renumbers_members) member->SetCollectionKey(std::to_string(position));
        if (member->Validate()) {
            if (AppendObjectRequest(*member, builder, position)) ++appended;
        } else {
            errors_->Add(ErrorId::ValidateFailed, member->CollectionKey());
        }
        if (position == xmlBldr::kSizingRequests) builder.ReserveForTheRest(start, position, count);
    }
    return appended;
}

bool TxnCollectionBase::AppendObjectRequest(TxnObjectBase& member, xmlBldr& builder, long position) {
    const std::string_view kind = member.CommitKind();
    switch (member.ObjectState()) {
        case ywObjectStateNew:
            WriteCommitRequest(builder, member, kind, CommitRequestForm::Add, position);
            return true;
        case ywObjectStateDirty:
            if (!descriptor_.dirty_refusal.empty()) RaiseLibraryError(descriptor_.class_name, descriptor_.dirty_refusal);
            // A kind QuickBooks cannot modify raises from its modify body.
            WriteCommitRequest(builder, member, kind, CommitRequestForm::Mod, position);
            return true;
        case ywObjectStateClean:
            // Lines never loaded are never Dirty; the test loads nothing. A
            // kind QuickBooks cannot modify sends nothing for changed lines.
            // An unchanged member is never sent: a modify would give it a
            // new EditSequence and TimeModified in QuickBooks.
            if (!descriptor_.modifiable) return false;
            if (!TxnObjectAccess::LinesDirty(member)) return false;
            WriteCommitRequest(builder, member, kind, CommitRequestForm::Mod, position);
            return true;
    }
    RaiseLibraryError(descriptor_.class_name, "Unknown Object State");
}

std::int32_t TxnCollectionBase::ProcessCommitResponse(platform::XmlNode response) {
    const CommitStatus status = ReadCommitStatus(response);
    if (status.request_id < 1 || status.request_id > members_.Count()) return status.code;
    const MemberPtr member = members_.Item(status.request_id);
    // A warning still stores the transaction: the member takes the returned
    // record (its TxnID and EditSequence) and is Clean, so that the next
    // commit does not add it a second time.
    const platform::XmlNode record = response.FirstChild();
    if (status.code != 0 && !(status.Saved() && !record.Empty())) {
        std::string field = descriptor_.failure_field == TxnFailureField::RequestId
                                ? std::to_string(status.request_id)
                                : member->CollectionKey();
        FileCommitFailure(*errors_, *member->Errors(), std::move(field), status, descriptor_.response_form);
        return status.code;
    }
    // The stored record, with all its lines and links, replaces what a
    // modified member held; its custom-field values stay (they are saved
    // after).
    TxnObjectAccess::ReRead(*member, record, {.lines = true, .linked_txns = true});
    return 0;
}

void TxnCollectionBase::ExchangeCommit(xmlBldr& builder) {
    auto response = builder.NewSendRequest();
    for (platform::XmlNode element : response->RootElement().Child(0).ChildNodes()) {
        ProcessCommitResponse(element);
    }
}

void TxnCollectionBase::CommitNumbered(TxnObjectBase& member, long position) {
    xmlBldr first;
    first.SetRoute(LegacyRoute(descriptor_.numbered_add_version));
    first.NewClear();
    WriteCommitRequest(first, member, member.CommitKind(), CommitRequestForm::Add, position);
    ExchangeCommit(first);
    if (errors_->Count() != 0 || !TxnObjectAccess::IsStored(member)) return;

    // The fields qbXML 2.1 lacks reach the invoice just made by a modify.
    TxnObjectAccess::RestoreLineValues(member);
    TxnObjectAccess::SetObjectState(member, ywObjectStateDirty);
    xmlBldr& second = Builder();
    second.NewClear();
    if (AppendObjectRequest(member, second, position)) ExchangeCommit(second);
}

std::int32_t TxnCollectionBase::CommitMembers(const MemberPtr* given) {
    const std::string class_name(descriptor_.class_name);
    if (descriptor_.master_check_swapped) errors_->Clear();
    if (!is_master_) Raise(ErrorId::MasterCollectionOnly, class_name);
    const std::string not_a_member(descriptor_.not_a_member_field.empty() ? descriptor_.class_name
                                                                          : descriptor_.not_a_member_field);

    errors_->Clear();
    xmlBldr& builder = Builder();
    {
        // No late line load (from a class's checks, say) may start a
        // request of its own on this builder, or clear these Errors, while
        // the commit writes and exchanges its message set.
        struct Committing {
            bool& flag;
            explicit Committing(bool& f) : flag(f) { flag = true; }
            ~Committing() { flag = false; }
        } committing(committing_);
        const MemberChecks checks;
        builder.NewClear();

        // The members whose requests are written; what the re-parse of
        // their response would lose of their lines is set aside first.
        std::vector<TxnObjectBase*> sent;
        if (!given) {
            if (AppendAllRequests(builder) > 0) {
                for (const MemberPtr& member : members_) {
                    if (member->Errors()->Count() == 0) sent.push_back(member.get());
                }
            }
        } else if (!*given) {
            errors_->Add(ErrorId::NotAMember, not_a_member);
        } else if (const long position = MemberIndex(given->get()); !(*given)->Validate()) {
            errors_->Add(ErrorId::ValidateFailed,
                         std::to_string(descriptor_.given_member_failure_at_zero ? 0 : position));
        } else if (position == 0) {
            errors_->Add(ErrorId::NotAMember, not_a_member);
        } else if (auto_numbering_ && (*given)->ObjectState() == ywObjectStateNew) {
            TxnObjectAccess::SetAsideLineValues(**given);
            CommitNumbered(**given, position);
            TxnObjectAccess::RestoreLineValues(**given);
        } else if (auto_numbering_) {
            // The first pass has nothing to number: the second alone.
            TxnObjectAccess::SetObjectState(**given, ywObjectStateDirty);
            if (AppendObjectRequest(**given, builder, position)) sent.push_back(given->get());
        } else if (AppendObjectRequest(**given, builder, position)) {
            sent.push_back(given->get());
        }

        if (!sent.empty()) {
            for (TxnObjectBase* member : sent) TxnObjectAccess::SetAsideLineValues(*member);
            ExchangeCommit(builder);
            for (TxnObjectBase* member : sent) TxnObjectAccess::RestoreLineValues(*member);
        }
    }

    std::exception_ptr save_failure;
    if (descriptor_.saves_custom_fields && Session().SessionVersion >= Amount::FromWhole(2)) {
        save_failure = SaveCustomFieldsAfterCommit(given);
    }
    RaiseCommitOutcome(*errors_, builder.ErrNumber(), builder.ErrMsg(), class_name);
    if (save_failure) std::rethrow_exception(save_failure);
    return static_cast<std::int32_t>(errors_->Count());
}

std::exception_ptr TxnCollectionBase::SaveCustomFieldsAfterCommit(const MemberPtr* given) {
    std::exception_ptr first;
    const auto save = [&first](TxnObjectBase& member) {
        if (!TxnObjectAccess::IsStored(member) || member.Errors()->Count() != 0) return;
        try {
            member.SaveDataExtensions(member.TxnId());
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    };
    if (!given) {
        for (const MemberPtr& member : members_) save(*member);
    } else if (*given && MemberIndex(given->get()) != 0) {
        save(**given);
    }
    return first;
}

}  // namespace quadrel
