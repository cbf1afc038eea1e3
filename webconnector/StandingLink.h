// The program's end of the standing service: the link a program's Web
// Connector processor uses when `quadrel-webconnector serve` runs for its
// user (StandingService.h is the other end).
//
// Every wait of the link has a deadline: the welcome a few seconds
// (kHelloWait), a session's start its WaitSeconds, each message of an
// exchange its CallSeconds, the other calls a few seconds; the service's own
// answer that a wait ended may come a little later (kGrace). A service that
// lets a deadline pass is there but stuck: the call fails saying so, with
// what mends it, and the link is given up. While the program hears nothing
// of it, the call's notice is told so (a second after the service's own
// notices would have come), and its cancel gives the call and the link up.
//
// Threads: the link carries one call at a time, whichever of the program's
// threads makes it (a query in pages fetches its next page on a thread of
// its own while the caller's thread reports the records received): a call
// holds the link from its first message to its answer, so that every
// answer reaches the call it answers; each call's notice is called on the
// thread that made the call. A progress report that finds the link busy is
// kept and goes at the start or the end of the call under way, so that it
// never holds up the records.
#pragma once

#include <filesystem>
#include <memory>

#include "webconnector/SessionLink.h"
#include "webconnector/Settings.h"

namespace webconnector {

// A link to the standing service at `socket` (default: StandingSocketPath())
// when one listens there and answers at the URL of `settings`; nullptr
// otherwise (no XDG_RUNTIME_DIR, no service, or one serving another URL):
// the program then hosts the service itself. A service that listens but
// does not answer in time raises quadrel::Error, saying how to restart it;
// `notice` (when set) is told the wait meanwhile and may cancel it.
std::unique_ptr<SessionLink> JoinStandingService(const Settings& settings, const WaitNotice& notice = {});
std::unique_ptr<SessionLink> JoinStandingService(const Settings& settings, const std::filesystem::path& socket,
                                                 const WaitNotice& notice = {});

}  // namespace webconnector
