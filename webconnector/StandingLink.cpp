// The program's end of the standing service's local socket.
#include "webconnector/StandingLink.h"

#include <optional>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/LargeText.h"
#include "webconnector/LocalSocket.h"
#include "webconnector/StandingProtocol.h"
#include "webconnector/ThreadSafety.h"

namespace webconnector {
namespace {

using namespace standing;

[[noreturn]] void CannotAccess(const std::string& detail) {
    platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, kSource, detail);
}

std::string ServiceAt(const std::filesystem::path& socket) {
    return "the standing Web Connector service (quadrel-webconnector serve) at " + socket.string();
}

std::string SilenceMessage(const std::filesystem::path& socket) {
    return "Waiting for " + ServiceAt(socket) +
           ", which does not answer: Cancel, or closing the window, gives the wait up";
}

[[noreturn]] void Silent(const std::filesystem::path& socket, std::chrono::seconds waited) {
    CannotAccess("The standing Web Connector service (quadrel-webconnector serve) at " + socket.string() +
                 " did not answer within " + std::to_string(waited.count()) +
                 " seconds: restart it with systemctl --user restart quadrel-webconnector.");
}

// The times a link's calls wait for the service.
struct LinkTimes {
    std::chrono::seconds wait;  // WaitSeconds: a session's start
    std::chrono::seconds call;  // CallSeconds: each message of an exchange
};

class StandingLink final : public SessionLink {
public:
    StandingLink(std::unique_ptr<LocalConnection> connection, LinkTimes times, std::filesystem::path socket)
        : times_(times), socket_(std::move(socket)), connection_(std::move(connection)) {}

