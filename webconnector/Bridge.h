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
// after that waits for QBWC's next update.
//
// Every failure ends the update on both sides. QBWC not calling again
// within the call time, a call cut off as its answer arrived, a request
// asked again without its answer: the library's waiting request fails,
// saying what broke, and the ticket ends (its getLastError and
// closeConnection still say why), so that the next authenticate starts
// afresh. The program failing (FailLibrarySession, or its last message set
// failed when its work ends): QBWC's call is answered with a negative
// number and getLastError says what failed. Every call QBWC makes is
// checked against the ticket; a call that is not the update's forwards
// nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"
#include "webconnector/ThreadSafety.h"

namespace webconnector {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// Told, about every quarter second while a session's start waits for QBWC,
// the text to show the user; answers false to cancel the wait.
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
// How long a request waits for its answer before it shows that text (and
// lets the user cancel it), and how often it looks again.
inline constexpr Milliseconds kAnswerWaitShown{1000};
inline constexpr Milliseconds kAnswerWaitEvery{250};

// Who may authenticate.
struct Credentials {
    std::string userName;
    std::string passwordHash;  // Password.h's stored form
};

// What QBWC's first sendRequestXML tells of QuickBooks.
struct SessionFacts {
    std::string hcpResponse;   // HostQueryRs, CompanyQueryRs, PreferencesQueryRs
    std::string companyFile;   // strCompanyFileName
    std::string country;       // qbXMLCountry
    std::int32_t major = 0;    // qbXMLMajorVers
    std::int32_t minor = 0;    // qbXMLMinorVers
};

// How an exchange whose update has ended after its work was done waits for
// QBWC's next update: at most `wait` (0: it fails at once), telling
// `notice`; the next update must have `companyFile` open (when not empty).
// `notice` is also told, while the exchange's answer is awaited longer
// than kAnswerWaitShown, AnswerWaitMessage: false cancels the request (it
// fails at once, as the program's failure).
struct Rejoin {
    std::chrono::seconds wait{0};
    WaitNotice notice;
    std::string companyFile;
};

// A call QBWC may not make (no ticket, an unknown or ended one): answered
// with a SOAP fault.
class RefusedCall : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Bridge {
public:
    Bridge(Credentials credentials, BridgeTimes times, std::string url);
    // The URL the service answers on, for the waits' messages.
    void SetUrl(std::string url);
    // For the standing service: authenticate answers "none" (nothing to do)
    // while no library session waits, runs or lingers.
    void AnswerNoneWhenIdle();

    // --- QBWC's side: the methods of the service ---------------------------
    std::string ServerVersion() const;
    std::string ClientVersion(const std::string& version) const;
    // A wrong user or password: "nvu" (a waiting session is told); no
    // library session waiting, working or lingering: "none"; an update
    // that runs: "busy"; else a new update.
    std::vector<std::string> Authenticate(const std::string& userName, const std::string& password);
    std::string SendRequestXml(const std::string& ticket, std::string hcpResponse, std::string companyFile,
                               std::string country, std::int32_t major, std::int32_t minor);
    int ReceiveResponseXml(const std::string& ticket, platform::ResponsePieces response, const std::string& hresult,
                           const std::string& message);
    // A receiveResponseXML whose answer is handed over as it arrives, before
    // the call is whole: StreamAnswer is asked as its text begins, with the
    // ticket its opening names; when it says yes (the ticket is the
    // update's and an answer is awaited), each piece goes to the waiting
    // exchange through StreamPiece, and ReceiveResponseXml brings the rest.
    // A call that turns out unreadable or breaks off after StreamAnswer said
    // yes ends with BreakAnswer: part of the call was sent, so QBWC cannot
    // send it again; the exchange fails with `why` and the update ends.
    bool StreamAnswer(const std::string& ticket);
    // Whether `ticket` is one QBWC may still call with: the update's, or
    // that of the update that failed, until QBWC closes it.
    bool KnowsTicket(const std::string& ticket) const EXCLUDES(mutex_);
    // Waits while the library has a few pieces still to read (the body then
    // arrives no faster than the library reads it).
    void StreamPiece(std::string&& piece);
    void BreakAnswer(const std::string& why, bool piecesWent);
    std::string ConnectionError(const std::string& ticket, const std::string& hresult, const std::string& message);
    std::string GetLastError(const std::string& ticket);
    std::string CloseConnection(const std::string& ticket);

