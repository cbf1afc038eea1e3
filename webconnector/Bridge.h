// The bridge between the library's synchronous calls and the Web
// Connector's polls.
//
// The Web Connector (QBWC) calls the service; the service never calls it.
// So the library's BeginSession waits until QBWC has authenticated and
// asked for its first request; ProcessRequest leaves its message set for
// QBWC's next sendRequestXML and waits for the receiveResponseXML that
// brings the answer. Between requests QBWC is kept in its update: a
// sendRequestXML waits a bounded time for a request and then answers ""
// with getLastError "NoOp" (QBWC pauses and asks again); a
// receiveResponseXML waits a bounded time for the library's next move, so
// that the end of the library's work is told to QBWC there (100: done).
//
// One QBWC update at a time, with a ticket of its own; the library's
// sessions (several may share it: a retrieval's new connection, the
// auto-numbering session) join it. The update lasts while the library
// works: while a session waits for it or a message set is under way, and
// for the linger time after the library's last work (a session begun or
// ended, an answer taken), so that a connection made right after joins it;
// then QBWC is told it is done, also when a session stays open (a window
// keeps its connection between retrievals). A session that has work again
// after that waits for QBWC's next update. When the program the update
// lingers for has gone (ProgramGone), nothing lingers: QBWC is told at its
// next call.
//
// Every failure ends the update on both sides. QBWC not calling again
// within the call time (in any phase), a call cut off as its answer
// arrived, a request asked again without its answer: the library's waiting
// request fails, saying what broke, and the ticket ends (its getLastError
// and closeConnection still say why), so that the next authenticate starts
// afresh. The program failing (FailLibrarySession, or its last message set
// failed when its work ends): QBWC's call is answered with a negative
// number and getLastError says what failed. Every call QBWC makes is
// checked against the ticket; a call that is not the update's forwards
// nothing.
//
// The bridge's parts, each of one concern: UpdateLife (the update's phases,
// ticket and call time), AnswerHandOver (a message set and its answer on
// their way), LibraryWork (the library's sessions, waits, exchanges and
// linger), UpdatePercent (what QBWC shows), SignIns (who may sign in, and
// how often).
//
// Threads: QBWC's calls come on the service's threads (one per HTTP
// connection), the library's calls on the program's threads (or on the
// standing service's thread of the program's link). Every part but SignIns
// is guarded by the bridge's one mutex; SignIns has its own, taken after
// it or alone. No call holds the mutex while it calls out (the library's
// sink, a wait's notice) or while a password is checked. Every public call
// takes the mutex itself and is made without it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"
#include "webconnector/AnswerHandOver.h"
#include "webconnector/LibraryWork.h"
#include "webconnector/ServiceClock.h"
#include "webconnector/SignIns.h"
#include "webconnector/ThreadSafety.h"
#include "webconnector/UpdateLife.h"
#include "webconnector/UpdatePercent.h"

namespace webconnector {

// Told, about every quarter second while a wait lasts, the text to show the
// user; answers false to cancel the wait. Called on the thread that waits
// (the bridge's caller's).
using WaitNotice = std::function<bool(const std::string& message)>;

// The service's bounds of time; tests shorten them.
struct BridgeTimes {
    Milliseconds longPoll{20000};      // a sendRequestXML waits this long for a request
    // A receiveResponseXML waits at most this long after the library took
    // its answer for the library's next move; longer than any linger, so
    // that the end of an update is told there (100), and well within the
    // 100 seconds a .NET client waits for an answer.
    Milliseconds hold{65000};
    Milliseconds linger{30000};        // LingerSeconds: an update kept after the library's last work
    Milliseconds call{300000};         // CallSeconds: QBWC's next call awaited this long
    Milliseconds closeWait{10000};     // the end of the service waits this long for QBWC's closeConnection

