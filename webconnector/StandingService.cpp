// The standing service's two ends of the local socket: the link a program's
// processor uses, and the service's side that maps its messages to the
// bridge in turn.
#include "webconnector/StandingService.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include <signal.h>

#include <cerrno>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/LargeText.h"
#include "webconnector/LocalSocket.h"

namespace webconnector {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSource = "QBWebConnector";

// The messages' kinds. A program says Hello with its URL and is welcomed;
// each of its calls is answered with Done (Facts for Begin) or Error; a
// Begin's wait, and an Exchange's wait for QBWC's next update, send Notice,
// answered with NoticeAnswer; an Exchange's answer comes as Expect (when its
// size is known) and Pieces before Done. A connection may carry several
// sessions begun and not yet ended (a processor's connection does).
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

LocalMessage ErrorMessage(const quadrel::Error& error) {
    LocalMessage message(kError);
    message.AddNumber(error.Number()).Add(error.Source()).Add(error.Description());
    return message;
}

[[noreturn]] void RaiseErrorMessage(LocalMessage& message) {
    const auto number = static_cast<std::uint32_t>(message.NextNumber());
    std::string source = message.Next();
    std::string description = message.Next();
    throw quadrel::Error(number, std::move(source), std::move(description));
}

[[noreturn]] void CannotAccess(const std::string& detail) {
    platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, kSource, detail);
}

[[noreturn]] void ServiceGone(const std::string& why) {
    CannotAccess("The standing Web Connector service (quadrel-webconnector serve) ended this program's session: " +
                 why + ".");
}

// --- the program's end ---------------------------------------------------------------------

// The socket carries one call at a time, whichever of the program's
// threads makes it (a query in pages fetches its next page on a thread of
// its own while the caller's thread reports the records received): a call
// holds `turn_` from its first message to its answer, so that every answer
// reaches the call it answers. A progress report that finds the link busy
// is kept and goes at the start or the end of the call under way, so that
// it never holds up the records.
class StandingLink final : public SessionLink {
public:
    explicit StandingLink(std::unique_ptr<LocalConnection> connection) : connection_(std::move(connection)) {}

    SessionFacts Begin(const std::string& companyPath, std::chrono::seconds wait, const WaitNotice& notice) override {
        Lock lock(turn_);
        SendReport();
        notice_ = notice;
        Send(LocalMessage(kBegin).Add(companyPath).AddNumber(wait.count()));
        for (;;) {
            LocalMessage message = Receive();
            if (message.Kind() == kNotice) {
                const bool goOn = !notice || notice(message.Next());
                Send(LocalMessage(kNoticeAnswer).AddNumber(goOn ? 1 : 0));
                continue;
            }
            if (message.Kind() != kFacts) Unexpected(message);
            SessionFacts facts;
            facts.hcpResponse = message.Next();
            facts.companyFile = message.Next();
            facts.country = message.Next();
            facts.major = static_cast<std::int32_t>(message.NextNumber());
            facts.minor = static_cast<std::int32_t>(message.NextNumber());
            return facts;
        }
    }

    void Exchange(const std::string& request, platform::ResponseSink& sink) override {
        Lock lock(turn_);
        SendReport();
        Send(LocalMessage(kExchange).Add(request));
        for (;;) {
            LocalMessage message = Receive();
            if (message.Kind() == kDone) break;
            if (message.Kind() == kNotice) {
                // The update ended after the work was done: the exchange
                // waits for QBWC's next one, as Begin did.
                const bool goOn = !notice_ || notice_(message.Next());
                Send(LocalMessage(kNoticeAnswer).AddNumber(goOn ? 1 : 0));
                continue;
            }
            if (message.Kind() != kExpect && message.Kind() != kPiece) Unexpected(message);
            try {
                if (message.Kind() == kExpect) {
                    sink.Expect(static_cast<std::size_t>(message.NextNumber()));
                } else {
                    std::string piece = message.Next();
                    sink.Take(std::move(piece));
                    platform::LetGoKeepingRoom(piece);  // for the next message received
                }
            } catch (...) {
                // The program could not take the answer: the rest of it is
                // let go, so that the link can still carry Fail and End.
                Drain();
                throw;
            }
        }
        SendReport();
    }

