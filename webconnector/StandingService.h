// The standing service: the Web Connector's SOAP service run on its own
// (quadrel-webconnector serve, a systemd user service), and the programs'
// sessions handed to it through the local socket (LocalSocket.h).
//
// Between programs the service answers QBWC's every call (the AppSupport
// GET; authenticate with "none"), so that adding the .qwc and QBWC's
// Auto-Run meet a service that answers. A program's Web Connector processor
// joins it with JoinStandingService (StandingLink.h) and gets a SessionLink
// whose calls the service maps to the bridge's library side
// (ServedLink.h). Sessions are served one update at a time, in the order
// the programs came (ProgramTurns.h): a program (one process; each of its
// connections is a link of its own) holds the turn while a call of its
// works and for the linger time after its last, while it still runs, so
// that its next connection joins the same update; the next program's
// session then waits for QBWC's next update. A program that ends or drops
// its link in the middle of a session has that session failed to QBWC and
// ended; one that ends after its work lets QBWC's update end at once; a
// service that stops fails the program's call at once, saying so.
//
// Threads: the acceptor and each link have a thread of their own, all
// joined by Stop, whose end is bounded. The links' list is guarded by the
// core's mutex; the bridge, the turns and the service guard their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "webconnector/Bridge.h"
#include "webconnector/Service.h"
#include "webconnector/SessionLink.h"
#include "webconnector/Settings.h"
#include "webconnector/StandingLink.h"

namespace webconnector {

class StandingService {
public:
    // Listens at once on the settings' address (port 0: any free one) and on
    // `socket`; raises quadrel::Error when either cannot be had. `log` (may
    // be empty) is told each program's sessions, one line each, and each
    // refused authenticate (Service.h). The service runs by `clock`.
    // `serving` (when given) is told, from any of the service's threads,
    // the program whose session was begun last of those open, or "" once
    // none is open.
    StandingService(Settings settings, BridgeTimes times, ServiceLimits limits, std::filesystem::path socket,
                    std::function<void(const std::string&)> log = {},
                    std::function<void(const std::string& program)> serving = {},
                    const ServiceClock& clock = SteadyClock());
    // Stop().
    ~StandingService();
    StandingService(const StandingService&) = delete;
    StandingService& operator=(const StandingService&) = delete;

    std::uint16_t Port() const noexcept;
    // The settings served, with the port listened on.
    const Settings& Used() const noexcept;

    // Every program's session ends (failed to QBWC; the program's call fails
    // at once, saying the service stopped), an update under way is told it
    // is done (or failed) and its closeConnection awaited a bounded time, and
    // the service stops. The log says what QBWC was told.
    void Stop();

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace webconnector
