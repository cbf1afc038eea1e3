// The standing service: the Web Connector's SOAP service run on its own
// (quadrel-webconnector serve, a systemd user service), and the programs'
// sessions handed to it through the local socket (LocalSocket.h).
//
// Between programs the service answers QBWC's every call (the AppSupport
// GET; authenticate with "none"), so that adding the .qwc and QBWC's
// Auto-Run meet a service that answers. A program's Web Connector processor
// joins it with JoinStandingService and gets a SessionLink whose calls the
// service maps to the bridge's library side. Sessions are served one update
// at a time, in the order the programs came: a program (one process; each
// of its connections is a link of its own) holds the turn while any of its
// sessions waits or runs and for the linger time after its last one ended,
// so that its next connection joins the same update; the next program's
// session then waits for QBWC's next update. A program that ends or drops
// its link in the middle of a session has that session failed to QBWC and
// ended; a service that ends fails the program's call at once.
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

namespace webconnector {

// A link to the standing service at `socket` (default: StandingSocketPath())
// when one listens there and answers at the URL of `settings`; nullptr
// otherwise (no XDG_RUNTIME_DIR, no service, or one serving another URL):
// the program then hosts the service itself.
std::unique_ptr<SessionLink> JoinStandingService(const Settings& settings);
std::unique_ptr<SessionLink> JoinStandingService(const Settings& settings, const std::filesystem::path& socket);

class StandingService {
public:
    // Listens at once on the settings' address (port 0: any free one) and on
    // `socket`; raises quadrel::Error when either cannot be had. `log` (may
    // be empty) is told each program's sessions, one line each, and each refused
    // authenticate (Service.h).
    StandingService(Settings settings, BridgeTimes times, ServiceLimits limits, std::filesystem::path socket,
                    std::function<void(const std::string&)> log = {});
    // Stop().
    ~StandingService();
    StandingService(const StandingService&) = delete;
    StandingService& operator=(const StandingService&) = delete;

    std::uint16_t Port() const noexcept;
    // The settings served, with the port listened on.
    const Settings& Used() const noexcept;

    // Every program's session ends (failed to QBWC; the program's call fails
    // at once), a lingering update is told it is done and its
    // closeConnection awaited a bounded time, and the service stops.
    void Stop();

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace webconnector
