// The commit protocol of transaction collections: position keys, the line
// test of Clean members, the transaction form of the response.
#include <string>

#include "library/engine/ListCommit.h"
#include "library/engine/TxnCollection.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

long TxnCollectionBase::AppendAllRequests(xmlBldr& builder) {
    errors_->Clear();
    long appended = 0;
    for (long position = 1; position <= members_.Count(); ++position) {
        const MemberPtr member = members_.Item(position);
        member->SetCollectionKey(std::to_string(position));
        if (member->Validate()) {
            if (AppendObjectRequest(*member, builder, position)) ++appended;
        } else {
            errors_->Add(ErrorId::ValidateFailed, descriptor_.validate_field == TxnValidateField::Position
                                                      ? std::to_string(position)
                                                      : member->CollectionKey());
        }
    }
    return appended;
}

bool TxnCollectionBase::AppendObjectRequest(TxnObjectBase& member, xmlBldr& builder, long position) {
    switch (member.ObjectState()) {
        case ywObjectStateNew:
            WriteCommitRequest(builder, member, descriptor_.kind, CommitRequestForm::Add, position);
            return true;
        case ywObjectStateDirty:
            WriteCommitRequest(builder, member, descriptor_.kind, CommitRequestForm::Mod, position);
            return true;
        case ywObjectStateClean:
            // Lines never loaded are never Dirty; the test loads nothing.
            if (!TxnObjectAccess::LinesDirty(member)) return false;
            WriteCommitRequest(builder, member, descriptor_.kind, CommitRequestForm::Mod, position);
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
        FileCommitFailure(*errors_, *member->Errors(), member->CollectionKey(), status,
                          CommitResponseForm::Transaction);
        return status.code;
    }
    TxnObjectAccess::ParseRet(*member, record);
    return 0;
}

std::int32_t TxnCollectionBase::CommitMembers(const MemberPtr* given) {
    const std::string class_name(descriptor_.class_name);
    if (!is_master_) Raise(ErrorId::MasterCollectionOnly, class_name);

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
        builder.NewClear();

        bool send = false;
        if (!given) {
            send = AppendAllRequests(builder) > 0;
        } else if (!*given) {
            errors_->Add(ErrorId::NotAMember, class_name);
        } else if (!(*given)->Validate()) {
            errors_->Add(ErrorId::ValidateFailed, "0");
        } else if (const long position = MemberIndex(given->get()); position == 0) {
            errors_->Add(ErrorId::NotAMember, class_name);
        } else {
            (*given)->SetCollectionKey(std::to_string(position));
            send = AppendObjectRequest(**given, builder, position);
        }

        if (send) {
            if (given) TxnObjectAccess::SetAsideLineValues(**given);
            auto response = builder.NewSendRequest();
            for (platform::XmlNode element : response->RootElement().Child(0).ChildNodes()) {
                ProcessCommitResponse(element);
            }
            if (given) TxnObjectAccess::RestoreLineValues(**given);
        }
    }

    RaiseCommitOutcome(*errors_, builder.ErrNumber(), builder.ErrMsg(), class_name);
    if (Session().SessionVersion >= Amount::FromWhole(2)) SaveCustomFieldsAfterCommit(given);
    return static_cast<std::int32_t>(errors_->Count());
}

void TxnCollectionBase::SaveCustomFieldsAfterCommit(const MemberPtr* given) {
    const auto save = [this](TxnObjectBase& member) {
        if (member.TxnId().empty()) return;
        if (descriptor_.custom_field_save == TxnCustomFieldSave::MembersWithoutErrors &&
            member.Errors()->Count() != 0) {
            return;
        }
        member.SaveDataExtensions(member.TxnId());
    };
    if (!given) {
        for (const MemberPtr& member : members_) save(*member);
    } else if (*given && MemberIndex(given->get()) != 0) {
        save(**given);
    }
}

}  // namespace quadrel