    bool operator==(const BridgeTimes&) const = default;
};

// The text a session's start shows while it waits for QBWC to call `url`.
std::string WaitMessage(const std::string& url);
// The text it shows once QBWC called `url` with a wrong user name or password.
std::string WrongPasswordMessage(const std::string& url);
// The text a request shows while QuickBooks' answer through `url` is awaited.
std::string AnswerWaitMessage(const std::string& url);
// Why a request the user gave up while QuickBooks answered it failed.
inline constexpr std::string_view kRequestCancelledText =
    "The request was cancelled by the user while QuickBooks answered it.";
// How long a request waits for its answer before it shows that text (and
// lets the user cancel it), and how often it looks again.
inline constexpr Milliseconds kAnswerWaitShown{1000};
inline constexpr Milliseconds kAnswerWaitEvery{250};

// What QBWC's first sendRequestXML tells of QuickBooks.
struct SessionFacts {
    std::string hcpResponse;   // HostQueryRs, CompanyQueryRs, PreferencesQueryRs
    std::string companyFile;   // strCompanyFileName
    std::string country;       // qbXMLCountry
    std::int32_t major = 0;    // qbXMLMajorVers
    std::int32_t minor = 0;    // qbXMLMinorVers
};

// How a session's exchanges meet QBWC's updates: the update the session
// works in (set by its start, and by each rejoin), and how an exchange
// whose update has ended after its work was done waits for QBWC's next
// update: at most `wait` (0: it fails at once), telling `notice`; the next
// update must have `companyFile` open (when not empty). `notice` is also
// told, while the exchange's answer is awaited longer than
// kAnswerWaitShown, AnswerWaitMessage: false cancels the request (it fails
// at once, as the program's failure).
struct Rejoin {
    std::chrono::seconds wait{0};
    WaitNotice notice;
    std::string companyFile;
    std::uint64_t update = 0;
};

// A call QBWC may not make (no ticket, an unknown or ended one): answered
// with a SOAP fault.
class RefusedCall : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How much of a body a call of a ticket may bring (Service.h's limits).
enum class TicketRoom : std::uint8_t {
    kNone,    // not a ticket the service gave: the small limit
    kCall,    // a call of the update, or of the one that failed
    kAnswer,  // a receiveResponseXML whose answer is awaited: a page's worth
};

class Bridge {
public:
    Bridge(Credentials credentials, BridgeTimes times, std::string url, const ServiceClock& clock = SteadyClock());
    // The URL the service answers on, for the waits' messages.
    void SetUrl(std::string url) REQUIRES(!mutex_);

    // --- QBWC's side: the methods of the service ---------------------------
    std::string ServerVersion() const;
    std::string ClientVersion(const std::string& version) const;
    // A wrong user or password: "nvu" (a waiting session is told); no
    // library session waiting, working or lingering: "none"; an update
    // that runs: "busy"; else a new update. `address` is the client's, for
    // the throttle of sign-ins (SignIns.h).
    std::vector<std::string> Authenticate(const std::string& userName, const std::string& password,
                                          const std::string& address = {}) REQUIRES(!mutex_);
    std::string SendRequestXml(const std::string& ticket, std::string hcpResponse, std::string companyFile,
                               std::string country, std::int32_t major, std::int32_t minor) REQUIRES(!mutex_);
    int ReceiveResponseXml(const std::string& ticket, platform::ResponsePieces response, const std::string& hresult,
                           const std::string& message) REQUIRES(!mutex_);
    // A receiveResponseXML whose answer is handed over as it arrives, before
    // the call is whole: StreamAnswer is asked as its text begins, with the
    // ticket its opening names; when it says yes (the ticket is the
    // update's and an answer is awaited), each piece goes to the waiting
    // exchange through StreamPiece, and ReceiveResponseXml brings the rest.
    // A call that turns out unreadable or breaks off after StreamAnswer said
    // yes ends with BreakAnswer: part of the call was sent, so QBWC cannot
    // send it again; the exchange fails with `why` and the update ends.
    bool StreamAnswer(const std::string& ticket) REQUIRES(!mutex_);
    // What a call of `method` naming `ticket` may bring: a receiveResponseXML
    // a page's worth only while its answer is awaited.
    TicketRoom RoomFor(std::string_view method, const std::string& ticket) const REQUIRES(!mutex_);
    // Waits while the library has a few pieces still to read (the body then
    // arrives no faster than the library reads it).
    void StreamPiece(std::string&& piece) REQUIRES(!mutex_);
    void BreakAnswer(const std::string& why) REQUIRES(!mutex_);
    std::string ConnectionError(const std::string& ticket, const std::string& hresult, const std::string& message)
        REQUIRES(!mutex_);
    std::string GetLastError(const std::string& ticket) REQUIRES(!mutex_);
    std::string CloseConnection(const std::string& ticket) REQUIRES(!mutex_);

    // --- the library's side ----------------------------------------------
    // A program connected: a session is about to begin, so an authenticate
    // now starts an update (the linger counts from here). Until the first,
    // authenticate answers "none".
    void NoteConnection() REQUIRES(!mutex_);
    // Waits until a QBWC update can carry a library session (joining one
    // that runs), at most `wait`; `companyPath` (empty: the file open in
    // QuickBooks) is what authenticate tells QBWC to open. `notice` is
    // called about every quarter second with the text to show the user (the
    // wait's, or, once QBWC called with a wrong password, that); false
    // cancels. `session` (when given) is set to how the session's exchanges
    // meet later updates. Raises quadrel::Error.
    SessionFacts BeginLibrarySession(const std::string& companyPath, std::chrono::seconds wait,
                                     const WaitNotice& notice, Rejoin* session = nullptr) REQUIRES(!mutex_);
    // A session ends; `worked`: by the program the update runs for, so the
    // linger counts from it (a program whose turn passed meanwhile does not
    // keep another's update).
    void EndLibrarySession(bool worked = true) REQUIRES(!mutex_);
    // How much of the library's work is done, for the percent QBWC shows.
    void ReportWork(std::uint64_t done, std::uint64_t total) REQUIRES(!mutex_);
    // The program failed while its session ran: QBWC is told so at once (a
    // negative receiveResponseXML, getLastError saying `why`).
    void FailLibrarySession(const std::string& why) REQUIRES(!mutex_);
    // One message set to QuickBooks and its answer, handed to `sink` piece
    // by piece as it arrives. Raises quadrel::Error with QBWC's number and
    // message when QuickBooks could not answer, and with what broke when
    // the update ended first. An update that ended after the session's work
    // was done (or one of another session's) is waited for again as
    // `session` says, which then names the update joined.
    void Exchange(const std::string& request, platform::ResponseSink& sink, Rejoin& session)
        REQUIRES(!mutex_, !exchange_mutex_);
    void Exchange(const std::string& request, platform::ResponseSink& sink) REQUIRES(!mutex_, !exchange_mutex_) {
        Rejoin none;
        Exchange(request, sink, none);
    }
    // Every wait of the library's sessions ends at once, failing (the
    // service stops); QBWC's calls are still answered, so that Finish can
    // tell QBWC.
    void StopLibrary() REQUIRES(!mutex_);
    // The end of the service's use: tells QBWC it is done, or that the
    // program failed (when an update runs), and waits a bounded time for
    // its closeConnection. Says what QBWC was told, for the service's log
    // (empty: no update ran).
    std::string Finish() REQUIRES(!mutex_);
    // Every wait of QBWC's calls ends at once (the service stops).
    void Close() REQUIRES(!mutex_);
    // The program the update lingers for has gone (its process ended): the
    // update does not linger for it, and QBWC is told at its next call that
    // the work is done (or that it failed). Sessions that only stand open
    // keep nothing; one at work keeps the update.
    void ProgramGone() REQUIRES(!mutex_);
    // Whether QBWC called with a wrong user name or password at `since` or
    // later (a wait for the service, of whatever kind, tells it).
    bool RefusedSince(Clock::time_point since) const { return sign_ins_.RefusedSince(since); }
    const ServiceClock& Time() const noexcept { return clock_; }

private:
    using Phase = UpdateLife::Phase;
    // A QBWC call of the update under way, for the call time: QBWC is late
    // only while none is.
    class Call;

    Clock::time_point Now() const { return clock_.Now(); }
    void WaitUntil(Clock::time_point until) REQUIRES(mutex_) { clock_.WaitUntil(changed_, mutex_, until); }
    void MoveTo(Phase next) REQUIRES(mutex_);
    void RequireTicket(const std::string& ticket) REQUIRES(mutex_);
    void ExpireIfLate(Clock::time_point now) REQUIRES(mutex_);  // QBWC did not call within the call time
    bool Working(Clock::time_point now) const REQUIRES(mutex_) { return work_.Working(now); }
    // Until when a call that waits for the library looks again at the latest.
    Clock::time_point LookAgain(Clock::time_point deadline) const REQUIRES(mutex_);
    // The update ends: `why` set, as a failure (the library's waiting
    // exchange fails with `forLibrary`, QBWC's getLastError says `why`).
    void EndUpdate(const std::optional<std::string>& why = std::nullopt, const std::string& forLibrary = {})
        REQUIRES(mutex_);
    // What QBWC is told at the end of the library's work: 100 and done, or
    // the program's failure (-1; the update ended).
    int Conclude() REQUIRES(mutex_);
    // The wait of a session's start or of an exchange's rejoin; returns
    // with a connected update.
    void AwaitUpdate(std::chrono::seconds wait, const WaitNotice& notice) REQUIRES(mutex_);
    void AwaitUpdateCounted(std::chrono::seconds wait, const WaitNotice& notice) REQUIRES(mutex_);
    // One exchange, the mutex held on every way out of it.
    void ExchangeHeld(const std::string& request, platform::ResponseSink& sink, Rejoin& session) REQUIRES(mutex_);
    // `sink` takes `piece` with the mutex let go; a failure of the library
    // to take it is kept for QBWC (when `update` still runs) and raised.
    // The answer's first kAnswerHead bytes are kept in `head`.
    void HandOn(platform::ResponseSink& sink, std::string&& piece, std::uint64_t update, std::string& head)
        REQUIRES(mutex_);
    void NoteReadFailure(std::uint64_t update) REQUIRES(mutex_);

    const BridgeTimes times_;
    const ServiceClock& clock_;
    SignIns sign_ins_;

    // One message set at a time: taken before mutex_.
    Mutex exchange_mutex_;
    // Every member below is guarded by mutex_; `changed_` is told each
    // change a wait may be waiting for.
    mutable Mutex mutex_ ACQUIRED_AFTER(exchange_mutex_);
    std::condition_variable_any changed_;
    std::string url_ GUARDED_BY(mutex_);
    UpdateLife update_ GUARDED_BY(mutex_);
    AnswerHandOver answer_ GUARDED_BY(mutex_);
    LibraryWork work_ GUARDED_BY(mutex_);
    UpdatePercent percent_ GUARDED_BY(mutex_);
    SessionFacts facts_ GUARDED_BY(mutex_);
    std::string company_path_ GUARDED_BY(mutex_);  // for authenticate's answer
    // connectionError's: QuickBooks could not be opened.
    std::string failure_hresult_ GUARDED_BY(mutex_), failure_message_ GUARDED_BY(mutex_);
    bool noop_ GUARDED_BY(mutex_) = false;           // getLastError answers "NoOp"
    std::string last_error_ GUARDED_BY(mutex_);      // what getLastError says otherwise
    // The program's failure: `failed_` told by FailLibrarySession (the
    // update ends at once); `last_failure_` the last exchange's (told at
    // the end of the work, unless an exchange succeeds after it).
    std::optional<std::string> failed_ GUARDED_BY(mutex_);
    std::optional<std::string> last_failure_ GUARDED_BY(mutex_);
};

}  // namespace webconnector
