// The update of the Web Connector and the library's sessions on it.
#include "webconnector/Bridge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/LargeText.h"
#include "webconnector/Password.h"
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

[[noreturn]] void CannotAccess(const std::string& detail) {
    platform::RaiseProcessorError(errors::kCouldNotAccessQuickBooks, kSource, detail);
}

}  // namespace

class Bridge::Call {
public:
    Call(Bridge& bridge, const char* method) REQUIRES(bridge.mutex_) : bridge_(bridge) {
        ++bridge_.calls_;
        bridge_.last_call_ = Clock::now();
        bridge_.last_method_ = method;
    }
    // Runs at the end of the call's scope, inside the Lock the call took
    // before it (the analysis cannot name that lock from here).
    ~Call() NO_THREAD_SAFETY_ANALYSIS {
        --bridge_.calls_;
        bridge_.last_call_ = Clock::now();
        bridge_.changed_.notify_all();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    Bridge& bridge_;
};

Bridge::Bridge(Credentials credentials, BridgeTimes times, std::string url)
    : credentials_(std::move(credentials)), times_(times), url_(std::move(url)) {}

void Bridge::MoveTo(Phase next) {
    // Where each phase may go (and the calls that move it there).
    struct Transition {
        Phase from, to;
    };
    static constexpr Transition kTransitions[] = {
        {Phase::kIdle, Phase::kAuthenticated},       // authenticate: a new update
        {Phase::kAuthenticated, Phase::kConnected},  // the first sendRequestXML
        {Phase::kAuthenticated, Phase::kUnopened},   // connectionError
        {Phase::kConnected, Phase::kDone},           // the library's work is done (100, or "" and its message)
        {Phase::kAuthenticated, Phase::kIdle},       // the update ends: closed, late, failed or given way
        {Phase::kConnected, Phase::kIdle},
        {Phase::kDone, Phase::kIdle},
        {Phase::kUnopened, Phase::kIdle},
    };
    bool allowed = false;
    for (const Transition& transition : kTransitions) allowed = allowed || (transition.from == phase_ && transition.to == next);
    if (!allowed) {
        std::fprintf(stderr, "Web Connector bridge: the update may not go from phase %d to phase %d\n",
                     static_cast<int>(phase_), static_cast<int>(next));
        std::abort();
    }
    phase_ = next;
    changed_.notify_all();
}

void Bridge::SetUrl(std::string url) {
    Lock lock(mutex_);
    url_ = std::move(url);
}

void Bridge::NoteConnection() {
    Lock lock(mutex_);
    last_work_ = std::max(last_work_, Clock::now());
    changed_.notify_all();
}

std::string Bridge::ServerVersion() const { return kServerVersion; }

std::string Bridge::ClientVersion(const std::string& /*version*/) const { return ""; }

bool Bridge::Running() const { return phase_ == Phase::kAuthenticated || phase_ == Phase::kConnected; }

bool Bridge::LiveTicket(const std::string& ticket) const {
    return phase_ != Phase::kIdle && SameTicket(ticket, ticket_);
}

bool Bridge::EndedTicket(const std::string& ticket) const {
    return !ended_ticket_.empty() && SameTicket(ticket, ended_ticket_);
}

bool Bridge::KnowsTicket(const std::string& ticket) const {
    Lock lock(mutex_);
    return LiveTicket(ticket) || EndedTicket(ticket);
}

void Bridge::RequireTicket(const std::string& ticket) {
    if (!LiveTicket(ticket)) {
        throw RefusedCall("The ticket is not that of a session of this service, or its session has ended.");
    }
    last_call_ = Clock::now();
}

void Bridge::ExpireIfLate(Clock::time_point now) {
    if (!Running() && phase_ != Phase::kDone) return;
    if (calls_ > 0 || streaming_ || now - last_call_ < times_.call) return;
    if (phase_ == Phase::kDone) {
        EndUpdate();  // done; QBWC never closed it
        return;
    }
    const std::string waited = Seconds(times_.call);
    EndUpdate("The service waited " + waited + " for the Web Connector's next call after its " + last_method_ +
                  " and gave the update up (CallSeconds).",
              "The QuickBooks Web Connector made no call within " + waited + " after its " + last_method_ +
                  " (CallSeconds), so its update was given up" +
                  (in_flight_ ? "; whether QuickBooks carried out the request is not known." : "."));
}

Clock::time_point Bridge::LingerEnd() const { return last_work_ + times_.linger; }

bool Bridge::Working(Clock::time_point now) const {
    return waiters_ > 0 || exchanges_ > 0 || (!finishing_ && now < LingerEnd());
}

void Bridge::EndUpdate(const std::optional<std::string>& why, const std::string& forLibrary) {
    ended_ticket_ = why ? ticket_ : std::string();
    ended_why_ = why.value_or("");
    ended_update_ = update_;
    ended_for_library_ = forLibrary;
    last_ended_done_ = !why && phase_ == Phase::kDone;
    last_ended_failed_ = why.has_value();
    MoveTo(Phase::kIdle);
    ticket_.clear();
    request_.reset();
    in_flight_ = false;
    streaming_ = false;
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

int Bridge::Percent() {
    int estimate = 0;
    if (work_total_ > 0) {
        // The reported share fills what is left above the percent shown
        // when the report began, so that it rises with the first record.
        const std::uint64_t share = std::min(work_done_, work_total_) * 100 / work_total_;
        estimate = work_base_ + static_cast<int>(static_cast<std::uint64_t>(100 - work_base_) * share / 100);
    } else {
        // Without reports, a share that rises with each answer and never
        // reaches the end.
        estimate = 99 * answered_ / (answered_ + 10);
    }
    shown_percent_ = std::clamp(std::max(shown_percent_, estimate), 0, 99);
    return shown_percent_;
}

std::vector<std::string> Bridge::Authenticate(const std::string& userName, const std::string& password) {
    // Both checks always run, so the time taken tells nothing of which failed.
    const bool userMatches = !credentials_.userName.empty() && SameTicket(userName, credentials_.userName);
    const bool passwordMatches = VerifyPassword(password, credentials_.passwordHash);
    Lock lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (!userMatches || !passwordMatches) {
        rejected_ = now;
        ever_rejected_ = true;
        changed_.notify_all();
        return {NewTicket(), "nvu"};
    }
    ExpireIfLate(now);
    if (Running()) return {NewTicket(), "busy"};
    if (!Working(now)) return {NewTicket(), "none"};
    // An update told done that QBWC never closed, or one whose QuickBooks
    // could not be opened, gives way to the new one.
    if (phase_ != Phase::kIdle) EndUpdate();
    ++update_;
    ticket_ = NewTicket();
    MoveTo(Phase::kAuthenticated);
    last_call_ = now;
    last_method_ = "authenticate";
    facts_ = {};
    failure_hresult_.clear();
    failure_message_.clear();
    request_.reset();
    reply_.reset();
    in_flight_ = false;
    noop_ = false;
    last_error_.clear();
    failed_.reset();
    last_failure_.reset();
    shown_percent_ = 0;
    answered_ = 0;
    work_done_ = work_total_ = 0;
    work_base_ = 0;
    return {ticket_, company_path_};
}

std::string Bridge::SendRequestXml(const std::string& ticket, std::string hcpResponse, std::string companyFile,
                                   std::string country, std::int32_t major, std::int32_t minor) {
    Lock lock(mutex_);
    ExpireIfLate(Clock::now());
    if (EndedTicket(ticket)) return "";  // getLastError says why
    RequireTicket(ticket);
    if (phase_ == Phase::kUnopened) throw RefusedCall("QuickBooks could not be reached for this session.");
    Call call(*this, "sendRequestXML");
    const std::uint64_t update = update_;
    if (phase_ == Phase::kAuthenticated) {
        facts_ = {std::move(hcpResponse), std::move(companyFile), std::move(country), major, minor};
        MoveTo(Phase::kConnected);
    }
    noop_ = false;
    if (in_flight_) {
        // The answer to the request sent last never came: the exchange broke.
        EndUpdate("The Web Connector asked for a new request without answering the last one, so the application "
                  "stopped its work: whether QuickBooks carried out the last request is not known.",
                  "The QuickBooks Web Connector asked for a new request without answering the last one; whether "
                  "QuickBooks carried it out is not known.");
        return "";
    }
    const Clock::time_point deadline = Clock::now() + times_.longPoll;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (update_ != update || phase_ != Phase::kConnected || closed_) return "";  // ended, or told done
        if (failed_) {
            const std::string why = *failed_;
            EndUpdate(why);
            return "";
        }
        if (request_) {
            std::string request = std::move(*request_);
            request_.reset();
            in_flight_ = true;
            return request;
        }
        if (!Working(now)) {
            Conclude();  // the done message, or the failure, for getLastError
            return "";
        }
        if (now >= deadline) {
            noop_ = true;
            return "";
        }
        Clock::time_point until = deadline;
        if (waiters_ == 0 && exchanges_ == 0) until = std::min(until, LingerEnd());
        changed_.wait_until(mutex_, until);
    }
}

int Bridge::ReceiveResponseXml(const std::string& ticket, platform::ResponsePieces response, const std::string& hresult,
                               const std::string& message) {
    Lock lock(mutex_);
    ExpireIfLate(Clock::now());
    if (EndedTicket(ticket)) return kFailedAnswer;
    RequireTicket(ticket);
    Call call(*this, "receiveResponseXML");
    const std::uint64_t update = update_;
    streaming_ = false;
    if (!in_flight_) {
        last_error_ = "The service sent no request for this answer.";
        return kFailedAnswer;
    }
    in_flight_ = false;
    ++answered_;
    Reply reply;
    if (hresult.empty()) reply.pieces = std::move(response);
    reply.hresult = hresult;
    reply.message = message;
    reply_ = std::move(reply);
    changed_.notify_all();
    // The library's next move decides what QBWC does next: a request (more),
    // the end of its work (done, or its failure), or, after the hold, more.
    const Clock::time_point began = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (update_ == update && phase_ == Phase::kDone) return 100;
        if (update_ != update || phase_ != Phase::kConnected || closed_) {
            return EndedTicket(ticket) ? kFailedAnswer : Percent();
        }
        if (failed_) {
            const std::string why = *failed_;
            EndUpdate(why);
            return kFailedAnswer;
        }
        if (request_) return Percent();
        if (!Working(now)) return Conclude();
        const Clock::time_point deadline = std::max(began, last_work_) + times_.hold;
        if (now >= deadline) return Percent();
        Clock::time_point until = deadline;
        if (waiters_ == 0 && exchanges_ == 0) until = std::min(until, LingerEnd());
        changed_.wait_until(mutex_, until);
    }
}

