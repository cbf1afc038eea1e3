// The session of the Web Connector and the library's sessions on it.
#include "webconnector/Bridge.h"

#include <algorithm>
#include <cstdlib>

#include "platform/error/Error.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "webconnector/Password.h"
#include "webconnector/Ticket.h"

namespace webconnector {
namespace {

constexpr const char* kSource = "QBWebConnector";
constexpr const char* kServerVersion = "Quadrel Web Connector service 1.0";
// What getLastError says when the work is done and QBWC should close.
constexpr const char* kDoneMessage = "Done: the application has ended its work with QuickBooks.";
// QuickBooks' own failures a connectionError stands for.
constexpr std::uint32_t kCouldNotStartQuickBooks = 0x80040408;
constexpr std::uint32_t kNoCompanyFileNoQuickBooks = 0x80040416;
constexpr std::uint32_t kNoCompanyFileOpen = 0x80040417;
constexpr const char* kCouldNotStartText = "Could not start QuickBooks.";
constexpr const char* kNoCompanyFileText =
    "If the QuickBooks company data file is not open, a call to the \"BeginSession\" method must include the name "
    "of the data file.";

// An HRESULT as QBWC writes it ("0x80040400"), or decimal; 0 when it is neither.
std::uint32_t ParseHresult(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const long long value = std::strtoll(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (*end != '\0' || value == 0 || value > 0xFFFFFFFFLL || value < -0x80000000LL) return 0;
    return static_cast<std::uint32_t>(value);
}

[[noreturn]] void CannotAccess(const std::string& detail) {
    platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, kSource, detail);
}

}  // namespace

Bridge::Bridge(Credentials credentials, BridgeTimes times, std::string url)
    : credentials_(std::move(credentials)), times_(times), url_(std::move(url)) {}

void Bridge::SetUrl(std::string url) {
    std::lock_guard lock(mutex_);
    url_ = std::move(url);
}

void Bridge::AnswerNoneWhenIdle() {
    std::lock_guard lock(mutex_);
    none_when_idle_ = true;
}

std::string Bridge::ServerVersion() const { return kServerVersion; }

std::string Bridge::ClientVersion(const std::string& /*version*/) const { return ""; }

bool Bridge::SessionAlive(Clock::time_point now) const {
    return (state_ == State::kAuthenticated || state_ == State::kConnected) && now - last_call_ < times_.idle;
}

bool Bridge::LiveTicket(const std::string& ticket) const {
    const bool known = state_ == State::kAuthenticated || state_ == State::kConnected || state_ == State::kFailed;
    return known && SameTicket(ticket, ticket_) && Clock::now() - last_call_ < times_.idle;
}

void Bridge::RequireTicket(const std::string& ticket) {
    if (!LiveTicket(ticket)) {
        throw RefusedCall("The ticket is not that of a session of this service, or its session has ended.");
    }
    last_call_ = Clock::now();
}

bool Bridge::LibraryGone(Clock::time_point now) const {
    return library_sessions_ == 0 && waiters_ == 0 && (finishing_ || now - library_left_ >= times_.linger);
}

int Bridge::Percent() const { return std::min(99, answered_); }

void Bridge::EndQbwcSession() {
    state_ = State::kDone;
    ticket_.clear();
    request_.reset();
    in_flight_ = false;
    changed_.notify_all();
}

std::vector<std::string> Bridge::Authenticate(const std::string& userName, const std::string& password) {
    // Both checks always run, so the time taken tells nothing of which failed.
    const bool userMatches = !credentials_.userName.empty() && SameTicket(userName, credentials_.userName);
    const bool passwordMatches = VerifyPassword(password, credentials_.passwordHash);
    if (!userMatches || !passwordMatches) return {NewTicket(), "nvu"};
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (SessionAlive(now)) return {NewTicket(), "busy"};
    if (none_when_idle_ && library_sessions_ == 0 && waiters_ == 0 && now - library_left_ >= times_.linger) {
        return {NewTicket(), "none"};
    }
    ticket_ = NewTicket();
    state_ = State::kAuthenticated;
    last_call_ = now;
    facts_ = {};
    failure_hresult_.clear();
    failure_message_.clear();
    request_.reset();
    reply_.reset();
    in_flight_ = false;
    told_done_ = false;
    noop_ = false;
    last_error_.clear();
    answered_ = 0;
    if (library_sessions_ == 0) library_left_ = now;
    changed_.notify_all();
    return {ticket_, company_path_};
}

std::string Bridge::SendRequestXml(const std::string& ticket, std::string hcpResponse, std::string companyFile,
                                   std::string country, std::int32_t major, std::int32_t minor) {
    std::unique_lock lock(mutex_);
    RequireTicket(ticket);
    if (state_ == State::kFailed) throw RefusedCall("QuickBooks could not be reached for this session.");
    if (state_ == State::kAuthenticated) {
        facts_ = {std::move(hcpResponse), std::move(companyFile), std::move(country), major, minor};
        state_ = State::kConnected;
        changed_.notify_all();
    }
    noop_ = false;
    if (in_flight_) {
        // The answer to the request sent last never came: the exchange broke.
        in_flight_ = false;
        reply_ = Reply{{}, "0x80040401", "The QuickBooks Web Connector asked for a new request without answering "
                                         "the last one; whether QuickBooks carried it out is not known."};
        changed_.notify_all();
    }
    const Clock::time_point deadline = Clock::now() + times_.longPoll;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (state_ != State::kConnected || !SameTicket(ticket, ticket_) || closed_) {
            last_error_ = "The session has ended.";
            return "";
        }
        if (request_) {
            std::string request = std::move(*request_);
            request_.reset();
            in_flight_ = true;
            return request;
        }
        if (told_done_ || LibraryGone(now)) {
            told_done_ = true;
            last_error_ = kDoneMessage;
            return "";
        }
        if (now >= deadline) {
            noop_ = true;
            return "";
        }
        Clock::time_point until = deadline;
        if (library_sessions_ == 0 && waiters_ == 0) until = std::min(until, library_left_ + times_.linger);
        changed_.wait_until(lock, until);
    }
}

