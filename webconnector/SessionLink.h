// What a Web Connector processor needs of QBWC's update: the library's side
// of the bridge, reached either in this process (the service this process
// runs itself) or through the standing service's local socket
// (StandingLink.h).
//
// A link carries one library session at a time: Begin waits for QBWC (or
// joins its update), Exchange sends one message set and hands its answer on
// as it arrives, ReportWork tells how far the work is (the percent QBWC
// shows), Fail tells QBWC the program failed, End lets the update go on to
// its linger and its end. Every call raises quadrel::Error on failure.
//
// Threads: a link's calls may come from any of the program's threads, one
// call at a time or at once (a query in pages exchanges its next page on a
// thread of its own while the caller's thread reports the records received);
// the link keeps them apart. A call's `notice` is called only on the thread
// that made the call, about every quarter second while the call waits (for
// QBWC, for its turn, for QuickBooks' answer), with the text to show the
// user; answering false cancels the call. A call whose thread must not show
// anything (a page fetched ahead) passes a notice that hands the text over
// to the thread that shows it (QueryPages.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/requestprocessor/RequestProcessor.h"
#include "webconnector/Bridge.h"

namespace webconnector {

class SessionLink {
public:
    virtual ~SessionLink() = default;

    // Waits at most `wait` for QBWC's update to carry the session.
    virtual SessionFacts Begin(const std::string& companyPath, std::chrono::seconds wait,
                               const WaitNotice& notice) = 0;
    virtual void Exchange(const std::string& request, platform::ResponseSink& sink, const WaitNotice& notice) = 0;
    virtual void ReportWork(std::uint64_t done, std::uint64_t total) = 0;
    virtual void Fail(const std::string& why) = 0;
    virtual void End() = 0;
};

}  // namespace webconnector