std::string Bridge::ConnectionError(const std::string& ticket, const std::string& hresult, const std::string& message) {
    Lock lock(mutex_);
    ExpireIfLate(Clock::now());
    RequireTicket(ticket);
    if (phase_ == Phase::kAuthenticated) {
        failure_hresult_ = hresult.empty() ? Hex(errors::kCouldNotStartQuickBooks) : hresult;
        failure_message_ = message;
        MoveTo(Phase::kUnopened);
    }
    return "done";
}

std::string Bridge::GetLastError(const std::string& ticket) {
    Lock lock(mutex_);
    ExpireIfLate(Clock::now());
    if (EndedTicket(ticket)) return ended_why_;
    RequireTicket(ticket);
    if (noop_) {
        noop_ = false;
        return "NoOp";
    }
    if (!last_error_.empty()) return last_error_;
    return phase_ == Phase::kUnopened ? "QuickBooks could not be opened for this update." : "No error occurred.";
}

std::string Bridge::CloseConnection(const std::string& ticket) {
    Lock lock(mutex_);
    if (EndedTicket(ticket)) {
        const std::string why = ended_why_;
        ended_ticket_.clear();
        changed_.notify_all();
        return why;
    }
    if (!LiveTicket(ticket)) return "";
    const bool done = phase_ == Phase::kDone;
    const bool opened = phase_ != Phase::kUnopened;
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
    ++waiters_;
    try {
        AwaitUpdateCounted(wait, notice);
    } catch (...) {
        --waiters_;
        changed_.notify_all();
        throw;
    }
    --waiters_;
    changed_.notify_all();
}