int Bridge::ReceiveResponseXml(const std::string& ticket, platform::ResponsePieces response, const std::string& hresult,
                               const std::string& message) {
    std::unique_lock lock(mutex_);
    RequireTicket(ticket);
    if (!in_flight_) {
        last_error_ = "The service sent no request for this answer.";
        return -1;
    }
    in_flight_ = false;
    streaming_ = false;
    ++answered_;
    Reply reply;
    if (hresult.empty()) reply.pieces = std::move(response);
    reply.hresult = hresult;
    reply.message = message;
    reply_ = std::move(reply);
    changed_.notify_all();
    // The library's next move decides what QBWC does next.
    const Clock::time_point deadline = Clock::now() + times_.hold;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (request_ || state_ != State::kConnected || now >= deadline || closed_) return Percent();
        if (LibraryGone(now)) {
            told_done_ = true;
            return 100;
        }
        Clock::time_point until = deadline;
        if (library_sessions_ == 0 && waiters_ == 0) until = std::min(until, library_left_ + times_.linger);
        changed_.wait_until(lock, until);
    }
}

std::string Bridge::ConnectionError(const std::string& ticket, const std::string& hresult, const std::string& message) {
    std::lock_guard lock(mutex_);
    RequireTicket(ticket);
    if (state_ == State::kAuthenticated) {
        failure_hresult_ = hresult.empty() ? "0x80040408" : hresult;
        failure_message_ = message;
        state_ = State::kFailed;
        changed_.notify_all();
    }
    return "done";
}

std::string Bridge::GetLastError(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    RequireTicket(ticket);
    if (noop_) {
        noop_ = false;
        return "NoOp";
    }
    return last_error_.empty() ? std::string(kDoneMessage) : last_error_;
}

std::string Bridge::CloseConnection(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    const bool known = state_ == State::kAuthenticated || state_ == State::kConnected || state_ == State::kFailed;
    if (!known || !SameTicket(ticket, ticket_)) return "";
    EndQbwcSession();
    return "Complete";
}

std::string WaitMessage(const std::string& url) {
    return "Waiting for QuickBooks Web Connector on " + url +
           ": run Update Selected in the Web Connector on the QuickBooks computer";
}

SessionFacts Bridge::BeginLibrarySession(const std::string& companyPath, std::chrono::seconds wait,
                                         const WaitNotice& notice) {
    std::unique_lock lock(mutex_);
    const Clock::time_point deadline = Clock::now() + wait;
    ++waiters_;
    company_path_ = companyPath;
    struct Leave {
        Bridge& bridge;
        ~Leave() {
            --bridge.waiters_;
            bridge.changed_.notify_all();
        }
    } leave{*this};
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (state_ == State::kConnected && SessionAlive(now) && !told_done_) {
            ++library_sessions_;
            return facts_;
        }
        // Also when QBWC reported it, and closed, before this wait began.
        if (!failure_hresult_.empty()) {
            const std::uint32_t number = ParseHresult(failure_hresult_);
            const std::string reported = "The QuickBooks Web Connector could not open QuickBooks (" +
                                         failure_hresult_ + (failure_message_.empty() ? "" : ": " + failure_message_) +
                                         ").";
            failure_hresult_.clear();
            if (number == kNoCompanyFileOpen || number == kNoCompanyFileNoQuickBooks) {
                throw quadrel::Error(number, kSource, std::string(kNoCompanyFileText) + " " + reported);
            }
            throw quadrel::Error(kCouldNotStartQuickBooks, kSource, std::string(kCouldNotStartText) + " " + reported);
        }
        if (now >= deadline) {
            CannotAccess("The QuickBooks Web Connector did not call " + url_ + " within " +
                         std::to_string(wait.count()) + " seconds.");
        }
        const std::string text = WaitMessage(url_);
        lock.unlock();
        const bool goOn = !notice || notice(text);
        lock.lock();
        if (!goOn) CannotAccess("The wait for the QuickBooks Web Connector on " + url_ + " was cancelled by the user.");
        changed_.wait_until(lock, std::min(deadline, Clock::now() + Milliseconds(250)));
    }
}