    void ReportWork(std::uint64_t done, std::uint64_t total) override {
        {
            Lock lock(report_mutex_);
            report_ = Report{done, total};
        }
        if (!turn_.try_lock()) return;  // it goes with the call under way
        Lock lock(turn_, std::adopt_lock);
        SendReport();
    }
    void Fail(const std::string& why) override {
        Lock lock(turn_);
        SendReport();
        Call(LocalMessage(kFail).Add(why));
    }
    void End() override {
        Lock lock(turn_);
        SendReport();
        Call(LocalMessage(kEnd));
    }

private:
    struct Report {
        std::uint64_t done, total;
    };

    void Send(const LocalMessage& message) REQUIRES(turn_) {
        try {
            connection_->Send(message);
        } catch (const PeerGone& gone) {
            ServiceGone(gone.what());
        }
    }
    LocalMessage Receive() REQUIRES(turn_) {
        try {
            return connection_->Receive();
        } catch (const PeerGone& gone) {
            ServiceGone(gone.what());
        }
    }
    void Call(const LocalMessage& message) REQUIRES(turn_) {
        Send(message);
        LocalMessage answer = Receive();
        if (answer.Kind() != kDone) Unexpected(answer);
    }
    // The last progress report not yet sent, if any.
    void SendReport() REQUIRES(turn_) {
        std::optional<Report> report;
        {
            Lock lock(report_mutex_);
            report.swap(report_);
        }
        if (report) {
            Call(LocalMessage(kReportWork)
                     .AddNumber(static_cast<std::int64_t>(report->done))
                     .AddNumber(static_cast<std::int64_t>(report->total)));
        }
    }
    // An error is raised as the service raised it; anything else is a
    // service that does not speak this protocol (the calls never cross).
    [[noreturn]] static void Unexpected(LocalMessage& message) {
        if (message.Kind() == kError) RaiseErrorMessage(message);
        ServiceGone("it sent a message of kind " + std::to_string(message.Kind()) + " out of turn");
    }
    void Drain() noexcept REQUIRES(turn_) {
        try {
            for (;;) {
                const std::uint8_t kind = connection_->Receive().Kind();
                if (kind != kExpect && kind != kPiece) return;
            }
        } catch (...) {
        }
    }

    Mutex turn_;  // one call at a time on the socket
    const std::unique_ptr<LocalConnection> connection_ GUARDED_BY(turn_);
    WaitNotice notice_ GUARDED_BY(turn_);  // the last Begin's, for an exchange that waits for QBWC's next update
    Mutex report_mutex_;                   // taken alone, or inside turn_
    std::optional<Report> report_ GUARDED_BY(report_mutex_);
};

// --- the service's end -----------------------------------------------------------------------

// "tessaly-exporter (process 1234)", for the log.
std::string ProgramName(pid_t pid) {
    std::string name;
    std::ifstream command("/proc/" + std::to_string(pid) + "/cmdline");
    std::getline(command, name, '\0');
    name = fs::path(name).filename().string();
    return (name.empty() ? std::string("a program") : name) + " (process " + std::to_string(pid) + ")";
}

// The wait's text while `holder` has the service.
std::string QueuedMessage(const std::string& url, pid_t holder) {
    return "Waiting for the update of " + ProgramName(holder) + " through the QuickBooks Web Connector on " + url +
           " to end; this program's update follows it";
}

constexpr Milliseconds kNoticeEvery{250};

// Whether process `pid` still runs (a zombie has ended).
bool Runs(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t name = line.rfind(')');
    return name == std::string::npos || name + 2 >= line.size() || line[name + 2] != 'Z';
}