    // --- the library's side ----------------------------------------------
    // A program connected: a session is about to begin, so an authenticate
    // now starts an update (the linger counts from here). Until the first,
    // authenticate answers "none".
    void NoteConnection();
    // Waits until a QBWC update can carry a library session (joining one
    // that runs), at most `wait`; `companyPath` (empty: the file open in
    // QuickBooks) is what authenticate tells QBWC to open. `notice` is
    // called about every quarter second with the text to show the user (the
    // wait's, or, once QBWC called with a wrong password, that); false
    // cancels. Raises quadrel::Error.
    SessionFacts BeginLibrarySession(const std::string& companyPath, std::chrono::seconds wait,
                                     const WaitNotice& notice);
    void EndLibrarySession();
    // How much of the library's work is done, for the percent QBWC shows.
    void ReportWork(std::uint64_t done, std::uint64_t total);
    // The program failed while its session ran: QBWC is told so at once (a
    // negative receiveResponseXML, getLastError saying `why`).
    void FailLibrarySession(const std::string& why);
    // One message set to QuickBooks and its answer, handed to `sink` piece
    // by piece as it arrives. Raises quadrel::Error with QBWC's number and
    // message when QuickBooks could not answer, and with what broke when
    // the update ended first. An update that ended after the library's work
    // was done is waited for again as `rejoin` says.
    void Exchange(const std::string& request, platform::ResponseSink& sink, const Rejoin& rejoin = {});
    // The end of the service's use: tells QBWC it is done, or that the
    // program failed (when an update runs), and waits a bounded time for
    // its closeConnection.
    void Finish();
    // Every wait of QBWC's calls ends at once (the service stops).
    void Close();
    // The program whose sessions failed has gone: the update does not
    // linger for it (authenticate answers "none" again until a program has
    // work).
    void ProgramGone();
    // Whether QBWC called with a wrong user name or password at `since` or
    // later (a wait for the service, of whatever kind, tells it).
    bool RefusedSince(Clock::time_point since) const;

private:
    // The update's life. Every change goes through MoveTo, which holds it
    // to the table of transitions (kTransitions in Bridge.cpp) and stops
    // the program on any other: a change the table does not list is a
    // fault of this code.
    enum class Phase : std::uint8_t {
        kIdle,           // no update: authenticate starts one when the library has work
        kAuthenticated,  // QBWC has the update's ticket; its first sendRequestXML has not come
        kConnected,      // QuickBooks is open and its facts known: the library's sessions run on it
        kDone,           // QBWC was told the work is done; its closeConnection is awaited
        kUnopened,       // QBWC's connectionError: QuickBooks could not be opened
    };
    struct Reply {
        platform::ResponsePieces pieces;
        std::string hresult, message;
    };
    // A QBWC call of the update under way, for the call time: QBWC is late
    // only while none is.
    class Call;

    void MoveTo(Phase next) REQUIRES(mutex_);
    bool Running() const REQUIRES(mutex_);                               // authenticated or connected
    bool LiveTicket(const std::string& ticket) const REQUIRES(mutex_);   // the update's
    bool EndedTicket(const std::string& ticket) const REQUIRES(mutex_);  // the update's that failed, its end not yet closed
    void RequireTicket(const std::string& ticket) REQUIRES(mutex_);
    void ExpireIfLate(Clock::time_point now) REQUIRES(mutex_);           // QBWC did not call within the call time
    bool Working(Clock::time_point now) const REQUIRES(mutex_);          // a session waits or works, or the linger runs
    Clock::time_point LingerEnd() const REQUIRES(mutex_);
    // The update ends: `why` set, as a failure (the library's waiting
    // exchange fails with `forLibrary`, QBWC's getLastError says `why`).
    void EndUpdate(const std::optional<std::string>& why = std::nullopt, const std::string& forLibrary = {})
        REQUIRES(mutex_);
    // What QBWC is told at the end of the library's work: 100 and done, or
    // the program's failure (-1; the update ended).
    int Conclude() REQUIRES(mutex_);
    int Percent() REQUIRES(mutex_);
    // The wait of a session's start or of an exchange's rejoin; returns
    // with a connected update.
    void AwaitUpdate(std::chrono::seconds wait, const WaitNotice& notice) REQUIRES(mutex_);
    void AwaitUpdateCounted(std::chrono::seconds wait, const WaitNotice& notice) REQUIRES(mutex_);
    // One exchange, the mutex held on every way out of it.
    void ExchangeHeld(const std::string& request, platform::ResponseSink& sink, const Rejoin& rejoin)
        REQUIRES(mutex_);
    // `sink` takes `piece` with the mutex let go; a failure of the library
    // to take it is kept for QBWC (when `update` still runs) and raised.
    void HandOn(platform::ResponseSink& sink, std::string&& piece, std::uint64_t update) REQUIRES(mutex_);
    void NoteReadFailure(std::uint64_t update) REQUIRES(mutex_);

    const Credentials credentials_;
    const BridgeTimes times_;

