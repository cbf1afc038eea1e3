// Processing one qbXML message set against a company.
//
// The request text is parsed once; a text that is not well-formed qbXML
// (or names a request QuickBooks does not know, or lacks a request's body,
// or breaks the qbXML definitions of the message's version, see
// MessageCheck.h) fails as a whole with the processor's parse error and
// changes nothing. Otherwise every request is answered in order, each
// response carrying its status as QuickBooks lays it out (a value that does
// not convert fails its own request); onError="stopOnError" ends the set at
// the first request that fails.
#pragma once

#include <string>
#include <string_view>

#include "platform/requestprocessor/RequestProcessor.h"
#include "sandbox/Company.h"
#include "sandbox/Handlers.h"

namespace qbsandbox {

// QBXML / QBXMLMsgsRq. Raises quadrel::Error 0x80040400 for a request
// that cannot be parsed, 0x80040428 for a qbXML version the host does not
// support.
std::string ProcessMessageSet(Company& company, SessionState& session, std::string_view request);
// The same, a large answer handed to `pieces` piece by piece as it is
// written; returns what follows them (the pieces and the rest, joined, are
// the text ProcessMessageSet gives).
std::string ProcessMessageSetInto(Company& company, SessionState& session, std::string_view request,
                                  platform::ResponseSink& pieces);

// QBXML / QBXMLSubscriptionMsgsRq.
std::string ProcessSubscriptionSet(Company& company, SessionState& session, std::string_view request);

}  // namespace qbsandbox
