// The Web Connector's SOAP service: an HTTP/1.1 listener (HTTPS with a
// certificate and key) that takes QBWC's calls at the settings' path and
// answers them through the bridge.
//
// A call larger than the body limit is answered 413; a call that is not a
// SOAP envelope of the service's namespace, not UTF-8, an unknown method
// or a call the session does not know is answered with a SOAP fault (HTTP
// 500); either way the service goes on. The service holds a network's
// clients: each connection is served on a thread of its own, so that no
// client waits for another; an address gets at most so many connections
// and all together so many more (those past the bound are closed at once);
// a request's headers, its body and the whole call each have a deadline,
// and a client that sends nothing for the read timeout is cut. Without a
// certificate and key the service listens on a loopback address only; over
// TLS it speaks 1.3, and 1.2 with forward-secret AEAD suites only, and only
// with files CheckTlsFiles takes (TlsFiles.h). A port
// another program listens on is refused, never shared. Of the calls only
// a refused authenticate is logged: one line with the client's address and
// the user name it gave, never the password. Stopping lets the answers of the calls under way go out (two
// seconds at most, the bridge's waits having been ended first), then ends
// every connection at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "webconnector/Bridge.h"
#include "webconnector/Settings.h"

namespace webconnector {

// The service's bounds; tests shorten them. Times of connections count in
// whole seconds (at least one) for the read timeout.
//
// A call's body is held to the least of three limits until its opening
// names a ticket the service gave (one of the update under way, or of the
// one that failed and is not closed yet): so a client that has not signed
// in makes the service hold a few kilobytes at most, however large the
// body it sends. A call of such a ticket may bring QuickBooks' first
// answers (sendRequestXML's strHCPResponse, some kilobytes); its
// receiveResponseXML an answer of a page of records (AnswerLimit).
struct ServiceLimits {
    std::size_t ticketlessBody = std::size_t{8} << 10;  // bytes of a call of no ticket the service gave
    std::size_t ticketBody = std::size_t{1} << 20;      // of another call of such a ticket
    std::size_t answerBody = std::size_t{2} << 30;      // of a receiveResponseXML of such a ticket
    Milliseconds readTimeout{30000};               // a client that sends or reads nothing this long
    // A request's headers, from the connection's start or the answer
    // before on the same connection (longer than QBWC's pause after "NoOp").
    Milliseconds headerTimeout{15000};
    Milliseconds bodyTimeout{240000};              // a request's body, from its headers
    Milliseconds callLimit{300000};                // one call, from its headers to its answer's end
    // The pieces a receiveResponseXML's answer is unescaped into, each
    // handed to the library as it is made (tests make them small).
    std::size_t answerPiece = std::size_t{32} << 20;
    unsigned connectionsPerAddress = 16;
    unsigned connections = 1000;                   // in all

    bool operator==(const ServiceLimits&) const = default;
};

// The bytes a receiveResponseXML may bring when queries go in pages of
// `pageSize` records (0: whole): a megabyte of escaped qbXML a record (a
// transaction of a thousand lines), at least 64 MB (an answer sent whole:
// a report, a query the caller limits itself), at most 2 GB.
std::size_t AnswerLimit(std::uint32_t pageSize);

// Told the service's lines of log, one at a time, from any thread.
using ServiceLog = std::function<void(const std::string& line)>;

class Service {
public:
    // Listens at once; settings.port 0 takes any free port. Raises
    // quadrel::Error when the service cannot listen as set. `log` (may be
    // empty) is told each refused authenticate.
    Service(const Settings& settings, Bridge& bridge, ServiceLimits limits = {}, ServiceLog log = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    std::uint16_t Port() const noexcept { return port_; }
    void Stop();

private:
    class Listener;
    std::unique_ptr<Listener> listener_;
    std::uint16_t port_ = 0;
};

}  // namespace webconnector