    // Every member below is guarded by mutex_; `changed_` is told each
    // change a wait may be waiting for. Each QBWC call runs on the
    // service's thread of its connection, each library call on the
    // program's thread (or the standing service's thread of the program's
    // link); none of them holds the mutex while it calls out (the library's
    // sink, a wait's notice).
    mutable Mutex mutex_;
    std::condition_variable_any changed_;
    std::string url_ GUARDED_BY(mutex_);
    Phase phase_ GUARDED_BY(mutex_) = Phase::kIdle;
    std::string ticket_ GUARDED_BY(mutex_);
    std::uint64_t update_ GUARDED_BY(mutex_) = 0;          // counts the updates begun
    int calls_ GUARDED_BY(mutex_) = 0;                      // QBWC's calls of the update under way
    Clock::time_point last_call_ GUARDED_BY(mutex_){};      // when QBWC's last call of the update began or ended
    std::string last_method_ GUARDED_BY(mutex_);            // that call's method
    SessionFacts facts_ GUARDED_BY(mutex_);
    std::string company_path_ GUARDED_BY(mutex_);           // for authenticate's answer
    std::string failure_hresult_ GUARDED_BY(mutex_), failure_message_ GUARDED_BY(mutex_);  // connectionError's
    Clock::time_point rejected_ GUARDED_BY(mutex_){};       // QBWC's last authenticate with wrong credentials
    bool ever_rejected_ GUARDED_BY(mutex_) = false;
    int library_sessions_ GUARDED_BY(mutex_) = 0;
    int waiters_ GUARDED_BY(mutex_) = 0;                    // BeginLibrarySession calls and rejoins waiting
    int exchanges_ GUARDED_BY(mutex_) = 0;                  // Exchange calls under way
    Mutex exchange_mutex_;                                  // one message set at a time (taken before mutex_)
    bool closed_ GUARDED_BY(mutex_) = false;                // the service stops
    bool none_when_idle_ GUARDED_BY(mutex_) = false;        // AnswerNoneWhenIdle
    bool finishing_ GUARDED_BY(mutex_) = false;             // the service is closing: no linger
    // The library's last work (a program connected, a session begun or
    // ended, an answer taken); none before the first connection, and none
    // after an update that failed with no session left to linger for.
    Clock::time_point last_work_ GUARDED_BY(mutex_) = Clock::time_point::min();
    std::optional<std::string> request_ GUARDED_BY(mutex_);  // for the next sendRequestXML
    bool in_flight_ GUARDED_BY(mutex_) = false;             // sent, its answer awaited
    std::optional<Reply> reply_ GUARDED_BY(mutex_);         // for the waiting Exchange
    // The pieces of the answer handed over as it arrives, for the waiting
    // Exchange; `streaming_` while a call hands them, `reading_` while an
    // Exchange takes them.
    std::deque<std::string> streamed_ GUARDED_BY(mutex_);
    bool streaming_ GUARDED_BY(mutex_) = false;
    bool reading_ GUARDED_BY(mutex_) = false;
    bool noop_ GUARDED_BY(mutex_) = false;                  // getLastError answers "NoOp"
    std::string last_error_ GUARDED_BY(mutex_);             // what getLastError says otherwise
    // The program's failure: `failed_` told by FailLibrarySession (the
    // update ends at once); `last_failure_` the last exchange's (told at
    // the end of the work, unless an exchange succeeds after it).
    std::optional<std::string> failed_ GUARDED_BY(mutex_);
    std::optional<std::string> last_failure_ GUARDED_BY(mutex_);
    // The update that ended by a failure: its ticket and getLastError's
    // text, until QBWC closes it; the library's error for it.
    std::string ended_ticket_ GUARDED_BY(mutex_);
    std::string ended_why_ GUARDED_BY(mutex_);
    std::uint64_t ended_update_ GUARDED_BY(mutex_) = 0;
    std::string ended_for_library_ GUARDED_BY(mutex_);
    bool last_ended_done_ GUARDED_BY(mutex_) = false;       // the last update ended after the library's work was done
    bool last_ended_failed_ GUARDED_BY(mutex_) = false;     // the last update ended by a failure
    // The percent QBWC was shown, the answers of the update and the work
    // the library reported: `work_base_` is the percent shown when the
    // report of the work under way began, which its share fills up to 99.
    int shown_percent_ GUARDED_BY(mutex_) = 0;
    int answered_ GUARDED_BY(mutex_) = 0;
    std::uint64_t work_done_ GUARDED_BY(mutex_) = 0, work_total_ GUARDED_BY(mutex_) = 0;
    int work_base_ GUARDED_BY(mutex_) = 0;
};

}  // namespace webconnector
