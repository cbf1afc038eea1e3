// QBWC's eight methods, each answered through the bridge: a call read from
// its envelope (SoapEnvelope.h) becomes the envelope of its answer.
//
// Threads: whichever thread serves the call (the HTTP library's thread of
// its connection); the bridge is safe for that.
#pragma once

#include <functional>
#include <string>

#include "webconnector/Bridge.h"
#include "webconnector/SoapEnvelope.h"

namespace webconnector {

// The answer to one call from `address` (the client's, for the sign-in's
// throttle); `refused` is told the user name of an authenticate the bridge
// refused. Raises SoapFault for a call that is not one of QBWC's, and
// RefusedCall for one the update does not know.
std::string AnswerCall(Bridge& bridge, SoapCall call, const std::string& address,
                       const std::function<void(const std::string& user)>& refused);

// A text a caller chose (UTF-8), fit for one line of a log, in quotes:
// control characters written as \xNN (no line can be forged), cut after 64
// bytes at a character's start.
std::string ForLog(std::string_view text);

}  // namespace webconnector
