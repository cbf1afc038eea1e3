// The status of one response of a custom-field commit, and the entries a
// failed one leaves, shared by the values and the definitions collections.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library/engine/ListCommit.h"
#include "library/framework/Errors.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel::detail {

// The status of one response: the member's 1-based position, the code (-1
// for a status that is missing or not a number: a failure, never a
// success) and the message.
using ResponseStatus = CommitStatus;

inline ResponseStatus ReadResponseStatus(platform::XmlNode response) { return ReadCommitStatus(response); }

// The failure of member `name`: 0x800403FA on the collection; on the
// member 0x800403F9 for a name in use (3100), else 0x800403E9 with the
// status message.
void RecordCommitFailure(yxErrors& collection, yxErrors& member, std::string_view name,
                         const ResponseStatus& status);

// At the end of a commit while ErrorMode is on: 0x800403FF when errors were
// recorded, else a failed send's status, with `source`.
void RaiseCommitOutcome(const yxErrors& errors, std::int32_t send_status, const std::string& send_message,
                        std::string_view source);

}  // namespace quadrel::detail
