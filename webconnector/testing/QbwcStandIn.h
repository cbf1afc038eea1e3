// A stand-in for the QuickBooks Web Connector (QBWC) on the QuickBooks
// computer, for tests and benchmarks: it plays QBWC's side of an update
// against the service, over loopback HTTPS (or HTTP), as the protocol
// says: serverVersion, clientVersion, authenticate; opening QuickBooks (a
// sandbox host; connectionError when that fails or a test says so); the
// host, company and preferences answer in the first sendRequestXML; each
// request handed to QuickBooks and its answer (or the HRESULT of its
// failure) brought back with receiveResponseXML; after "" and getLastError
// "NoOp" a pause (shortened for tests) and sendRequestXML again; 0-99 for
// more, 100 for done, a negative number for an error; closeConnection at
// the end. Every call is noted in order, with the largest body and the
// longest call. QuickBooks may be given a pace (time per record), and QBWC
// its limits (the longest call, the largest body), which fail a call over
// them as QBWC's HTTP client does. A test may have it cut an answer off
// half way, stop calling, or run updates one after another as Auto-Run
// does, and hear of each call it made.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"

namespace webconnector::testing {

// QuickBooks failing a request: the HRESULT and message QBWC reports.
struct QuickBooksFailure {
    std::string hresult;
    std::string message;
};

struct StandInOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::string path = "/qbwc";
    bool https = true;
    std::filesystem::path trustedCertificate;  // the service's certificate (self-signed)
    std::string userName;
    std::string password;
    std::string clientVersion = "2.3.0.215";
    std::chrono::milliseconds noOpPause{5000};  // QBWC's pause after "NoOp"
    // The user presses Update Selected once the program listens: until the
    // service answers, at most this long, the update waits to begin.
    std::chrono::milliseconds awaitService{0};
    // QuickBooks: a sandbox host on the company open in it, unless set.
    std::function<std::shared_ptr<platform::RequestProcessor>()> quickBooks;
    // Opening QuickBooks fails with this (connectionError) when set.
    std::optional<QuickBooksFailure> connectionFailure;
    // A request QuickBooks fails instead of answering, when this says so.
    std::function<std::optional<QuickBooksFailure>(const std::string& request)> failRequest;
    // QuickBooks' pace: the time it takes for each record of an answer
    // (none when zero; real QuickBooks takes milliseconds, tests less).
    std::chrono::microseconds pacePerRecord{0};
    // QBWC's limits, none when zero: the longest a call may take and the
    // largest body it posts. A call over one fails as QBWC's HTTP client
    // fails it (a time-out; an answer it cannot send), and the update ends.
    std::chrono::milliseconds longestCall{0};
    std::size_t largestBody = 0;
    // The receiveResponseXML of a request this says yes to is cut off half
    // way: its connection closes after half the body (a network that drops).
    std::function<bool(const std::string& request)> cutAnswer;
    // After a request this says yes to is taken, the stand-in calls no more
    // (a QBWC whose computer went away), the request unanswered.
    std::function<bool(const std::string& request)> vanishAfter;
    // A request this says yes to is not answered: sendRequestXML is called
    // again (its answer lost on the way).
    std::function<bool(const std::string& request)> askAgain;
    // Told the method of each call answered, as the answer comes (on the
    // stand-in's thread): a test waits on it for a call of QBWC's.
    std::function<void(const std::string& method)> answered;
};

struct UpdateLog {
    std::vector<std::string> calls;  // the methods, in order
    std::string ticket;
    std::string authenticateAnswer;  // its second string: "", "nvu", "busy", a path
    std::vector<std::string> requests;  // the qbXML requests QuickBooks was handed
    std::vector<int> results;           // receiveResponseXML's answers
    std::string lastError;              // getLastError's last answer
    std::string connectionErrorAnswer;
    std::string closeAnswer;
    std::string failure;  // a call that was not answered 200 (its status and text)
    std::size_t largestBody = 0;  // the largest SOAP body posted or answered
    std::chrono::milliseconds longestCall{0};  // the longest call, from its start to its answer
    bool vanished = false;  // it stopped calling as vanishAfter said
};

// The envelope QBWC sends for `method` with its parameters, in order.
std::string QbwcEnvelope(const std::string& method, const std::vector<std::pair<std::string, std::string>>& parameters);

class QbwcStandIn {
public:
    explicit QbwcStandIn(StandInOptions options);
    ~QbwcStandIn();

    // One update (the user's "Update Selected"), on this thread.
    UpdateLog RunUpdate();
    // `count` updates one after another, as Auto-Run starts them, the next
    // `every` after the last ended.
    std::vector<UpdateLog> RunUpdates(int count, std::chrono::milliseconds every);
    // The same on a thread of its own; Wait gives its log.
    void Start();
    UpdateLog Wait();
    // Ends a running update at its next call.
    void Stop() { stop_ = true; }

    // One call as the stand-in's HTTP client makes it: the status and body.
    std::pair<int, std::string> Post(const std::string& method, const std::string& body);

private:
    // receiveResponseXML bringing QuickBooks' answer in pieces, let go as
    // they are sent; with `cut`, the connection closes after half the body.
    std::pair<int, std::string> PostAnswer(const std::string& ticket, platform::ResponsePieces pieces, bool cut,
                                           UpdateLog& log);
    // One call timed and measured against QBWC's limits, noted in `log`.
    std::pair<int, std::string> Measured(std::size_t size, const std::function<std::pair<int, std::string>()>& post,
                                         UpdateLog& log);

    struct Client;
    StandInOptions options_;
    std::unique_ptr<Client> client_;
    std::thread thread_;
    UpdateLog log_;
    std::atomic<bool> stop_{false};
};

}  // namespace webconnector::testing
