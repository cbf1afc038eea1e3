// The update of the Web Connector and the library's sessions on it.
#include "webconnector/Bridge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/LargeText.h"
#include "webconnector/AnswerStatus.h"
#include "webconnector/Ticket.h"

namespace webconnector {
namespace {

namespace errors = platform::processor_errors;

constexpr const char* kSource = "QBWebConnector";
constexpr const char* kServerVersion = "Quadrel Web Connector service 1.0";
// What getLastError says when the work is done and QBWC should close.
constexpr const char* kDoneMessage = "Done: the application has ended its work with QuickBooks.";
// receiveResponseXML's answer when the update failed; getLastError says why.
constexpr int kFailedAnswer = -1;
// How often a waiting exchange looks at the update.
constexpr Milliseconds kLook = kAnswerWaitEvery;

// An HRESULT as QBWC writes it ("0x80040400"), or decimal; 0 when it is neither.
std::uint32_t ParseHresult(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const long long value = std::strtoll(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (*end != '\0' || value == 0 || value > 0xFFFFFFFFLL || value < -0x80000000LL) return 0;
    return static_cast<std::uint32_t>(value);
}

std::string Hex(std::uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", number);
    return text;
}

// "300 seconds", or "1.5 seconds" for the short times of tests.
std::string Seconds(Milliseconds time) {
    if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " seconds";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f seconds", static_cast<double>(time.count()) / 1000.0);
    return text;
}

// The call QBWC made last, as a bookkeeper would say it: " after it asked
// for a request"; empty for a call of no such name.
std::string AfterCall(std::string_view method) {
    if (method == "authenticate") return " after it signed in";
    if (method == "sendRequestXML") return " after it asked for a request";
    if (method == "receiveResponseXML") return " after it handed over QuickBooks' answer";
    return "";
}

[[noreturn]] void CannotAccess(const std::string& detail) {
    platform::RaiseProcessorError(errors::kCouldNotAccessQuickBooks, kSource, detail);
}

}  // namespace

class Bridge::Call {
public:
    Call(Bridge& bridge, const char* method) REQUIRES(bridge.mutex_) : bridge_(bridge) {
        bridge_.update_.CallBegan(method, bridge_.Now());
    }
    // Runs at the end of the call's scope, inside the Lock the call took
    // before it (the analysis cannot name that lock from here).
    ~Call() NO_THREAD_SAFETY_ANALYSIS {
        bridge_.update_.CallEnded(bridge_.Now());
        bridge_.changed_.notify_all();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    Bridge& bridge_;
};

Bridge::Bridge(Credentials credentials, BridgeTimes times, std::string url, const ServiceClock& clock)
    : times_(times), clock_(clock), sign_ins_(std::move(credentials), clock), url_(std::move(url)),
      work_(times.linger) {}

void Bridge::MoveTo(Phase next) {
    update_.MoveTo(next);
    changed_.notify_all();
}

void Bridge::SetUrl(std::string url) {
    Lock lock(mutex_);
    url_ = std::move(url);
}

void Bridge::NoteConnection() {
    Lock lock(mutex_);
    work_.Connected(Now());
    changed_.notify_all();
}

std::string Bridge::ServerVersion() const { return kServerVersion; }

std::string Bridge::ClientVersion(const std::string& /*version*/) const { return ""; }

TicketRoom Bridge::RoomFor(std::string_view method, const std::string& ticket) const {
    Lock lock(mutex_);
    if (update_.LiveTicket(ticket)) {
        // An answer no exchange awaits is held to a call's small room.
        const bool awaited = update_.Now() == Phase::kConnected && answer_.Awaited();
        return method == "receiveResponseXML" && awaited ? TicketRoom::kAnswer : TicketRoom::kCall;
    }
    return update_.EndedTicket(ticket) ? TicketRoom::kCall : TicketRoom::kNone;
}

void Bridge::RequireTicket(const std::string& ticket) {
    if (!update_.LiveTicket(ticket)) {
        throw RefusedCall("The update this call belongs to is not one of this service's, or it has ended: run "
                          "Update Selected again.");
    }
    update_.Touched(Now());
}

void Bridge::ExpireIfLate(Clock::time_point now) {
    const Phase phase = update_.Now();
    if (phase == Phase::kIdle || answer_.Streaming() || !update_.Silent(now, times_.call)) return;
    if (phase == Phase::kDone || phase == Phase::kUnopened) {
        EndUpdate();  // told done, or QuickBooks could not be opened; QBWC never closed it
        return;
    }
    // The setting is named once, as a hint for the one who keeps it.
    const std::string stopped = "stopped calling for " + Seconds(times_.call) + AfterCall(update_.LastMethod());
    EndUpdate("The Web Connector " + stopped +
                  ", so the service gave the update up (CallSeconds in webconnector.ini): start the application's "
                  "work again.",
              "The QuickBooks Web Connector " + stopped + " (CallSeconds in webconnector.ini), so its update was " +
                  "given up" + (answer_.Awaited() ? "; whether QuickBooks carried out the request is not known" : "") +
                  ": see that the QuickBooks computer, its network and QuickBooks run, and try again.");
}

Clock::time_point Bridge::LookAgain(Clock::time_point deadline) const {
    return work_.AtWork() ? deadline : std::min(deadline, work_.LingerEnd());
}

void Bridge::EndUpdate(const std::optional<std::string>& why, const std::string& forLibrary) {
    update_.End(why, forLibrary);
    answer_.UpdateEnded();
    failed_.reset();
    last_failure_.reset();
    changed_.notify_all();
}

int Bridge::Conclude() {
    if (last_failure_) {
        const std::string why = *last_failure_;
        EndUpdate(why);
        return kFailedAnswer;
    }
    MoveTo(Phase::kDone);
    last_error_ = kDoneMessage;
    return 100;
}

std::vector<std::string> Bridge::Authenticate(const std::string& userName, const std::string& password,
                                              const std::string& address) {
    // The slow check runs with the mutex let go.
    const bool signedIn = sign_ins_.Check(userName, password, address);
    Lock lock(mutex_);
    const Clock::time_point now = Now();
    if (!signedIn) {
        changed_.notify_all();  // a waiting session tells it
        return {NewTicket(), "nvu"};
    }
    ExpireIfLate(now);
    if (update_.Running()) return {NewTicket(), "busy"};
    if (!Working(now)) return {NewTicket(), "none"};
    // An update told done that QBWC never closed, or one whose QuickBooks
    // could not be opened, gives way to the new one.
    if (update_.Now() != Phase::kIdle) EndUpdate();
    update_.Start(NewTicket(), now);
    changed_.notify_all();
    facts_ = {};
    failure_hresult_.clear();
    failure_message_.clear();
    answer_.Clear();
    noop_ = false;
    last_error_.clear();
    failed_.reset();
    last_failure_.reset();
    percent_.Reset();
    return {update_.Ticket(), company_path_};
}

std::string Bridge::SendRequestXml(const std::string& ticket, std::string hcpResponse, std::string companyFile,
                                   std::string country, std::int32_t major, std::int32_t minor) {
    Lock lock(mutex_);
    ExpireIfLate(Now());
    if (update_.EndedTicket(ticket)) return "";  // getLastError says why
    RequireTicket(ticket);
    if (update_.Now() == Phase::kUnopened) throw RefusedCall("QuickBooks could not be reached for this session.");
    Call call(*this, "sendRequestXML");
    const std::uint64_t update = update_.Number();
    if (update_.Now() == Phase::kAuthenticated) {
        facts_ = {std::move(hcpResponse), std::move(companyFile), std::move(country), major, minor};
        MoveTo(Phase::kConnected);
    }
    noop_ = false;
    if (answer_.Awaited()) {
        // The answer to the request sent last never came: the exchange broke.
        EndUpdate("The Web Connector asked for a new request without answering the last one, so the application "
                  "stopped its work: whether QuickBooks carried out the last request is not known.",
                  "The QuickBooks Web Connector asked for a new request without answering the last one; whether "
                  "QuickBooks carried it out is not known.");
        return "";
    }
    const Clock::time_point deadline = Now() + times_.longPoll;
    for (;;) {
        const Clock::time_point now = Now();
        if (update_.Number() != update || update_.Now() != Phase::kConnected || work_.Closed()) {
            return "";  // ended, or told done
        }
        if (failed_) {
            const std::string why = *failed_;
            EndUpdate(why);
            return "";
        }
        if (answer_.HasRequest()) return answer_.TakeRequest();
        if (!Working(now)) {
            Conclude();  // the done message, or the failure, for getLastError
            return "";
        }
        if (now >= deadline) {
            noop_ = true;
            return "";
        }
        WaitUntil(LookAgain(deadline));
    }
}

int Bridge::ReceiveResponseXml(const std::string& ticket, platform::ResponsePieces response, const std::string& hresult,
                               const std::string& message) {
    Lock lock(mutex_);
    ExpireIfLate(Now());
    if (update_.EndedTicket(ticket)) return kFailedAnswer;
    RequireTicket(ticket);
    Call call(*this, "receiveResponseXML");
    const std::uint64_t update = update_.Number();
    answer_.EndStream();
    if (!answer_.Awaited()) {
        last_error_ = "The service sent no request for this answer.";
        return kFailedAnswer;
    }
    percent_.Answered();
    AnswerHandOver::Reply reply;
    if (hresult.empty()) reply.pieces = std::move(response);
    reply.hresult = hresult;
    reply.message = message;
    answer_.Answer(std::move(reply));
    changed_.notify_all();
    // The library's next move decides what QBWC does next: a request (more),
    // the end of its work (done, or its failure), or, after the hold, more.
    const Clock::time_point began = Now();
    for (;;) {
        const Clock::time_point now = Now();
        if (update_.Number() == update && update_.Now() == Phase::kDone) return 100;
        if (update_.Number() != update || update_.Now() != Phase::kConnected || work_.Closed()) {
            return update_.EndedTicket(ticket) ? kFailedAnswer : percent_.Next();
        }
        if (failed_) {
            const std::string why = *failed_;
            EndUpdate(why);
            return kFailedAnswer;
        }
        if (answer_.HasRequest()) return percent_.Next();
        if (!Working(now)) return Conclude();
        const Clock::time_point deadline = std::max(began, work_.LastWork()) + times_.hold;
        if (now >= deadline) return percent_.Next();
        WaitUntil(LookAgain(deadline));
    }
}

std::string Bridge::ConnectionError(const std::string& ticket, const std::string& hresult, const std::string& message) {
    Lock lock(mutex_);
    ExpireIfLate(Now());
    RequireTicket(ticket);
    if (update_.Now() == Phase::kAuthenticated) {
        failure_hresult_ = hresult.empty() ? Hex(errors::kCouldNotStartQuickBooks) : hresult;
        failure_message_ = message;
        MoveTo(Phase::kUnopened);
    }
    return "done";
}

std::string Bridge::GetLastError(const std::string& ticket) {
    Lock lock(mutex_);
    ExpireIfLate(Now());
    if (update_.EndedTicket(ticket)) return update_.EndedWhy();
    RequireTicket(ticket);
    if (noop_) {
        noop_ = false;
        return "NoOp";
    }
    if (!last_error_.empty()) return last_error_;
    return update_.Now() == Phase::kUnopened ? "QuickBooks could not be opened for this update." : "No error occurred.";
}

std::string Bridge::CloseConnection(const std::string& ticket) {
    Lock lock(mutex_);
    if (update_.EndedTicket(ticket)) {
        const std::string why = update_.EndedWhy();
        update_.ForgetEnded();
        changed_.notify_all();
        return why;
    }
    if (!update_.LiveTicket(ticket)) return "";
    const bool done = update_.Now() == Phase::kDone;
    const bool opened = update_.Now() != Phase::kUnopened;
    EndUpdate(std::nullopt, done ? "" : "The QuickBooks Web Connector ended its update before QuickBooks answered.");
    if (done) return "Complete";
    return opened ? "The update ended before the application's work was done."
                  : "QuickBooks could not be opened for this update.";
}

std::string WaitMessage(const std::string& url) {
    return "Waiting for QuickBooks Web Connector on " + url +
           ": run Update Selected in the Web Connector on the QuickBooks computer";
}

std::string AnswerWaitMessage(const std::string& url) {
    return "Waiting for QuickBooks' answer through the QuickBooks Web Connector on " + url +
           ": Cancel, or closing the window, gives the request up";
}

std::string WrongPasswordMessage(const std::string& url) {
    return "The QuickBooks Web Connector called " + url +
           " with a user name or password that does not match (QBWC1040 on the QuickBooks computer): type the "
           "password stored with \"quadrel-webconnector password\" into the Web Connector and run Update Selected "
           "again";
}

void Bridge::AwaitUpdate(std::chrono::seconds wait, const WaitNotice& notice) {
    work_.WaitBegan();
    try {
        AwaitUpdateCounted(wait, notice);
    } catch (...) {
        work_.WaitEnded();
        changed_.notify_all();
        throw;
    }
    work_.WaitEnded();
    changed_.notify_all();
}

void Bridge::AwaitUpdateCounted(std::chrono::seconds wait, const WaitNotice& notice) {
    const Clock::time_point began = Now();
    const Clock::time_point deadline = began + wait;
    for (;;) {
        const Clock::time_point now = Now();
        ExpireIfLate(now);
        // An update whose program failed is told so on QBWC's next call
        // and ends: the next session waits for QBWC's next update.
        if (update_.Now() == Phase::kConnected && !failed_) return;
        if (work_.LibraryStopped()) {
            CannotAccess("The Web Connector service on " + url_ + " stopped while this program waited for it.");
        }
        // Also when QBWC reported it, and closed, before this wait began.
        if (!failure_hresult_.empty()) {
            const std::uint32_t number = ParseHresult(failure_hresult_);
            const std::string reported = "The QuickBooks Web Connector could not open QuickBooks (" +
                                         failure_hresult_ + (failure_message_.empty() ? "" : ": " + failure_message_) +
                                         ").";
            failure_hresult_.clear();
            if (number == errors::kQuickBooksNotRunning || number == errors::kCompanyFileNotOpen) {
                throw quadrel::Error(number, kSource,
                                     std::string(platform::ProcessorErrorText(number)) + " " + reported);
            }
            throw quadrel::Error(errors::kCouldNotStartQuickBooks, kSource,
                                 std::string(errors::kCouldNotStartQuickBooksText) + " " + reported);
        }
        // Refused since the wait began, or just before (QBWC called as the
        // program started).
        const bool refused = RefusedSince(began - times_.linger);
        if (now >= deadline) {
            const std::string within = " within " + std::to_string(wait.count()) + " seconds";
            if (refused) {
                CannotAccess("The QuickBooks Web Connector called " + url_ + within +
                             " only with a user name or password that does not match (QBWC1040 on the QuickBooks "
                             "computer): type the password stored with \"quadrel-webconnector password\" into the "
                             "Web Connector.");
            }
            CannotAccess("The QuickBooks Web Connector did not call " + url_ + within + ".");
        }
        const std::string text = refused ? WrongPasswordMessage(url_) : WaitMessage(url_);
        // The notice is the program's: the mutex is let go while it runs.
        const bool goOn = !notice || Unlocked(mutex_, [&] { return notice(text); });
        if (!goOn) CannotAccess("The wait for the QuickBooks Web Connector on " + url_ + " was cancelled by the user.");
        WaitUntil(std::min(deadline, Now() + kLook));
    }
}

void Bridge::ProgramGone() {
    Lock lock(mutex_);
    // Its failure, if any, is still told on QBWC's next call.
    if (!work_.AtWork()) work_.LetGo();
    changed_.notify_all();
}

SessionFacts Bridge::BeginLibrarySession(const std::string& companyPath, std::chrono::seconds wait,
                                         const WaitNotice& notice, Rejoin* session) {
    Lock lock(mutex_);
    company_path_ = companyPath;
    AwaitUpdate(wait, notice);
    work_.SessionBegan(Now());
    if (session != nullptr) *session = Rejoin{wait, notice, facts_.companyFile, update_.Number()};
    return facts_;
}

void Bridge::ReportWork(std::uint64_t done, std::uint64_t total) {
    Lock lock(mutex_);
    percent_.Report(done, total);
}

void Bridge::FailLibrarySession(const std::string& why) {
    Lock lock(mutex_);
    if (!update_.Running()) return;
    // The failed request's own account, with QuickBooks' number, says more.
    failed_ = last_failure_.value_or(why);
    changed_.notify_all();
}

void Bridge::EndLibrarySession(bool worked) {
    Lock lock(mutex_);
    work_.SessionEnded();
    // A session that ends after its update failed leaves nothing to linger
    // for, unless another still runs.
    const bool failedAndGone = update_.Now() == Phase::kIdle && update_.LastEndedFailed() && work_.Sessions() == 0 &&
                               !work_.AtWork();
    if (failedAndGone) {
        work_.LetGo();
    } else if (worked) {
        work_.Worked(Now());
    }
    changed_.notify_all();
}

void Bridge::Exchange(const std::string& request, platform::ResponseSink& sink, Rejoin& session) {
    Lock one(exchange_mutex_);
    Lock lock(mutex_);
    // However the exchange ends, it counts as the library's work, and a
    // call still handing pieces stops waiting.
    work_.ExchangeBegan();
    std::exception_ptr failure;
    try {
        ExchangeHeld(request, sink, session);
    } catch (...) {
        failure = std::current_exception();
    }
    work_.ExchangeEnded(Now());
    answer_.StopReading();
    changed_.notify_all();
    if (failure) std::rethrow_exception(failure);
}

void Bridge::NoteReadFailure(std::uint64_t update) {
    // The library's own failures while the update runs are told to QBWC at
    // the end of the work, unless a later exchange succeeds.
    std::string why;
    try {
        throw;
    } catch (const quadrel::Error& error) {
        why = "The application failed: " + error.Description();
    } catch (const std::exception& error) {
        why = std::string("The application stopped reading QuickBooks' answer: ") + error.what();
    } catch (...) {
        why = "The application stopped reading QuickBooks' answer.";
    }
    if (update_.Number() == update && update_.Running()) last_failure_ = why;
}

void Bridge::HandOn(platform::ResponseSink& sink, std::string&& piece, std::uint64_t update, std::string& head) {
    // The answer's head, where its responses' openings lie, is kept to
    // read its status by.
    if (head.size() < kAnswerHead) head.append(piece, 0, std::min(piece.size(), kAnswerHead - head.size()));
    try {
        Unlocked(mutex_, [&] {
            sink.Take(std::move(piece));
            platform::LetGoKeepingRoom(piece);  // for the next piece the service reads
        });
    } catch (...) {
        NoteReadFailure(update);
        throw;
    }
}

void Bridge::ExchangeHeld(const std::string& request, platform::ResponseSink& sink, Rejoin& session) {
    ExpireIfLate(Now());
    // The session's own update, or one it may join: a running update of the
    // same company when the session's own ended while it stood idle.
    const bool connected = update_.Now() == Phase::kConnected;
    const bool own = session.update == 0 || session.update == update_.Number();
    if (!connected || !own) {
        // The update the session worked in ended: after the work was done,
        // or while the session stood idle (its ending was not the last), it
        // is waited for anew; one that broke or was closed under its work
        // fails the exchange.
        const bool idleSince = session.update != 0 && session.update != update_.EndedNumber();
        const bool afterWork = update_.Now() == Phase::kDone || update_.LastEndedDone() || idleSince;
        if (!connected) {
            if (!afterWork || session.wait.count() <= 0) {
                CannotAccess(update_.EndedForLibrary().empty() ? "The update of the QuickBooks Web Connector has ended."
                                                               : update_.EndedForLibrary());
            }
            AwaitUpdate(session.wait, session.notice);
        }
        if (!session.companyFile.empty() && facts_.companyFile != session.companyFile) {
            CannotAccess("The QuickBooks Web Connector's new update has " + facts_.companyFile + " open, not " +
                         session.companyFile + ", the company file this session began on.");
        }
        if (session.update != 0) session.update = update_.Number();
    }
    const std::uint64_t update = update_.Number();
    answer_.Post(request);
    changed_.notify_all();
    bool streamed = false;  // pieces went to `sink` before the call was whole
    std::string head;       // the answer's first bytes
    const Clock::time_point handed = Now();
    for (;;) {
        if (std::optional<std::string> piece = answer_.NextPiece()) {
            streamed = true;
            changed_.notify_all();
            HandOn(sink, std::move(*piece), update, head);
            continue;
        }
        if (answer_.ReplyReady()) break;
        if (work_.LibraryStopped()) CannotAccess("The Web Connector service stopped before QuickBooks answered.");
        if (update_.Number() != update || update_.Now() != Phase::kConnected) {
            if (update_.Number() == update) answer_.DropUnsent();
            CannotAccess(update_.EndedNumber() == update && !update_.EndedForLibrary().empty()
                             ? update_.EndedForLibrary()
                             : "The update of the QuickBooks Web Connector ended before QuickBooks answered.");
        }
        WaitUntil(Now() + kLook);
        ExpireIfLate(Now());
        if (session.notice && !answer_.ReplyReady() && Now() - handed >= kAnswerWaitShown) {
            // The program's notice runs with the mutex let go; its cancel
            // gives the request up.
            const std::string text = AnswerWaitMessage(url_);
            if (!Unlocked(mutex_, [&] { return session.notice(text); })) {
                const std::string why(kRequestCancelledText);
                if (update_.Number() == update && update_.Running()) last_failure_ = "The application failed: " + why;
                CannotAccess(why);
            }
        }
    }
    AnswerHandOver::Reply reply = answer_.TakeReply();
    if (reply.hresult.empty()) {
        if (!streamed) {
            try {
                Unlocked(mutex_, [&] { sink.Expect(platform::SizeOf(reply.pieces)); });
            } catch (...) {
                NoteReadFailure(update);
                throw;
            }
        }
        for (; !reply.pieces.empty(); reply.pieces.pop_front()) {
            HandOn(sink, std::move(reply.pieces.front()), update, head);
        }
        // A request QuickBooks refused inside its answer is the program's
        // failure as a failed exchange is, unless a later one succeeds.
        const std::optional<Refusal> refusal = RefusalIn(head);
        if (refusal && !EndsIteration(request, *refusal)) {
            if (update_.Number() == update && update_.Running()) last_failure_ = RefusalText(*refusal);
        } else {
            last_failure_.reset();
        }
        return;
    }
    std::uint32_t number = ParseHresult(reply.hresult);
    if (number == 0) number = errors::kCouldNotAccessQuickBooks;
    std::string description = reply.message;
    if (description.empty()) description = std::string(platform::ProcessorErrorText(number));
    if (description.empty()) description = "QuickBooks failed with " + reply.hresult + ".";
    last_failure_ = "QuickBooks could not carry out the application's request (" + reply.hresult + "): " + description;
    throw quadrel::Error(number, kSource, description);
}

bool Bridge::StreamAnswer(const std::string& ticket) {
    Lock lock(mutex_);
    if (update_.Now() != Phase::kConnected || !update_.LiveTicket(ticket) || !answer_.MayStream()) return false;
    update_.Touched("receiveResponseXML", Now());
    answer_.BeginStream();
    return true;
}

void Bridge::StreamPiece(std::string&& piece) {
    Lock lock(mutex_);
    update_.Touched(Now());
    while (answer_.Accepting() && !work_.Closed() && answer_.Full()) changed_.wait(mutex_);
    // An exchange that has ended (failed, or its update over) takes no more.
    if (!answer_.Accepting()) return;
    answer_.Push(std::move(piece));
    update_.Touched(Now());
    changed_.notify_all();
}

void Bridge::BreakAnswer(const std::string& why) {
    Lock lock(mutex_);
    if (!answer_.Streaming()) return;
    // Part of the call was sent: QBWC cannot send it again, pieces read or not.
    answer_.EndStream();
    EndUpdate("The answer to the application's last request broke off as it arrived: " + why,
              "QuickBooks' answer broke off as it arrived through the QuickBooks Web Connector: " + why);
}

void Bridge::StopLibrary() {
    Lock lock(mutex_);
    work_.StopLibrary();
    changed_.notify_all();
}

std::string Bridge::Finish() {
    Lock lock(mutex_);
    work_.Finishing();
    changed_.notify_all();
    std::string told;
    if (update_.Now() == Phase::kDone || (update_.Running() && !failed_ && !last_failure_)) {
        told = "the update under way was told it is done";
    } else if (update_.Running()) {
        told = "the update under way was told the program failed";
    }
    if (work_.Sessions() > 0) return told;
    // Also the closeConnection of an update that fails now (the program's
    // failure told on QBWC's pending call).
    const std::uint64_t endedBefore = update_.EndedNumber();
    const bool openBefore = update_.EndedOpen();
    const Clock::time_point deadline = Now() + times_.closeWait;
    // QBWC still with QuickBooks on a request and making no call may never
    // come back: nothing is awaited of it.
    const auto awaited = [&]() REQUIRES(mutex_) {
        if (answer_.Awaited() && !update_.CallUnderWay()) return false;
        const bool failedNow = update_.EndedOpen() && !(openBefore && update_.EndedNumber() == endedBefore);
        return update_.Running() || update_.Now() == Phase::kDone || failedNow;
    };
    while (Now() < deadline && awaited()) WaitUntil(deadline);
    return told;
}

void Bridge::Close() {
    {
        Lock lock(mutex_);
        work_.Close();
        changed_.notify_all();
    }
    sign_ins_.Stop();
}

}  // namespace webconnector
