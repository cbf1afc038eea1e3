// The messages between a program's Web Connector processor and the
// standing service, over the local socket (LocalSocket.h), and the bounds
// of time either side gives the other.
//
// A program says Hello with its URL and is welcomed; each of its calls is
// answered with Done (Facts for Begin) or Error; a Begin's wait, an
// Exchange's wait for its turn or for QBWC's next update, and a wait for
// QuickBooks' answer send Notice, answered with NoticeAnswer; an
// Exchange's answer comes as Expect (when its size is known) and Pieces
// before Done. A connection may carry several sessions begun and not yet
// ended (a processor's connection does). A service that stops tells a
// program in the middle of a call with an Error saying so.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/error/Error.h"
#include "webconnector/LocalSocket.h"

namespace webconnector::standing {

enum Kind : std::uint8_t {
    kHello = 1,
    kBegin,
    kNoticeAnswer,
    kExchange,
    kReportWork,
    kFail,
    kEnd,
    kWelcome = 64,
    kNotice,
    kFacts,
    kExpect,
    kPiece,
    kDone,
    kError,
};

inline constexpr const char* kSource = "QBWebConnector";

// The program waits this long for the service's welcome: a service that
// answers at all does so at once.
inline constexpr std::chrono::seconds kHelloWait{5};
// ... and this long for the answer to a call the service answers at once
// (a report of the work, a failure, a session's end).
inline constexpr std::chrono::seconds kPromptAnswer{10};
// Beyond a wait's own time (WaitSeconds, CallSeconds), the service's own
// answer that the wait has ended may take this long to arrive.
inline constexpr std::chrono::seconds kGrace{5};
// A program that hears nothing of the service this long while it waits
// says so (the service's own notices come every quarter second once a
// wait of its own lasts a second).
inline constexpr std::chrono::milliseconds kSilenceShown{2000};

// The text of a service that was stopped while a program's call ran.
inline constexpr const char* kServiceStopped =
    "The standing Web Connector service (quadrel-webconnector serve) was stopped while this program worked "
    "through it; start it again (systemctl --user start quadrel-webconnector) and run the export again.";

inline LocalMessage ErrorMessage(const quadrel::Error& error) {
    LocalMessage message(kError);
    message.AddNumber(error.Number()).Add(error.Source()).Add(error.Description());
    return message;
}

[[noreturn]] inline void RaiseErrorMessage(LocalMessage& message) {
    const auto number = static_cast<std::uint32_t>(message.NextNumber());
    std::string source = message.Next();
    std::string description = message.Next();
    throw quadrel::Error(number, std::move(source), std::move(description));
}

}  // namespace webconnector::standing
