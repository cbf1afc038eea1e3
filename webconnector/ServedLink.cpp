// The standing service's end of one program's link.
#include "webconnector/ServedLink.h"

#include <algorithm>
#include <thread>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "webconnector/StandingProtocol.h"

namespace webconnector {
namespace {

using namespace standing;

[[noreturn]] void CannotAccess(const std::string& detail) {
    platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, kSource, detail);
}

// What a program that ended, or dropped its link, in its session did.
constexpr const char* kDropped = "it ended, or dropped its link to the standing service, in the middle of its session";

// The wait's text while the program named `holder` (empty: a name not
// known) has the service.
std::string QueuedMessage(const std::string& url, const std::string& holder) {
    return "Waiting for the update of another program" + (holder.empty() ? "" : " (" + holder + ")") +
           " through the QuickBooks Web Connector on " + url + " to end; this program's update follows it";
}

}  // namespace

ServedLink::ServedLink(std::shared_ptr<LocalConnection> connection, LinkShared& shared)
    : connection_(std::move(connection)), shared_(shared), program_(connection_->PeerProcess()) {}

void ServedLink::Note(const std::string& line) const {
    if (shared_.log) shared_.log(line);
}

std::string ServedLink::Failed(const std::string& why) const {
    return "The program " + (program_.Name().empty() ? "" : program_.Name() + " ") + "failed: " + why + ".";
}

// Each message to the program is sent within the call time: a program that
// takes nothing (stopped, stuck) fails its session then.
void ServedLink::Send(const LocalMessage& message) { connection_->Send(message, DeadlineIn(shared_.times.call)); }

void ServedLink::Shut() noexcept {
    connection_->ShutdownReading();
    program_.Wake();
}

WaitNotice ServedLink::Notice(bool* gone) {
    return [this, gone](const std::string& text) {
        const auto sequenced = sequence_.Enter();
        if ((gone != nullptr && *gone) || shared_.stopping()) return false;
        try {
            Send(LocalMessage(kNotice).Add(text));
            LocalMessage answer = connection_->Receive(DeadlineIn(shared_.times.call));
            if (answer.Kind() != kNoticeAnswer) throw PeerGone("the program did not answer the wait's notice");
            return answer.NextNumber() != 0;
        } catch (const std::exception&) {
            if (gone != nullptr) *gone = true;
            return false;
        }
    };
}

void ServedLink::EnterTurn(std::chrono::seconds wait, const WaitNotice& notice, bool& gone) {
    const std::string url = shared_.settings.Url();
    const Clock::time_point began = shared_.bridge.Time().Now();
    const auto cancelled = [&] {
        if (gone) throw PeerGone("the program went while it waited");
        CannotAccess(shared_.stopping() ? kServiceStopped
                                        : "The wait for the QuickBooks Web Connector on " + url +
                                              " was cancelled by the user.");
    };
    // A wrong password is told to whichever program waits.
    shared_.turns.Enter(
        program_.Pid(), program_.Name(), began + wait,
        [&](const std::string& holder) {
            return notice(shared_.bridge.RefusedSince(began) ? WrongPasswordMessage(url) : QueuedMessage(url, holder));
        },
        [&] {
            CannotAccess("The QuickBooks Web Connector did not call " + url + " for this program within " +
                         std::to_string(wait.count()) + " seconds: another program's update was still served.");
        },
        cancelled);
}

SessionFacts ServedLink::Begin(const std::string& path, std::chrono::seconds wait) {
    const Clock::time_point deadline = shared_.bridge.Time().Now() + wait;
    bool gone = false;  // the program went while it waited
    const WaitNotice notice = Notice(&gone);
    EnterTurn(wait, notice, gone);
    try {
        const auto left = std::chrono::ceil<std::chrono::seconds>(deadline - shared_.bridge.Time().Now());
        Rejoin session;
        SessionFacts facts =
            shared_.bridge.BeginLibrarySession(path, std::max(left, std::chrono::seconds(1)), notice, &session);
        shared_.turns.Leave(program_.Pid());
        // Later exchanges tell the program their waits as the start did.
        session.notice = Notice(nullptr);
        rejoin_ = std::move(session);
        return facts;
    } catch (...) {
        shared_.turns.Leave(program_.Pid());
        if (gone) throw PeerGone("the program went while it waited");
        throw;
    }
}

