// The commit protocol of master collections: the parts every committing
// collection shares.
//
// A master collection stores its new and changed members in QuickBooks with
// one message set: one add or modify request per member that needs one,
// numbered by the member's position, sent in one exchange with onError
// "continueOnError"; each response element is matched back to its member by
// its request id and applied: success re-parses the stored record into the
// member (Clean), a failure is filed in the member's and the collection's
// error lists. While QBConnection.ErrorMode is on, a commit that recorded
// errors ends by raising 0x800403FF.
//
// The list collection template (ListCollection.h) runs the protocol with
// these helpers; the transaction collections use the same ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

// The status a response element carries in its attributes.
struct CommitStatus {
    long request_id = 0;       // the member's position; 0 when absent or unreadable
    std::int32_t code = 0;     // statusCode
    std::string message;       // statusMessage, entity references resolved
    bool warning = false;      // statusSeverity "Warn": QuickBooks stored the record all the same

    // Whether QuickBooks stored the record: success, or a warning.
    bool Saved() const noexcept { return code == 0 || warning; }
};

// The request forms of a member in a commit message set.
enum class CommitRequestForm { Add, Mod, QueryRs };

// Writes one member's request: the kind's AddRq, ModRq (or, for the
// library's own record file, QueryRs) with the member's position as its
// requestID, around the member's add, modify or Ret body. An add or modify
// the builder's qbXML version lacks raises 0x800403ED (RequestVersions.h)
// once the body is written, so that a member's own refusal of its body
// (a kind QuickBooks never modifies) comes first; either way nothing of
// the message set is sent.
void WriteCommitRequest(xmlBldr& builder, yxBase& member, std::string_view kind, CommitRequestForm form,
                        long position);

// Reads requestID, statusCode and statusMessage by name from a parsed
// response element.
CommitStatus ReadCommitStatus(platform::XmlNode response);

// Files a refused request: the collection's 0x800403FA under `field`, and
// on the member 0x800403F9 (status 3100) or 0x800403E9 with the message as
// the form of the collection gives it.
void FileCommitFailure(yxErrors& collection_errors, yxErrors& member_errors, std::string field,
                       const CommitStatus& status, CommitResponseForm form);

// The end of a commit while ErrorMode is on: 0x800403FF when the collection
// recorded errors, else the send's own status when it was not 0. Nothing
// while ErrorMode is off.
void RaiseCommitOutcome(const yxErrors& collection_errors, std::int32_t send_status, const std::string& send_message,
                        std::string_view class_name);

}  // namespace quadrel