void Bridge::AwaitUpdateCounted(std::chrono::seconds wait, const WaitNotice& notice) {
    const Clock::time_point began = Clock::now();
    const Clock::time_point deadline = began + wait;
    for (;;) {
        const Clock::time_point now = Clock::now();
        ExpireIfLate(now);
        // An update whose program failed is told so on QBWC's next call
        // and ends: the next session waits for QBWC's next update.
        if (phase_ == Phase::kConnected && !failed_) return;
        if (closed_) CannotAccess("The Web Connector service on " + url_ + " stopped while this program waited for it.");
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
        const bool refused = ever_rejected_ && rejected_ + times_.linger >= began;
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
        changed_.wait_until(mutex_, std::min(deadline, Clock::now() + kLook));
    }
}

void Bridge::ProgramGone() {
    Lock lock(mutex_);
    // Its failure, if any, is still told on QBWC's next call.
    if (library_sessions_ == 0 && waiters_ == 0 && exchanges_ == 0) last_work_ = Clock::time_point::min();
    changed_.notify_all();
}

bool Bridge::RefusedSince(Clock::time_point since) const {
    Lock lock(mutex_);
    return ever_rejected_ && rejected_ >= since;
}

SessionFacts Bridge::BeginLibrarySession(const std::string& companyPath, std::chrono::seconds wait,
                                         const WaitNotice& notice) {
    Lock lock(mutex_);
    company_path_ = companyPath;
    AwaitUpdate(wait, notice);
    ++library_sessions_;
    last_work_ = Clock::now();
    return facts_;
}

