// The update of the Web Connector and the library's sessions on it.
#include "webconnector/Bridge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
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
constexpr Milliseconds kLook{250};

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
    Call(Bridge& bridge, const char* method) : bridge_(bridge) {
        ++bridge_.calls_;
        bridge_.last_call_ = Clock::now();
        bridge_.last_method_ = method;
    }
    ~Call() {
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

void Bridge::SetUrl(std::string url) {
    std::lock_guard lock(mutex_);
    url_ = std::move(url);
}

void Bridge::NoteConnection() {
    std::lock_guard lock(mutex_);
    last_work_ = std::max(last_work_, Clock::now());
    changed_.notify_all();
}

std::string Bridge::ServerVersion() const { return kServerVersion; }

std::string Bridge::ClientVersion(const std::string& /*version*/) const { return ""; }

bool Bridge::Running() const {
    return (state_ == State::kAuthenticated || state_ == State::kConnected) && !told_done_;
}

bool Bridge::LiveTicket(const std::string& ticket) const {
    const bool known = state_ == State::kAuthenticated || state_ == State::kConnected || state_ == State::kFailed;
    return known && SameTicket(ticket, ticket_);
}

bool Bridge::EndedTicket(const std::string& ticket) const {
    return !ended_ticket_.empty() && SameTicket(ticket, ended_ticket_);
}

bool Bridge::KnowsTicket(const std::string& ticket) const {
    std::lock_guard lock(mutex_);
    return LiveTicket(ticket) || EndedTicket(ticket);
}

void Bridge::RequireTicket(const std::string& ticket) {
    if (!LiveTicket(ticket)) {
        throw RefusedCall("The ticket is not that of a session of this service, or its session has ended.");
    }
    last_call_ = Clock::now();
}

void Bridge::ExpireIfLate(Clock::time_point now) {
    if (state_ != State::kAuthenticated && state_ != State::kConnected) return;
    if (calls_ > 0 || streaming_ || now - last_call_ < times_.call) return;
    if (told_done_) {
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
    last_ended_done_ = !why && told_done_;
    state_ = State::kNone;
    ticket_.clear();
    request_.reset();
    in_flight_ = false;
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
    told_done_ = true;
    last_error_ = kDoneMessage;
    changed_.notify_all();
    return 100;
}

int Bridge::Percent() {
    int estimate = 0;
    if (work_total_ > 0) {
        estimate = static_cast<int>(std::min<std::uint64_t>(99, std::min(work_done_, work_total_) * 100 / work_total_));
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
    std::lock_guard lock(mutex_);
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
    if (state_ != State::kNone) EndUpdate();
    ++update_;
    ticket_ = NewTicket();
    state_ = State::kAuthenticated;
    last_call_ = now;
    last_method_ = "authenticate";
    facts_ = {};
    failure_hresult_.clear();
    failure_message_.clear();
    request_.reset();
    reply_.reset();
    in_flight_ = false;
    told_done_ = false;
    noop_ = false;
    last_error_.clear();
    failed_.reset();
    last_failure_.reset();
    shown_percent_ = 0;
    answered_ = 0;
    work_done_ = work_total_ = 0;
    changed_.notify_all();
    return {ticket_, company_path_};
}

std::string Bridge::SendRequestXml(const std::string& ticket, std::string hcpResponse, std::string companyFile,
                                   std::string country, std::int32_t major, std::int32_t minor) {
    std::unique_lock lock(mutex_);
    ExpireIfLate(Clock::now());
    if (EndedTicket(ticket)) return "";  // getLastError says why
    RequireTicket(ticket);
    if (state_ == State::kFailed) throw RefusedCall("QuickBooks could not be reached for this session.");
    Call call(*this, "sendRequestXML");
    const std::uint64_t update = update_;
    if (state_ == State::kAuthenticated) {
        facts_ = {std::move(hcpResponse), std::move(companyFile), std::move(country), major, minor};
        state_ = State::kConnected;
        changed_.notify_all();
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
        if (update_ != update || state_ != State::kConnected || closed_) return "";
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
        if (told_done_) return "";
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
        changed_.wait_until(lock, until);
    }
}

int Bridge::ReceiveResponseXml(const std::string& ticket, platform::ResponsePieces response, const std::string& hresult,
                               const std::string& message) {
    std::unique_lock lock(mutex_);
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
        if (update_ != update || state_ != State::kConnected || closed_) {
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
        changed_.wait_until(lock, until);
    }
}

std::string Bridge::ConnectionError(const std::string& ticket, const std::string& hresult, const std::string& message) {
    std::lock_guard lock(mutex_);
    ExpireIfLate(Clock::now());
    RequireTicket(ticket);
    if (state_ == State::kAuthenticated) {
        failure_hresult_ = hresult.empty() ? Hex(errors::kCouldNotStartQuickBooks) : hresult;
        failure_message_ = message;
        state_ = State::kFailed;
        changed_.notify_all();
    }
    return "done";
}

std::string Bridge::GetLastError(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    ExpireIfLate(Clock::now());
    if (EndedTicket(ticket)) return ended_why_;
    RequireTicket(ticket);
    if (noop_) {
        noop_ = false;
        return "NoOp";
    }
    if (!last_error_.empty()) return last_error_;
    return state_ == State::kFailed ? "QuickBooks could not be opened for this update." : "No error occurred.";
}

std::string Bridge::CloseConnection(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    if (EndedTicket(ticket)) {
        const std::string why = ended_why_;
        ended_ticket_.clear();
        changed_.notify_all();
        return why;
    }
    if (!LiveTicket(ticket)) return "";
    const bool done = told_done_;
    const bool opened = state_ != State::kFailed;
    EndUpdate(std::nullopt, done ? "" : "The QuickBooks Web Connector ended its update before QuickBooks answered.");
    if (done) return "Complete";
    return opened ? "The update ended before the application's work was done."
                  : "QuickBooks could not be opened for this update.";
}

std::string WaitMessage(const std::string& url) {
    return "Waiting for QuickBooks Web Connector on " + url +
           ": run Update Selected in the Web Connector on the QuickBooks computer";
}

std::string WrongPasswordMessage(const std::string& url) {
    return "The QuickBooks Web Connector called " + url +
           " with a user name or password that does not match (QBWC1040 on the QuickBooks computer): type the "
           "password stored with \"quadrel-webconnector password\" into the Web Connector and run Update Selected "
           "again";
}

void Bridge::AwaitUpdate(std::unique_lock<std::mutex>& lock, std::chrono::seconds wait, const WaitNotice& notice) {
    const Clock::time_point began = Clock::now();
    const Clock::time_point deadline = began + wait;
    ++waiters_;
    struct Leave {
        Bridge& bridge;
        ~Leave() {
            --bridge.waiters_;
            bridge.changed_.notify_all();
        }
    } leave{*this};
    for (;;) {
        const Clock::time_point now = Clock::now();
        ExpireIfLate(now);
        if (state_ == State::kConnected && Running()) return;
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
        lock.unlock();
        const bool goOn = !notice || notice(text);
        lock.lock();
        if (!goOn) CannotAccess("The wait for the QuickBooks Web Connector on " + url_ + " was cancelled by the user.");
        changed_.wait_until(lock, std::min(deadline, Clock::now() + kLook));
    }
}

SessionFacts Bridge::BeginLibrarySession(const std::string& companyPath, std::chrono::seconds wait,
                                         const WaitNotice& notice) {
    std::unique_lock lock(mutex_);
    company_path_ = companyPath;
    AwaitUpdate(lock, wait, notice);
    ++library_sessions_;
    last_work_ = Clock::now();
    return facts_;
}

void Bridge::ReportWork(std::uint64_t done, std::uint64_t total) {
    std::lock_guard lock(mutex_);
    work_done_ = done;
    work_total_ = total;
}

void Bridge::FailLibrarySession(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (!Running()) return;
    // The failed request's own account, with QuickBooks' number, says more.
    failed_ = last_failure_.value_or(why);
    changed_.notify_all();
}

void Bridge::EndLibrarySession() {
    std::lock_guard lock(mutex_);
    if (library_sessions_ > 0) --library_sessions_;
    last_work_ = Clock::now();
    changed_.notify_all();
}

namespace {

// The pieces the library may have still to read of an answer arriving:
// more, and the call waits for the library.
constexpr std::size_t kPiecesAhead = 2;

}  // namespace

void Bridge::Exchange(const std::string& request, platform::ResponseSink& sink, const Rejoin& rejoin) {
    std::lock_guard one(exchange_mutex_);
    std::unique_lock lock(mutex_);
    // However the exchange ends, it counts as the library's work, and a
    // call still handing pieces stops waiting.
    ++exchanges_;
    struct Done {
        Bridge& bridge;
        std::unique_lock<std::mutex>& lock;
        ~Done() {
            if (!lock.owns_lock()) lock.lock();
            --bridge.exchanges_;
            bridge.last_work_ = Clock::now();
            bridge.reading_ = false;
            bridge.streamed_.clear();
            bridge.changed_.notify_all();
        }
    } done{*this, lock};
    ExpireIfLate(Clock::now());
    if (state_ != State::kConnected || !Running()) {
        // An update that ended after the work was done is waited for anew;
        // one that broke or was closed early fails the exchange.
        const bool afterWork = told_done_ || last_ended_done_;
        if (!afterWork || rejoin.wait.count() <= 0) {
            CannotAccess(ended_for_library_.empty() ? "The update of the QuickBooks Web Connector has ended."
                                                    : ended_for_library_);
        }
        AwaitUpdate(lock, rejoin.wait, rejoin.notice);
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
    // The library's own failures while the update runs are told to QBWC at
    // the end of the work, unless a later exchange succeeds.
    const auto failed = [&](const std::string& why) {
        if (!lock.owns_lock()) lock.lock();
        if (update_ == update && Running()) last_failure_ = why;
    };
    bool streamed = false;  // pieces went to `sink` before the call was whole
    try {
        for (;;) {
            if (!streamed_.empty()) {
                std::string piece = std::move(streamed_.front());
                streamed_.pop_front();
                streamed = true;
                changed_.notify_all();
                lock.unlock();
                sink.Take(std::move(piece));
                lock.lock();
                continue;
            }
            if (reply_ && !streaming_) break;
            if (update_ != update || state_ != State::kConnected) {
                if (update_ == update && !in_flight_ && !reply_) request_.reset();
                CannotAccess(ended_update_ == update && !ended_for_library_.empty()
                                 ? ended_for_library_
                                 : "The update of the QuickBooks Web Connector ended before QuickBooks answered.");
            }
            changed_.wait_for(lock, kLook);
            ExpireIfLate(Clock::now());
        }
    } catch (const quadrel::Error& error) {
        failed("The application failed: " + error.Description());
        throw;
    } catch (const std::exception& error) {
        failed(std::string("The application stopped reading QuickBooks' answer: ") + error.what());
        throw;
    }
    Reply reply = std::move(*reply_);
    reply_.reset();
    if (reply.hresult.empty()) {
        last_failure_.reset();
        lock.unlock();
        try {
            if (!streamed) sink.Expect(platform::SizeOf(reply.pieces));
            for (; !reply.pieces.empty(); reply.pieces.pop_front()) sink.Take(std::move(reply.pieces.front()));
        } catch (const quadrel::Error& error) {
            failed("The application failed: " + error.Description());
            throw;
        } catch (const std::exception& error) {
            failed(std::string("The application stopped reading QuickBooks' answer: ") + error.what());
            throw;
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
    std::lock_guard lock(mutex_);
    if (state_ != State::kConnected || !LiveTicket(ticket) || !in_flight_ || !reading_ || streaming_ || reply_) {
        return false;
    }
    last_call_ = Clock::now();
    last_method_ = "receiveResponseXML";
    streaming_ = true;
    return true;
}

void Bridge::StreamPiece(std::string&& piece) {
    std::unique_lock lock(mutex_);
    last_call_ = Clock::now();
    while (streaming_ && reading_ && !closed_ && streamed_.size() >= kPiecesAhead) changed_.wait(lock);
    // An exchange that has ended (failed, or its update over) takes no more.
    if (!streaming_ || !reading_) return;
    streamed_.push_back(std::move(piece));
    last_call_ = Clock::now();
    changed_.notify_all();
}

void Bridge::BreakAnswer(const std::string& why, bool /*piecesWent*/) {
    std::lock_guard lock(mutex_);
    if (!streaming_) return;
    // Part of the call was sent: QBWC cannot send it again, pieces read or not.
    streaming_ = false;
    EndUpdate("The answer to the application's last request broke off as it arrived: " + why,
              "QuickBooks' answer broke off as it arrived through the QuickBooks Web Connector: " + why);
}

void Bridge::Finish() {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
    if (library_sessions_ > 0) return;
    // Also the closeConnection of an update that fails now (the program's
    // failure told on QBWC's pending call).
    const std::string failedBefore = ended_ticket_;
    const Clock::time_point deadline = Clock::now() + times_.closeWait;
    const auto open = [&] {
        return state_ == State::kAuthenticated || state_ == State::kConnected ||
               (!ended_ticket_.empty() && ended_ticket_ != failedBefore);
    };
    while (open() && Clock::now() < deadline) changed_.wait_until(lock, deadline);
}

void Bridge::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    finishing_ = true;
    changed_.notify_all();
}

}  // namespace webconnector
