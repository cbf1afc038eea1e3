// Commit status reading and the error entries of custom-field commits.
#include "library/records/CommitStatus.h"

#include "library/framework/SessionState.h"
#include "platform/requestprocessor/StatusCodes.h"

namespace quadrel::detail {

// Records a failed response twice, as a general entry on the collection and a specific one on the
// member, and at the end of the commit raises at most one error for the whole.
void RecordCommitFailure(yxErrors& collection, yxErrors& member, std::string_view name,
                         const ResponseStatus& status) {
    collection.Add(ErrorId::CommitFailed, std::string(name));
    if (status.code == platform::qb_status::kNameInUse) {
        member.Add(ErrorId::NameInUse);
    } else {
        member.Add(ErrorNumber(ErrorId::QuickBooksStatus), std::string(ErrorDetails(ErrorId::QuickBooksStatus).where),
                   status.message);
    }
}

void RaiseCommitOutcome(const yxErrors& errors, std::int32_t send_status, const std::string& send_message,
                        std::string_view source) {
    if (!Session().ErrorMode) return;
    // Recorded failures come first: when there are any, a failed send status is not raised as
    // well.
    if (errors.Count() > 0) Raise(ErrorId::CommitErrors, std::string(source));
    if (send_status != 0) throw Error(static_cast<std::uint32_t>(send_status), std::string(source), send_message);
}

}  // namespace quadrel::detail