void Bridge::ReportWork(std::uint64_t done, std::uint64_t total) {
    Lock lock(mutex_);
    // A new report (another query, or the first) fills the share left
    // above what QBWC was shown so far.
    if (work_total_ == 0 || total != work_total_) work_base_ = shown_percent_;
    work_done_ = done;
    work_total_ = total;
}

void Bridge::FailLibrarySession(const std::string& why) {
    Lock lock(mutex_);
    if (!Running()) return;
    // The failed request's own account, with QuickBooks' number, says more.
    failed_ = last_failure_.value_or(why);
    changed_.notify_all();
}

void Bridge::EndLibrarySession() {
    Lock lock(mutex_);
    if (library_sessions_ > 0) --library_sessions_;
    // A session that ends after its update failed leaves nothing to linger
    // for, unless another still runs.
    const bool failedAndGone = phase_ == Phase::kIdle && last_ended_failed_ && library_sessions_ == 0 &&
                               waiters_ == 0 && exchanges_ == 0;
    last_work_ = failedAndGone ? Clock::time_point::min() : Clock::now();
    changed_.notify_all();
}

namespace {

// The pieces the library may have still to read of an answer arriving:
// more, and the call waits for the library.
constexpr std::size_t kPiecesAhead = 2;

}  // namespace

void Bridge::Exchange(const std::string& request, platform::ResponseSink& sink, const Rejoin& rejoin) {
    Lock one(exchange_mutex_);
    Lock lock(mutex_);
    // However the exchange ends, it counts as the library's work, and a
    // call still handing pieces stops waiting.
    ++exchanges_;
    std::exception_ptr failure;
    try {
        ExchangeHeld(request, sink, rejoin);
    } catch (...) {
        failure = std::current_exception();
    }
    --exchanges_;
    last_work_ = Clock::now();
    reading_ = false;
    streamed_.clear();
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
    if (update_ == update && Running()) last_failure_ = why;
}