void Bridge::ReportWork(std::uint64_t /*done*/, std::uint64_t /*total*/) {}

void Bridge::FailLibrarySession(const std::string& /*why*/) {}

void Bridge::EndLibrarySession() {
    std::lock_guard lock(mutex_);
    if (library_sessions_ > 0 && --library_sessions_ == 0) library_left_ = Clock::now();
    changed_.notify_all();
}

namespace {

// The pieces the library may have still to read of an answer arriving:
// more, and the call waits for the library.
constexpr std::size_t kPiecesAhead = 2;

}  // namespace

void Bridge::Exchange(const std::string& request, platform::ResponseSink& sink) {
    std::lock_guard one(exchange_mutex_);
    std::unique_lock lock(mutex_);
    if (state_ != State::kConnected || !SessionAlive(Clock::now()) || told_done_) {
        CannotAccess("The session of the QuickBooks Web Connector has ended.");
    }
    request_ = request;
    reply_.reset();
    streamed_.clear();
    broken_.reset();
    reading_ = true;
    bool streamed = false;  // pieces went to `sink` before the call was whole
    // However the exchange ends, a call still handing pieces stops waiting.
    struct Done {
        Bridge& bridge;
        std::unique_lock<std::mutex>& lock;
        ~Done() {
            if (!lock.owns_lock()) lock.lock();
            bridge.reading_ = false;
            bridge.streamed_.clear();
            bridge.changed_.notify_all();
        }
    } done{*this, lock};
    changed_.notify_all();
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
        if (broken_) {
            request_.reset();
            CannotAccess("QuickBooks' answer broke off as it arrived through the QuickBooks Web Connector: " +
                         *broken_);
        }
        if (reply_ && !streaming_) break;
        if (state_ != State::kConnected || !SessionAlive(Clock::now())) {
            request_.reset();
            CannotAccess("The session of the QuickBooks Web Connector ended before QuickBooks answered.");
        }
        changed_.wait_for(lock, Milliseconds(500));
    }
    Reply reply = std::move(*reply_);
    reply_.reset();
    if (reply.hresult.empty()) {
        if (!streamed) sink.Expect(platform::SizeOf(reply.pieces));
        lock.unlock();
        for (; !reply.pieces.empty(); reply.pieces.pop_front()) sink.Take(std::move(reply.pieces.front()));
        return;
    }
    std::uint32_t number = ParseHresult(reply.hresult);
    if (number == 0) number = platform::processor_errors::kCouldNotAccessQuickBooks;
    std::string description = reply.message;
    if (description.empty()) description = std::string(platform::ProcessorErrorText(number));
    if (description.empty()) description = "QuickBooks failed with " + reply.hresult + ".";
    throw quadrel::Error(number, kSource, description);
}

bool Bridge::StreamAnswer(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    if (state_ != State::kConnected || !LiveTicket(ticket) || !in_flight_ || !reading_ || streaming_ || reply_) {
        return false;
    }
    last_call_ = Clock::now();
    streaming_ = true;
    return true;
}

void Bridge::StreamPiece(std::string&& piece) {
    std::unique_lock lock(mutex_);
    while (streaming_ && reading_ && !closed_ && streamed_.size() >= kPiecesAhead) changed_.wait(lock);
    // An exchange that has ended (failed, or its session over) takes no more.
    if (!streaming_ || !reading_) return;
    streamed_.push_back(std::move(piece));
    changed_.notify_all();
}

void Bridge::BreakAnswer(const std::string& why, bool piecesWent) {
    std::lock_guard lock(mutex_);
    if (!streaming_) return;
    streaming_ = false;
    if (piecesWent) {
        in_flight_ = false;
        broken_ = why;
    }
    changed_.notify_all();
}

void Bridge::Finish() {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
    if (library_sessions_ > 0) return;
    const Clock::time_point deadline = Clock::now() + times_.closeWait;
    while (SessionAlive(Clock::now()) && Clock::now() < deadline) changed_.wait_until(lock, deadline);
}

void Bridge::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    finishing_ = true;
    changed_.notify_all();
}

}  // namespace webconnector