void ServedLink::Exchange(const std::string& request) {
    struct ToProgram final : platform::ResponseSink {
        ServedLink& link;
        explicit ToProgram(ServedLink& to) : link(to) {}
        void Expect(std::size_t size) override {
            link.Send(LocalMessage(kExpect).AddNumber(static_cast<std::int64_t>(size)));
        }
        // A piece larger than a message goes as several: the program
        // reads the answer as one stream.
        void Take(std::string&& piece) override {
            constexpr std::size_t kLargest = kLargestMessage / 2;
            const std::string_view text(piece);
            for (std::size_t at = 0; at < text.size(); at += kLargest) {
                link.connection_->SendField(kPiece, text.substr(at, kLargest), DeadlineIn(link.shared_.times.call));
            }
        }
    } sink(*this);
    // A program gone while its request waits has not cancelled it: the
    // wait ends as the link does (PeerGone), told to QBWC as such.
    bool gone = false;
    const WaitNotice notice = Notice(&gone);
    const WaitNotice told = [&notice, &gone](const std::string& text) {
        const bool goOn = notice(text);
        if (gone) throw PeerGone("the program went while QuickBooks answered its request");
        return goOn;
    };
    // A program whose turn passed meanwhile (its linger ran out between
    // its retrievals) asks for it again.
    EnterTurn(std::max(rejoin_.wait, std::chrono::seconds(1)), told, gone);
    HangUpWatch watch(*connection_);
    std::thread watching([&] {
        if (watch.Wait()) shared_.bridge.FailLibrarySession(Failed(kDropped));
    });
    struct Join {
        HangUpWatch& watch;
        std::thread& watching;
        ~Join() {
            watch.End();
            watching.join();
        }
    } join{watch, watching};
    Rejoin session = rejoin_;
    session.notice = told;
    try {
        shared_.bridge.Exchange(request, sink, session);
    } catch (...) {
        rejoin_.update = session.update;
        shared_.turns.Leave(program_.Pid());
        throw;
    }
    rejoin_.update = session.update;
    shared_.turns.Leave(program_.Pid());
}

void ServedLink::EndSessions(const std::string& why) {
    // The failure is QBWC's to hear only when this program's update runs.
    const bool holds = shared_.turns.Holds(program_.Pid());
    if (holds) shared_.bridge.FailLibrarySession(Failed(why));
    for (; sessions_ > 0; --sessions_) {
        shared_.bridge.EndLibrarySession(holds);
        shared_.session(program_.Logged(), false);
    }
    // Nothing lingers for a program whose session broke.
    if (shared_.turns.Gone(program_.Pid())) shared_.bridge.ProgramGone();
    Note(program_.Logged() + ": " + why + "; QBWC is told the update failed.");
}

// A link that ended while its program held the turn: once the program's
// process ends (within the linger it would hold), QBWC hears at once that
// the work is done.
void ServedLink::WatchProgramEnd() {
    if (!shared_.turns.Holds(program_.Pid())) return;
    if (!program_.Exited(shared_.times.linger + std::chrono::duration_cast<Milliseconds>(kGrace))) return;
    if (shared_.stopping()) return;
    if (shared_.turns.Gone(program_.Pid())) {
        shared_.bridge.ProgramGone();
        Note(program_.Logged() + " has ended: QBWC is told the update is done.");
    }
}