void Bridge::HandOn(platform::ResponseSink& sink, std::string&& piece, std::uint64_t update) {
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

void Bridge::ExchangeHeld(const std::string& request, platform::ResponseSink& sink, const Rejoin& rejoin) {
    ExpireIfLate(Clock::now());
    if (phase_ != Phase::kConnected) {
        // An update that ended after the work was done is waited for anew;
        // one that broke or was closed early fails the exchange.
        const bool afterWork = phase_ == Phase::kDone || last_ended_done_;
        if (!afterWork || rejoin.wait.count() <= 0) {
            CannotAccess(ended_for_library_.empty() ? "The update of the QuickBooks Web Connector has ended."
                                                    : ended_for_library_);
        }
        AwaitUpdate(rejoin.wait, rejoin.notice);
        if (!rejoin.companyFile.empty() && facts_.companyFile != rejoin.companyFile) {
            CannotAccess("The QuickBooks Web Connector's new update has " + facts_.companyFile + " open, not " +
                         rejoin.companyFile + ", the company file this session began on.");
        }
    }
    const std::uint64_t update = update_;
    request_ = request;
    reply_.reset();
    streamed_.clear();
    reading_ = true;
    changed_.notify_all();
    bool streamed = false;  // pieces went to `sink` before the call was whole
    const Clock::time_point handed = Clock::now();
    for (;;) {
        if (!streamed_.empty()) {
            std::string piece = std::move(streamed_.front());
            streamed_.pop_front();
            streamed = true;
            changed_.notify_all();
            HandOn(sink, std::move(piece), update);
            continue;
        }
        if (reply_ && !streaming_) break;
        if (closed_) CannotAccess("The Web Connector service stopped before QuickBooks answered.");
        if (update_ != update || phase_ != Phase::kConnected) {
            if (update_ == update && !in_flight_ && !reply_) request_.reset();
            CannotAccess(ended_update_ == update && !ended_for_library_.empty()
                             ? ended_for_library_
                             : "The update of the QuickBooks Web Connector ended before QuickBooks answered.");
        }
        changed_.wait_for(mutex_, kLook);
        ExpireIfLate(Clock::now());
        if (rejoin.notice && streamed_.empty() && !reply_ && Clock::now() - handed >= kAnswerWaitShown) {
            // The program's notice runs with the mutex let go; its cancel
            // gives the request up.
            const std::string text = AnswerWaitMessage(url_);
            if (!Unlocked(mutex_, [&] { return rejoin.notice(text); })) {
                const std::string why = "The request was cancelled by the user while QuickBooks answered it.";
                if (update_ == update && Running()) last_failure_ = "The application failed: " + why;
                CannotAccess(why);
            }
        }
    }
    Reply reply = std::move(*reply_);
    reply_.reset();
    if (reply.hresult.empty()) {
        last_failure_.reset();
        if (!streamed) {
            try {
                Unlocked(mutex_, [&] { sink.Expect(platform::SizeOf(reply.pieces)); });
            } catch (...) {
                NoteReadFailure(update);
                throw;
            }
        }
        for (; !reply.pieces.empty(); reply.pieces.pop_front()) HandOn(sink, std::move(reply.pieces.front()), update);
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
    if (phase_ != Phase::kConnected || !LiveTicket(ticket) || !in_flight_ || !reading_ || streaming_ || reply_) {
        return false;
    }
    last_call_ = Clock::now();
    last_method_ = "receiveResponseXML";
    streaming_ = true;
    return true;
}

void Bridge::StreamPiece(std::string&& piece) {
    Lock lock(mutex_);
    last_call_ = Clock::now();
    while (streaming_ && reading_ && !closed_ && streamed_.size() >= kPiecesAhead) changed_.wait(mutex_);
    // An exchange that has ended (failed, or its update over) takes no more.
    if (!streaming_ || !reading_) return;
    streamed_.push_back(std::move(piece));
    last_call_ = Clock::now();
    changed_.notify_all();
}

void Bridge::BreakAnswer(const std::string& why, bool /*piecesWent*/) {
    Lock lock(mutex_);
    if (!streaming_) return;
    // Part of the call was sent: QBWC cannot send it again, pieces read or not.
    streaming_ = false;
    EndUpdate("The answer to the application's last request broke off as it arrived: " + why,
              "QuickBooks' answer broke off as it arrived through the QuickBooks Web Connector: " + why);
}

void Bridge::Finish() {
    Lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
    if (library_sessions_ > 0) return;
    // Also the closeConnection of an update that fails now (the program's
    // failure told on QBWC's pending call).
    const std::string failedBefore = ended_ticket_;
    const Clock::time_point deadline = Clock::now() + times_.closeWait;
    // QBWC still with QuickBooks on a request and making no call may never
    // come back: nothing is awaited of it.
    while (Clock::now() < deadline && !(in_flight_ && calls_ == 0) &&
           (Running() || phase_ == Phase::kDone || (!ended_ticket_.empty() && ended_ticket_ != failedBefore))) {
        changed_.wait_until(mutex_, deadline);
    }
}

void Bridge::Close() {
    Lock lock(mutex_);
    closed_ = true;
    finishing_ = true;
    changed_.notify_all();
}

}  // namespace webconnector
