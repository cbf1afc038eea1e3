// What a Web Connector processor needs of QBWC's update: the library's side
// of the bridge, reached either in this process (the service this process
// runs itself) or through the standing service's local socket.
//
// A link carries one library session at a time: Begin waits for QBWC (or
// joins its update), Exchange sends one message set and hands its answer on
// as it arrives, ReportWork tells how far the work is (the percent QBWC
// shows), Fail tells QBWC the program failed, End lets the update go on to
// its linger and its end. Every call raises quadrel::Error on failure.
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

    // Waits at most `wait` for QBWC's update to carry the session; `notice`
    // is told the text to show meanwhile and cancels by answering false.
    virtual SessionFacts Begin(const std::string& companyPath, std::chrono::seconds wait,
                               const WaitNotice& notice) = 0;
    virtual void Exchange(const std::string& request, platform::ResponseSink& sink) = 0;
    virtual void ReportWork(std::uint64_t done, std::uint64_t total) = 0;
    virtual void Fail(const std::string& why) = 0;
    virtual void End() = 0;
};

}  // namespace webconnector
