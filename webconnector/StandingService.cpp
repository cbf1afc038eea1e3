// The standing service: its listeners, its links' threads and its stop.
#include "webconnector/StandingService.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <thread>
#include <vector>

#include "webconnector/LocalSocket.h"
#include "webconnector/ProgramTurns.h"
#include "webconnector/ServedLink.h"

namespace webconnector {

// The service's state. `settings`, `bridge`, `service`, `turns` and `shared`
// are made before any thread starts and are safe to reach from any (the
// bridge, the service and the turns guard their own state); the links are
// guarded by `mutex`, the sessions open by `sessions_mutex`.
struct StandingService::Core {
    // A program's link and the thread that serves it.
    struct Link {
        std::shared_ptr<ServedLink> served;
        std::thread thread;
        std::atomic<bool> ended{false};  // set by its thread as it ends: the acceptor may join it
    };

    Core(Settings served, BridgeTimes times, ServiceLimits limits, std::filesystem::path socket,
         std::function<void(const std::string&)> logTo, std::function<void(const std::string&)> servingTo,
         const ServiceClock& clock)
        : settings(std::move(served)),
          listener(std::move(socket)),
          bridge(Credentials{settings.userName, settings.passwordHash}, times, settings.Url(), clock),
          service(settings, bridge, limits, logTo),
          turns(times.linger, clock),
          log(std::move(logTo)),
          serving(std::move(servingTo)),
          shared{settings, bridge, turns, times, log, [this] { return Stopping(); },
                 [this](const std::string& program, bool began) { Session(program, began); }} {
        settings.port = service.Port();
        bridge.SetUrl(settings.Url());
    }

    // Takes the programs' connections until the service stops; each is
    // served on a thread of its own, which this thread joins once it has
    // ended, and Stop joins the rest.
    void AcceptAll() REQUIRES(!mutex) {
        while (std::unique_ptr<LocalConnection> accepted = listener.Accept()) {
            auto served = std::make_shared<ServedLink>(std::shared_ptr<LocalConnection>(std::move(accepted)), shared);
            std::list<Link> done;
            {
                Lock lock(mutex);
                if (stopping) break;
                for (auto it = links.begin(); it != links.end();) {
                    const auto next = std::next(it);
                    if (it->ended) done.splice(done.end(), links, it);
                    it = next;
                }
                Link& link = links.emplace_back();
                link.served = served;
                ++running;
                link.thread = std::thread([this, served, &link] {
                    served->Serve();
                    Ended(link);
                });
            }
            for (Link& link : done) link.thread.join();
        }
    }

    void Ended(Link& link) REQUIRES(!mutex) {
        link.ended = true;
        Lock lock(mutex);
        --running;
        ended.notify_all();
    }

    // The sessions open, in the order they began, told to `serving`.
    void Session(const std::string& program, bool began) REQUIRES(!sessions_mutex) {
        if (!serving) return;
        Lock lock(sessions_mutex);
        if (began) {
            open_sessions.push_back(program);
        } else if (const auto it = std::find(open_sessions.rbegin(), open_sessions.rend(), program);
                   it != open_sessions.rend()) {
            open_sessions.erase(std::next(it).base());
        }
        serving(open_sessions.empty() ? std::string() : open_sessions.back());
    }

    bool Stopping() REQUIRES(!mutex) {
        Lock lock(mutex);
        return stopping;
    }

    void Stop() REQUIRES(!mutex) {
        {
            Lock lock(mutex);
            if (stopping) return;
            stopping = true;
        }
        listener.Close();
        if (acceptor.joinable()) acceptor.join();
        // The programs' waits and calls end, saying the service stopped; each
        // link's session is failed to QBWC and ended.
        turns.Stop();
        bridge.StopLibrary();
        std::list<Link> ending;
        {
            Lock lock(mutex);
            for (const Link& link : links) link.served->Shut();
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
            while (running > 0 && Clock::now() < deadline) ended.wait_until(mutex, deadline);
            ending.swap(links);
        }
        const std::string told = bridge.Finish();
        if (log && !told.empty()) log(told + ".");
        // Every wait in the bridge ends now, so each link's thread ends.
        bridge.Close();
        for (Link& link : ending) link.thread.join();
        service.Stop();
    }

    Settings settings;
    LocalListener listener;  // first: a second service stops here, before it binds the port
    Bridge bridge;
    Service service;
    ProgramTurns turns;
    std::function<void(const std::string&)> log;
    std::function<void(const std::string&)> serving;
    LinkShared shared;
    std::thread acceptor;

    Mutex mutex;
    std::condition_variable_any ended;
    std::list<Link> links GUARDED_BY(mutex);
    int running GUARDED_BY(mutex) = 0;  // links served
    bool stopping GUARDED_BY(mutex) = false;
    // Taken alone, and only to tell `serving`, which takes nothing of the service's.
    Mutex sessions_mutex;
    std::vector<std::string> open_sessions GUARDED_BY(sessions_mutex);
};

StandingService::StandingService(Settings settings, BridgeTimes times, ServiceLimits limits,
                                 std::filesystem::path socket, std::function<void(const std::string&)> log,
                                 std::function<void(const std::string&)> serving, const ServiceClock& clock)
    : core_(std::make_shared<Core>(std::move(settings), times, limits, std::move(socket), std::move(log),
                                   std::move(serving), clock)) {
    core_->acceptor = std::thread([core = core_.get()] { core->AcceptAll(); });
}

StandingService::~StandingService() {
    try {
        Stop();
    } catch (...) {
        // Stopping reports nothing a destructor could pass on.
    }
}

std::uint16_t StandingService::Port() const noexcept { return core_->settings.port; }

const Settings& StandingService::Used() const noexcept { return core_->settings; }

void StandingService::Stop() { core_->Stop(); }

}  // namespace webconnector