// Whose turn it is: one program at a time, the others in the order their
// first session's start came. The turn passes at once when its program has
// gone (its process ended or was killed, whatever its link is still
// doing), or when its sessions have ended and either the last ended by a
// failure (a link dropped in its session) or the linger is over.
class Turns {
public:
    explicit Turns(Milliseconds linger) : linger_(linger) {}

    // Waits until it is `pid`'s turn, at most until `deadline`, telling
    // `notice` every quarter second who holds it (false cancels); then
    // counts the session. The other two raise what ends the wait without it.
    void Enter(pid_t pid, Clock::time_point deadline, const std::function<bool(pid_t holder)>& notice,
               const std::function<void()>& timedOut, const std::function<void()>& cancelled) {
        Lock lock(mutex_);
        const auto token = waiting_.insert(waiting_.end(), pid);
        try {
            AwaitTurn(pid, deadline, notice, timedOut, cancelled);
        } catch (...) {
            waiting_.erase(token);
            changed_.notify_all();
            throw;
        }
        waiting_.erase(token);
        changed_.notify_all();
    }
    // A session of `pid` ended; `failed`: by a failure, so the turn does not
    // linger for it.
    void Leave(pid_t pid, bool failed = false) {
        Lock lock(mutex_);
        if (owner_ != pid || sessions_ == 0) return;
        if (--sessions_ == 0) {
            left_ = Clock::now();
            left_failed_ = failed;
        }
        changed_.notify_all();
    }
    void Stop() {
        Lock lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }

private:
    void AwaitTurn(pid_t pid, Clock::time_point deadline, const std::function<bool(pid_t holder)>& notice,
                   const std::function<void()>& timedOut, const std::function<void()>& cancelled) REQUIRES(mutex_) {
        Clock::time_point noticeAt = Clock::now();
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (owner_ && *owner_ != pid) {
                // A program that has ended (or was killed) holds nothing,
                // though its link may still be closing.
                if (!Runs(*owner_)) {
                    owner_.reset();
                    sessions_ = 0;
                } else if (sessions_ == 0 && (left_failed_ || now - left_ >= linger_)) {
                    owner_.reset();
                }
            }
            const auto first = std::find(waiting_.begin(), waiting_.end(), pid);
            if (owner_ == pid || (!owner_ && first == waiting_.begin())) {
                owner_ = pid;
                ++sessions_;
                left_failed_ = false;
                return;
            }
            if (stopping_) cancelled();
            if (now >= deadline) timedOut();
            if (now >= noticeAt) {
                noticeAt = now + kNoticeEvery;
                // The holder, or the first of those before this program.
                const pid_t holder = owner_.value_or(waiting_.front());
                if (!Unlocked(mutex_, [&] { return notice(holder); })) cancelled();
            }
            changed_.wait_until(mutex_, std::min(deadline, noticeAt));
        }
    }

    const Milliseconds linger_;
    Mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<pid_t> owner_ GUARDED_BY(mutex_);
    int sessions_ GUARDED_BY(mutex_) = 0;            // of the owner, started or running
    Clock::time_point left_ GUARDED_BY(mutex_){};    // when the owner's last session ended
    bool left_failed_ GUARDED_BY(mutex_) = false;    // it ended by a failure
    std::list<pid_t> waiting_ GUARDED_BY(mutex_);    // one entry per session's start waiting, in order
    bool stopping_ GUARDED_BY(mutex_) = false;
};

}  // namespace

