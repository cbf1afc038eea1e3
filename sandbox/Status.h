// The statuses QuickBooks answers a request with, and their messages.
//
// A response element carries statusCode, statusSeverity and statusMessage.
// These helpers build the status of each case the sandbox reports, with the
// message texts QuickBooks writes.
#pragma once

#include <string>
#include <string_view>

#include "platform/requestprocessor/StatusCodes.h"

namespace qbsandbox {

struct Status {
    int code = 0;
    std::string message = "Status OK";
    // The severity QuickBooks answers where it is not its code's (below).
    std::string_view severity = {};

    // "Info" below 500, "Warn" below 1000, "Error" from 1000 on, unless the
    // status carries its own.
    std::string_view Severity() const noexcept;
    // Whether the request was refused: from 1000 on, whatever the severity
    // (QuickBooks refuses a payment of more than is due "Info", and stores
    // nothing).
    bool IsError() const noexcept { return code >= platform::qb_status::kFirstError; }
};

namespace status {
Status Ok();
Status NoMatch();                                                 // 1
Status NotFoundInList(std::string_view what);                     // 500
Status InvalidObjectId(std::string_view id, std::string_view field);    // 3000
Status InvalidBoolean(std::string_view value, std::string_view field);  // 3010
Status InvalidDate(std::string_view value, std::string_view field);     // 3020
Status InvalidTimeInterval(std::string_view value, std::string_view field);  // 3035
Status InvalidAmount(std::string_view value, std::string_view field);   // 3040
Status InvalidNumber(std::string_view value, std::string_view field);   // 3050
Status StringTooLong(std::string_view value, std::string_view field);   // 3070
Status NameInUse(std::string_view name);                          // 3100
Status ObjectNotFound(std::string_view id);                       // 3120
// 3120 with QuickBooks' reason, as it answers a query for a ListID that
// names no record.
Status QueriedIdNotFound(std::string_view id);                    // 3120
Status InvalidReference(std::string_view targetKind, std::string_view name,
                        std::string_view ownerKind);              // 3140
// 3140 for a reference on a line: "... in the SalesOrder line.  ...".
Status InvalidLineReference(std::string_view targetKind, std::string_view name,
                            std::string_view ownerKind);          // 3140
Status ModifyFailed(std::string_view kind, std::string_view element,
                    std::string_view reason);                     // 3170
Status SaveFailed(std::string_view list, std::string_view element,
                  std::string_view reason);                       // 3180
Status EditSequenceOutOfDate(std::string_view sequence);         // 3200
Status InvalidValue(std::string_view field, std::string_view value);    // 3210
// 3210 with QuickBooks' own reason ("You cannot pay more than the amount due."),
// which QuickBooks answers with the severity "Info".
Status InvalidValue(std::string_view field, std::string_view value, std::string_view reason);
Status NotSupportedByVersion();                                   // 3250
// What a request that fails inside the host is answered.
Status InternalError();                                           // 1000
}  // namespace status

}  // namespace qbsandbox