    SessionFacts Begin(const std::string& companyPath, std::chrono::seconds wait, const WaitNotice& notice) override
        REQUIRES(!turn_, !report_mutex_) {
        Lock lock(turn_);
        SendReport();
        const std::chrono::seconds allowed = std::max(wait, std::chrono::seconds(1)) + kGrace;
        const SocketClock::time_point deadline = DeadlineIn(allowed);
        Send(LocalMessage(kBegin).Add(companyPath).AddNumber(wait.count()), allowed);
        for (;;) {
            LocalMessage message = Receive(deadline, allowed, notice);
            if (message.Kind() == kNotice) {
                Answer(message, notice);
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

    void Exchange(const std::string& request, platform::ResponseSink& sink, const WaitNotice& notice) override
        REQUIRES(!turn_, !report_mutex_) {
        Lock lock(turn_);
        SendReport();
        // Each message of the exchange comes within the call time of the one
        // before: the service gives QBWC no longer (and its waits for its
        // turn or for QBWC's next update tell the program every quarter
        // second meanwhile).
        const std::chrono::seconds allowed = std::max(times_.call, times_.wait) + kGrace;
        Send(LocalMessage(kExchange).Add(request), allowed);
        for (;;) {
            LocalMessage message = Receive(DeadlineIn(allowed), allowed, notice);
            if (message.Kind() == kDone) break;
            if (message.Kind() == kNotice) {
                Answer(message, notice);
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
                Drain(DeadlineIn(allowed));
                throw;
            }
        }
        SendReport();
    }

    void ReportWork(std::uint64_t done, std::uint64_t total) override REQUIRES(!turn_, !report_mutex_) {
        {
            Lock lock(report_mutex_);
            report_ = Report{done, total};
        }
        if (!turn_.try_lock()) return;  // it goes with the call under way
        Lock lock(turn_, std::adopt_lock);
        SendReport();
    }
    void Fail(const std::string& why) override REQUIRES(!turn_, !report_mutex_) {
        Lock lock(turn_);
        SendReport();
        Tell(LocalMessage(kFail).Add(why));
    }
    void End() override REQUIRES(!turn_, !report_mutex_) {
        Lock lock(turn_);
        SendReport();
        Tell(LocalMessage(kEnd));
    }

    // The welcome of the service; false when it closes the link first (it
    // does not speak this protocol, or answers another URL).
    bool Welcomed(const std::string& url, const WaitNotice& notice) REQUIRES(!turn_) {
        Lock lock(turn_);
        const SocketClock::time_point deadline = DeadlineIn(kHelloWait);
        try {
            connection_->Send(LocalMessage(kHello).Add(url), deadline);
            AwaitMessage(deadline, kHelloWait, notice);
            return connection_->Receive(deadline).Kind() == kWelcome;
        } catch (const PeerSilent&) {
            GiveUp();
            Silent(socket_, kHelloWait);
        } catch (const PeerGone&) {
            return false;
        }
    }

private:
    struct Report {
        std::uint64_t done, total;
    };

    [[noreturn]] void ServiceGone(const std::string& why) REQUIRES(turn_) {
        given_up_ = true;
        connection_->Shutdown();
        CannotAccess("The standing Web Connector service (quadrel-webconnector serve) ended this program's "
                     "session: " + why + ".");
    }
    void Usable() REQUIRES(turn_) {
        if (given_up_) {
            CannotAccess("The link to " + ServiceAt(socket_) + " was given up after a failure; connect again.");
        }
    }
    // A service gone may have said why (a service that stops does) before
    // it closed the link.
    [[noreturn]] void Gone(const PeerGone& gone) REQUIRES(turn_) {
        try {
            LocalMessage last = connection_->Receive(DeadlineIn(std::chrono::milliseconds(200)));
            if (last.Kind() == kError) {
                given_up_ = true;
                connection_->Shutdown();
                RaiseErrorMessage(last);
            }
        } catch (const PeerGone&) {
        }
        ServiceGone(gone.what());
    }

    void Send(const LocalMessage& message, std::chrono::seconds allowed) REQUIRES(turn_) {
        Usable();
        try {
            connection_->Send(message, DeadlineIn(allowed));
        } catch (const PeerSilent&) {
            GiveUp();
            Silent(socket_, allowed);
        } catch (const PeerGone& gone) {
            Gone(gone);
        }
    }
    // Waits until a message of the service can be read, by `deadline`
    // (`allowed` after the wait began); `notice` is told while the service
    // is silent, and may give the wait up. Raises PeerSilent at the deadline.
    void AwaitMessage(SocketClock::time_point deadline, std::chrono::seconds allowed, const WaitNotice& notice)
        REQUIRES(turn_) {
        const SocketClock::time_point began = SocketClock::now();
        for (;;) {
            const SocketClock::time_point now = SocketClock::now();
            if (now >= deadline) throw PeerSilent("nothing came within " + std::to_string(allowed.count()) + " seconds");
            if (connection_->AwaitReadable(std::min(deadline, now + kAnswerWaitEvery))) return;
            if (notice && SocketClock::now() - began >= kSilenceShown && !notice(SilenceMessage(socket_))) {
                GiveUp();
                CannotAccess("The wait for " + ServiceAt(socket_) + " was cancelled by the user.");
            }
        }
    }
    // The next message, by `deadline` (`allowed` after the wait began);
    // `notice` is told while the service is silent.
    LocalMessage Receive(SocketClock::time_point deadline, std::chrono::seconds allowed, const WaitNotice& notice)
        REQUIRES(turn_) {
        Usable();
        try {
            AwaitMessage(deadline, allowed, notice);
            return connection_->Receive(deadline);
        } catch (const PeerSilent&) {
            GiveUp();
            Silent(socket_, allowed);
        } catch (const PeerGone& gone) {
            Gone(gone);
        }
    }
    // Tells the service `message` and waits for its Done.
    void Tell(const LocalMessage& message) REQUIRES(turn_) {
        Send(message, kPromptAnswer);
        LocalMessage answer = Receive(DeadlineIn(kPromptAnswer), kPromptAnswer, {});
        if (answer.Kind() != kDone) Unexpected(answer);
    }
    void Answer(LocalMessage& message, const WaitNotice& notice) REQUIRES(turn_) {
        const bool goOn = !notice || notice(message.Next());
        Send(LocalMessage(kNoticeAnswer).AddNumber(goOn ? 1 : 0), kPromptAnswer);
    }
    // The link is given up: whatever the service still sends is not read.
    void GiveUp() REQUIRES(turn_) {
        given_up_ = true;
        connection_->Shutdown();
    }
    // The last progress report not yet sent, if any.
    void SendReport() REQUIRES(turn_, !report_mutex_) {
        std::optional<Report> report;
        {
            Lock lock(report_mutex_);
            report.swap(report_);
        }
        if (report) {
            Tell(LocalMessage(kReportWork)
                     .AddNumber(static_cast<std::int64_t>(report->done))
                     .AddNumber(static_cast<std::int64_t>(report->total)));
        }
    }
    // An error is raised as the service raised it; anything else is a
    // service that does not speak this protocol (the calls never cross).
    [[noreturn]] void Unexpected(LocalMessage& message) REQUIRES(turn_) {
        if (message.Kind() == kError) RaiseErrorMessage(message);
        ServiceGone("it sent a message of kind " + std::to_string(message.Kind()) + " out of turn");
    }
    void Drain(SocketClock::time_point deadline) noexcept REQUIRES(turn_) {
        try {
            for (;;) {
                const std::uint8_t kind = connection_->Receive(deadline).Kind();
                if (kind != kExpect && kind != kPiece) return;
            }
        } catch (...) {
            GiveUp();
        }
    }

    const LinkTimes times_;
    const std::filesystem::path socket_;
    Mutex turn_;  // one call at a time on the socket
    const std::unique_ptr<LocalConnection> connection_ GUARDED_BY(turn_);
    bool given_up_ GUARDED_BY(turn_) = false;  // silent, cancelled or gone: the link carries nothing more
    Mutex report_mutex_ ACQUIRED_AFTER(turn_);  // taken alone, or inside turn_
    std::optional<Report> report_ GUARDED_BY(report_mutex_);
};

}  // namespace

std::unique_ptr<SessionLink> JoinStandingService(const Settings& settings, const WaitNotice& notice) {
    const std::filesystem::path socket = StandingSocketPath();
    if (socket.empty()) return nullptr;
    return JoinStandingService(settings, socket, notice);
}

std::unique_ptr<SessionLink> JoinStandingService(const Settings& settings, const std::filesystem::path& socket,
                                                 const WaitNotice& notice) {
    std::unique_ptr<LocalConnection> connection = ConnectLocal(socket);
    if (!connection) return nullptr;
    auto link = std::make_unique<StandingLink>(std::move(connection), LinkTimes{settings.wait, settings.call}, socket);
    if (!link->Welcomed(settings.Url(), notice)) return nullptr;
    return link;
}

}  // namespace webconnector