// The service's state. `settings`, `bridge`, `service` and `turns` are made
// before any thread starts and are safe to reach from any (the bridge and
// the turns guard their own state); the links are guarded by `mutex`. The
// acceptor thread and each link's thread are joined: the acceptor by Stop,
// a link's thread by the acceptor once it ended, or by Stop, whose end is
// bounded (the links are shut down, then the bridge's waits are ended).
struct StandingService::Core {
    Core(Settings served, BridgeTimes times, ServiceLimits limits, fs::path socket,
         std::function<void(const std::string&)> logTo)
        : settings(std::move(served)),
          listener(std::move(socket)),
          bridge(Credentials{settings.userName, settings.passwordHash}, times, settings.Url()),
          service(settings, bridge, limits, logTo),
          turns(times.linger),
          log(std::move(logTo)) {
        settings.port = service.Port();
        bridge.SetUrl(settings.Url());
    }

    void Note(const std::string& line) {
        if (log) log(line);
    }

    // Takes the programs' connections until the service stops; each is
    // served on a thread of its own, which this thread joins once it has
    // ended, and Stop joins the rest.
    void AcceptAll() {
        while (std::unique_ptr<LocalConnection> accepted = listener.Accept()) {
            std::shared_ptr<LocalConnection> connection(std::move(accepted));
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
                link.connection = connection;
                ++running;
                link.thread = std::thread([this, connection, &link] {
                    ServeConnection(connection);
                    Lock lock(mutex);
                    link.ended = true;
                    --running;
                    ended.notify_all();
                });
            }
            for (Link& link : done) link.thread.join();
        }
    }

    // One program's link, on a thread of its own.
    void ServeConnection(const std::shared_ptr<LocalConnection>& connection) {
        const pid_t pid = connection->PeerProcess();
        int sessions = 0;  // begun on this connection and not ended
        Rejoin rejoin;     // how an exchange after its update ended waits for the next
        std::string why = "it ended, or dropped its connection to the standing service, in the middle of its session";
        try {
            LocalMessage hello = connection->Receive();
            if (hello.Kind() != kHello) throw PeerGone("the program did not say hello");
            const std::string url = hello.Next();
            if (url != settings.Url()) {
                connection->Send(LocalMessage(kError).AddNumber(platform::processor_errors::kCouldNotAccessQuickBooks)
                                     .Add(kSource).Add("The standing service answers at " + settings.Url() + ", not " +
                                                       url + "."));
                throw PeerGone("the program's settings name another URL");
            }
            // A program connected: QBWC's next authenticate starts an update.
            bridge.NoteConnection();
            connection->Send(LocalMessage(kWelcome));
            for (;;) {
                LocalMessage message = connection->Receive();
                try {
                    switch (message.Kind()) {
                        case kBegin: {
                            const std::string path = message.Next();
                            const std::chrono::seconds wait(std::max<std::int64_t>(1, message.NextNumber()));
                            const SessionFacts facts = Begin(*connection, pid, path, wait);
                            ++sessions;
                            rejoin = Rejoin{wait, Notice(*connection), facts.companyFile};
                            Note(ProgramName(pid) + " began a session through the QuickBooks Web Connector.");
                            connection->Send(LocalMessage(kFacts)
                                                 .Add(facts.hcpResponse)
                                                 .Add(facts.companyFile)
                                                 .Add(facts.country)
                                                 .AddNumber(facts.major)
                                                 .AddNumber(facts.minor));
                            break;
                        }
                        case kExchange:
                            if (sessions == 0) CannotAccess("No session is open on this connection.");
                            Exchange(*connection, message.Next(), rejoin);
                            connection->Send(LocalMessage(kDone));
                            break;
                        case kReportWork: {
                            const auto done = static_cast<std::uint64_t>(message.NextNumber());
                            const auto total = static_cast<std::uint64_t>(message.NextNumber());
                            if (sessions > 0) bridge.ReportWork(done, total);
                            connection->Send(LocalMessage(kDone));
                            break;
                        }
                        case kFail: {
                            const std::string failed = message.Next();
                            if (sessions > 0) {
                                bridge.FailLibrarySession(failed);
                                Note(ProgramName(pid) + " failed: " + failed);
                            }
                            connection->Send(LocalMessage(kDone));
                            break;
                        }
                        case kEnd:
                            if (sessions > 0) {
                                --sessions;
                                bridge.EndLibrarySession();
                                turns.Leave(pid);
                                Note(ProgramName(pid) + " ended its session.");
                            }
                            connection->Send(LocalMessage(kDone));
                            break;
                        default:
                            throw PeerGone("a message of kind " + std::to_string(message.Kind()) + " came out of turn");
                    }
                } catch (const quadrel::Error& error) {
                    connection->Send(ErrorMessage(error));
                }
            }
        } catch (const PeerGone&) {
        } catch (const std::exception& error) {
            why = std::string("its session broke: ") + error.what();
        }
        if (sessions > 0) {
            if (Stopping()) why = "the standing Web Connector service was stopped";
            bridge.FailLibrarySession("The program " + ProgramName(pid) + " failed: " + why + ".");
            for (; sessions > 0; --sessions) {
                bridge.EndLibrarySession();
                turns.Leave(pid, true);
            }
            bridge.ProgramGone();
            Note(ProgramName(pid) + ": " + why + "; QBWC is told the update failed.");
        }
        connection->Shutdown();
    }

    // A session's start: the program's turn, then QBWC's update, within the
    // one wait the program asked for; the waits' texts go to the program and
    // its cancel comes back.
    // A wait's texts go to the program and its cancel comes back; `gone`
    // (when given) is set when the program went meanwhile.
    WaitNotice Notice(LocalConnection& connection, bool* gone = nullptr) {
        return [this, &connection, gone](const std::string& text) {
            if ((gone && *gone) || Stopping()) return false;
            try {
                connection.Send(LocalMessage(kNotice).Add(text));
                LocalMessage answer = connection.Receive();
                if (answer.Kind() != kNoticeAnswer) throw PeerGone("the program did not answer the wait's notice");
                return answer.NextNumber() != 0;
            } catch (const std::exception&) {
                if (gone) *gone = true;
                return false;
            }
        };
    }

    SessionFacts Begin(LocalConnection& connection, pid_t pid, const std::string& path, std::chrono::seconds wait) {
        const Clock::time_point deadline = Clock::now() + wait;
        bool gone = false;  // the program went while it waited
        const WaitNotice notice = Notice(connection, &gone);
        const std::string url = settings.Url();
        const auto cancelled = [&] {
            if (gone) throw PeerGone("the program went while it waited");
            CannotAccess(Stopping() ? "The standing Web Connector service was stopped while this program waited for "
                                      "its turn."
                                    : "The wait for the QuickBooks Web Connector on " + url +
                                          " was cancelled by the user.");
        };
        const Clock::time_point began = Clock::now();
        // A wrong password is told to whichever program waits.
        turns.Enter(
            pid, deadline,
            [&](pid_t holder) {
                return notice(bridge.RefusedSince(began) ? WrongPasswordMessage(url) : QueuedMessage(url, holder));
            },
            [&] {
                CannotAccess("The QuickBooks Web Connector did not call " + url + " for this program within " +
                             std::to_string(wait.count()) + " seconds: another program's update was still served.");
            },
            cancelled);
        try {
            const auto left = std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now());
            return bridge.BeginLibrarySession(path, std::max(left, std::chrono::seconds(1)), notice);
        } catch (...) {
            turns.Leave(pid);
            if (gone) throw PeerGone("the program went while it waited");
            throw;
        }
    }

    // One message set; the answer's pieces go to the program as they
    // arrive (an update that ended after the work was done is waited for
    // again as `rejoin` says, its texts told to the program). A program that
    // goes meanwhile has its session failed to QBWC at once, not when
    // QuickBooks' answer comes.
    void Exchange(LocalConnection& connection, const std::string& request, const Rejoin& rejoin) {
        struct ToProgram final : platform::ResponseSink {
            LocalConnection& connection;
            explicit ToProgram(LocalConnection& to) : connection(to) {}
            void Expect(std::size_t size) override {
                connection.Send(LocalMessage(kExpect).AddNumber(static_cast<std::int64_t>(size)));
            }
            // A piece larger than a message goes as several: the program
            // reads the answer as one stream.
            void Take(std::string&& piece) override {
                constexpr std::size_t kLargest = kLargestMessage / 2;
                const std::string_view text(piece);
                for (std::size_t at = 0; at < text.size(); at += kLargest) {
                    connection.SendField(kPiece, text.substr(at, kLargest));
                }
            }
        } sink(connection);
        HangUpWatch watch(connection);
        std::thread watching([&] {
            if (watch.Wait()) {
                bridge.FailLibrarySession("The program ended, or dropped its connection to the standing service, "
                                          "while QuickBooks answered its request.");
            }
        });
        struct Join {
            HangUpWatch& watch;
            std::thread& watching;
            ~Join() {
                watch.End();
                watching.join();
            }
        } join{watch, watching};
        // A program gone while its request waits has not cancelled it: the
        // wait ends as the link does (PeerGone), told to QBWC as such.
        bool gone = false;
        const WaitNotice notice = Notice(connection, &gone);
        Rejoin told = rejoin;
        told.notice = [&notice, &gone](const std::string& text) {
            const bool goOn = notice(text);
            if (gone) throw PeerGone("the program went while QuickBooks answered its request");
            return goOn;
        };
        bridge.Exchange(request, sink, told);
    }

    bool Stopping() {
        Lock lock(mutex);
        return stopping;
    }

    void Stop() {
        {
            Lock lock(mutex);
            if (stopping) return;
            stopping = true;
        }
        listener.Close();
        if (acceptor.joinable()) acceptor.join();
        turns.Stop();
        // The programs' links end: each session is failed to QBWC and ended,
        // and the program's call fails at once.
        std::list<Link> ending;
        {
            Lock lock(mutex);
            for (const Link& link : links) link.connection->Shutdown();
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
            while (running > 0 && Clock::now() < deadline) ended.wait_until(mutex, deadline);
            ending.swap(links);
        }
        bridge.Finish();
        // Every wait in the bridge ends now, so each link's thread ends.
        bridge.Close();
        for (Link& link : ending) link.thread.join();
        service.Stop();
    }

    Settings settings;
    LocalListener listener;  // first: a second service stops here, before it binds the port
    Bridge bridge;
    Service service;
    Turns turns;
    std::function<void(const std::string&)> log;
    std::thread acceptor;

    // A program's link and the thread that serves it.
    struct Link {
        std::shared_ptr<LocalConnection> connection;
        std::thread thread;
        bool ended = false;  // its thread has done; guarded by `mutex`
    };
    Mutex mutex;
    std::condition_variable_any ended;
    std::list<Link> links GUARDED_BY(mutex);
    int running GUARDED_BY(mutex) = 0;  // links served
    bool stopping GUARDED_BY(mutex) = false;
};

StandingService::StandingService(Settings settings, BridgeTimes times, ServiceLimits limits, fs::path socket,
                                 std::function<void(const std::string&)> log)
    : core_(std::make_shared<Core>(std::move(settings), times, limits, std::move(socket), std::move(log))) {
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

std::unique_ptr<SessionLink> JoinStandingService(const Settings& settings) {
    const fs::path socket = StandingSocketPath();
    if (socket.empty()) return nullptr;
    return JoinStandingService(settings, socket);
}

std::unique_ptr<SessionLink> JoinStandingService(const Settings& settings, const fs::path& socket) {
    std::unique_ptr<LocalConnection> connection = ConnectLocal(socket);
    if (!connection) return nullptr;
    try {
        connection->Send(LocalMessage(kHello).Add(settings.Url()));
        if (connection->Receive().Kind() != kWelcome) return nullptr;
    } catch (const PeerGone&) {
        return nullptr;
    }
    return std::make_unique<StandingLink>(std::move(connection));
}

}  // namespace webconnector
