// The bridge between the library's synchronous calls and the Web
// Connector's polls.
//
// The Web Connector (QBWC) calls the service; the service never calls it.
// So the library's BeginSession waits until QBWC has authenticated and
// asked for its first request; ProcessRequest leaves its message set for
// QBWC's next sendRequestXML and waits for the receiveResponseXML that
// brings the answer. Between requests QBWC is kept in its session: a
// sendRequestXML waits a bounded time for a request and then answers ""
// with getLastError "NoOp" (QBWC pauses and asks again); a
// receiveResponseXML waits a bounded time for the library's next move, so
// that the end of the library's work is told to QBWC there (100: done).
//
// One QBWC session at a time, with a ticket of its own; the library's
// sessions (several may share it: a retrieval's new connection, the
// auto-numbering session) are counted. When the last one ends the QBWC
// session lingers for a while, so that a connection made right after
// joins it, then QBWC is told it is done. Every call QBWC makes is checked
// against the ticket; a call that is not the session's forwards nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"

namespace webconnector {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// Told, about every quarter second while a session's start waits for QBWC,
// the text to show the user; answers false to cancel the wait.
using WaitNotice = std::function<bool(const std::string& message)>;

// The service's bounds of time; tests shorten them.
struct BridgeTimes {
    Milliseconds longPoll{20000};      // a sendRequestXML waits this long for a request
    Milliseconds hold{20000};          // a receiveResponseXML waits this long for the next move
    Milliseconds linger{30000};        // a session kept after the library's last one ended
    Milliseconds idle{1800000};        // a ticket without calls this long has ended
    Milliseconds closeWait{10000};     // the end of the service waits this long for QBWC's closeConnection

    bool operator==(const BridgeTimes&) const = default;
};

// The text a session's start shows while it waits for QBWC to call `url`.
std::string WaitMessage(const std::string& url);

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
    std::vector<std::string> Authenticate(const std::string& userName, const std::string& password);
    std::string SendRequestXml(const std::string& ticket, std::string hcpResponse, std::string companyFile,
                               std::string country, std::int32_t major, std::int32_t minor);
    int ReceiveResponseXml(const std::string& ticket, platform::ResponsePieces response, const std::string& hresult,
                           const std::string& message);
    // A receiveResponseXML whose answer is handed over as it arrives, before
    // the call is whole: StreamAnswer is asked as its text begins, with the
    // ticket its opening names; when it says yes (the ticket is the
    // session's and an answer is awaited), each piece goes to the waiting
    // exchange through StreamPiece, and ReceiveResponseXml brings the rest.
    // A call that turns out unreadable ends its streaming with BreakAnswer:
    // when pieces went, the exchange fails with `why`, since what was read
    // cannot be taken back; else the answer is still awaited.
    bool StreamAnswer(const std::string& ticket);
    // Waits while the library has a few pieces still to read (the body then
    // arrives no faster than the library reads it).
    void StreamPiece(std::string&& piece);
    void BreakAnswer(const std::string& why, bool piecesWent);
    std::string ConnectionError(const std::string& ticket, const std::string& hresult, const std::string& message);
    std::string GetLastError(const std::string& ticket);
    std::string CloseConnection(const std::string& ticket);

    // --- the library's side ----------------------------------------------
    // Waits until a QBWC session can carry a library session (joining one
    // that runs), at most `wait`; `companyPath` (empty: the file open in
    // QuickBooks) is what authenticate tells QBWC to open. `notice` is
    // called about every quarter second with the text to show the user (the
    // wait's, or what went wrong meanwhile, e.g. a wrong password); false
    // cancels. Raises quadrel::Error.
    SessionFacts BeginLibrarySession(const std::string& companyPath, std::chrono::seconds wait,
                                     const WaitNotice& notice);
    void EndLibrarySession();
    // How much of the library's work is done, for the percent QBWC shows.
    void ReportWork(std::uint64_t done, std::uint64_t total);
    // The program failed while its session ran: QBWC is told so (a negative
    // receiveResponseXML, getLastError saying `why`).
    void FailLibrarySession(const std::string& why);
    // One message set to QuickBooks and its answer, handed to `sink` piece
    // by piece as it arrives. Raises quadrel::Error with QBWC's number and
    // message when QuickBooks could not answer.
    void Exchange(const std::string& request, platform::ResponseSink& sink);
    // The end of the service's use: tells QBWC it is done (when a session
    // runs and no library session is left) and waits a bounded time for its
    // closeConnection.
    void Finish();
    // Every wait of QBWC's calls ends at once (the service stops).
    void Close();

private:
    enum class State { kNone, kAuthenticated, kConnected, kFailed, kDone };
    struct Reply {
        platform::ResponsePieces pieces;
        std::string hresult, message;
    };

    bool SessionAlive(Clock::time_point now) const;  // with the mutex held
    bool LiveTicket(const std::string& ticket) const;  // the session's, not idle; with the mutex held
    void RequireTicket(const std::string& ticket);   // with the mutex held
    bool LibraryGone(Clock::time_point now) const;   // no library session, the linger over
    void EndQbwcSession();                           // with the mutex held
    int Percent() const;

    const Credentials credentials_;
    const BridgeTimes times_;
    std::string url_;  // guarded by mutex_

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::kNone;
    std::string ticket_;
    Clock::time_point last_call_{};
    SessionFacts facts_;
    std::string company_path_;  // for authenticate's answer
    std::string failure_hresult_, failure_message_;  // connectionError's
    int library_sessions_ = 0;
    int waiters_ = 0;                        // BeginLibrarySession calls waiting
    std::mutex exchange_mutex_;              // one message set at a time
    bool closed_ = false;                    // the service stops
    bool none_when_idle_ = false;            // AnswerNoneWhenIdle
    bool finishing_ = false;                 // the service is closing: no linger
    Clock::time_point library_left_{};       // when the last library session ended
    std::optional<std::string> request_;     // for the next sendRequestXML
    bool in_flight_ = false;                 // sent, its answer awaited
    std::optional<Reply> reply_;             // for the waiting Exchange
    // The pieces of the answer handed over as it arrives, for the waiting
    // Exchange; `streaming_` while a call hands them, `broken_` when that
    // call could not be read, `reading_` while an Exchange takes them.
    std::deque<std::string> streamed_;
    bool streaming_ = false;
    bool reading_ = false;
    std::optional<std::string> broken_;
    bool told_done_ = false;                 // QBWC was told the work is done
    bool noop_ = false;                      // getLastError answers "NoOp"
    std::string last_error_;                 // what getLastError says otherwise
    int answered_ = 0;
};

}  // namespace webconnector
