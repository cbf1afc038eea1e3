// Keeping a refused query in an error list.
#include "library/reports/QueryRefusal.h"

#include <string>

#include "library/engine/ListCommit.h"
#include "library/qbxml/SessionErrors.h"
#include "platform/requestprocessor/StatusCodes.h"

namespace quadrel::detail {

// Codes kOk and kNoMatch leave before anything is added, so a caller can pass on a status without
// sorting it first.
void RecordRefusal(yxErrors& errors, std::int32_t code, std::string_view message) {
    if (code == platform::qb_status::kOk || code == platform::qb_status::kNoMatch) return;
    // The cast keeps the bits of a negative code: -2 would be filed as 0xFFFFFFFE.
    errors.Add(static_cast<std::uint32_t>(code), "", std::string(message));
}

void RecordRefusal(yxErrors& errors, platform::XmlNode response) {
    const CommitStatus status = ReadCommitStatus(response);
    // This test has to come before the call below, because the other overload would take -1 for an
    // ordinary refusal and file it as 0xFFFFFFFF.
    if (status.code == -1) {
        errors.Add(kResponseUnreadable, "", "The response of QuickBooks carries no status.");
        return;
    }
    RecordRefusal(errors, status.code, status.message);
}

}  // namespace quadrel::detail