void ServedLink::Serve() {
    const auto sequenced = sequence_.Enter();
    std::string why = kDropped;
    try {
        // A program says hello at once; one that does not is not this system's.
        LocalMessage hello = connection_->Receive(DeadlineIn(kHelloWait));
        if (hello.Kind() != kHello) throw PeerGone("the program did not say hello");
        const std::string url = hello.Next();
        if (url != shared_.settings.Url()) {
            Send(LocalMessage(kError)
                     .AddNumber(platform::processor_errors::kCouldNotAccessQuickBooks)
                     .Add(kSource)
                     .Add("The standing service answers at " + shared_.settings.Url() + ", not " + url + "."));
            throw PeerGone("the program's settings name another URL");
        }
        // A program connected: QBWC's next authenticate starts an update.
        shared_.bridge.NoteConnection();
        Send(LocalMessage(kWelcome));
        for (;;) {
            // A program may stand idle between its calls for as long as it likes.
            LocalMessage message = connection_->Receive();
            try {
                switch (message.Kind()) {
                    case kBegin: {
                        const std::string path = message.Next();
                        const std::chrono::seconds wait(std::max<std::int64_t>(1, message.NextNumber()));
                        const SessionFacts facts = Begin(path, wait);
                        ++sessions_;
                        shared_.session(program_.Logged(), true);
                        Note(program_.Logged() + " began a session through the QuickBooks Web Connector.");
                        Send(LocalMessage(kFacts)
                                 .Add(facts.hcpResponse)
                                 .Add(facts.companyFile)
                                 .Add(facts.country)
                                 .AddNumber(facts.major)
                                 .AddNumber(facts.minor));
                        break;
                    }
                    case kExchange:
                        if (sessions_ == 0) CannotAccess("No session is open on this connection.");
                        Exchange(message.Next());
                        Send(LocalMessage(kDone));
                        break;
                    case kReportWork: {
                        const auto done = static_cast<std::uint64_t>(message.NextNumber());
                        const auto total = static_cast<std::uint64_t>(message.NextNumber());
                        if (sessions_ > 0 && shared_.turns.Holds(program_.Pid())) shared_.bridge.ReportWork(done, total);
                        Send(LocalMessage(kDone));
                        break;
                    }
                    case kFail: {
                        const std::string failed = message.Next();
                        if (sessions_ > 0 && shared_.turns.Holds(program_.Pid())) {
                            shared_.bridge.FailLibrarySession(failed);
                            Note(program_.Logged() + " failed: " + failed);
                        }
                        Send(LocalMessage(kDone));
                        break;
                    }
                    case kEnd:
                        if (sessions_ > 0) {
                            --sessions_;
                            shared_.bridge.EndLibrarySession(shared_.turns.Holds(program_.Pid()));
                            shared_.session(program_.Logged(), false);
                            Note(program_.Logged() + " ended its session.");
                        }
                        Send(LocalMessage(kDone));
                        break;
                    default:
                        throw PeerGone("a message of kind " + std::to_string(message.Kind()) + " came out of turn");
                }
            } catch (const quadrel::Error& error) {
                // A call the service's stop ended says so.
                Send(shared_.stopping() ? ErrorMessage(quadrel::Error(
                                              platform::processor_errors::kCouldNotAccessQuickBooks, kSource,
                                              kServiceStopped))
                                        : ErrorMessage(error));
            }
        }
    } catch (const PeerGone&) {
    } catch (const std::exception& error) {
        why = std::string("its session broke: ") + error.what();
    }
    const bool stopping = shared_.stopping();
    if (stopping) {
        // The program hears why, at its next call, before the link closes.
        try {
            connection_->Send(ErrorMessage(quadrel::Error(platform::processor_errors::kCouldNotAccessQuickBooks,
                                                          kSource, kServiceStopped)),
                              DeadlineIn(std::chrono::seconds(1)));
        } catch (const PeerGone&) {
        }
        why = "the standing Web Connector service was stopped";
    }
    if (sessions_ > 0) EndSessions(why);
    connection_->Shutdown();
    if (!stopping) WatchProgramEnd();
}

}  // namespace webconnector
