// The Web Connector's SOAP service: an HTTP/1.1 listener (HTTPS with a
// certificate and key) that takes QBWC's calls at the settings' path and
// answers them through the bridge.
//
// A call larger than the body limit is answered 413; a call that is not a
// SOAP envelope of the service's namespace, an unknown method or a call the
// session does not know is answered with a SOAP fault (HTTP 500); either
// way the service goes on. A client that stops sending is cut after the
// read timeout. Without a certificate and key the service listens on a
// loopback address only. Nothing of a call is logged. Stopping waits for
// the calls under way and for connections QBWC keeps open (at most the
// keep-alive time, a few seconds longer than QBWC's pause after "NoOp").
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "webconnector/Bridge.h"
#include "webconnector/Settings.h"

namespace webconnector {

struct ServiceLimits {
    std::size_t bodyLimit = std::size_t{2} << 30;   // bytes of one call
    Milliseconds readTimeout{30000};               // a client that stops sending

    bool operator==(const ServiceLimits&) const = default;
};

class Service {
public:
    // Listens at once; settings.port 0 takes any free port. Raises
    // quadrel::Error when the service cannot listen as set.
    Service(const Settings& settings, Bridge& bridge, ServiceLimits limits = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    std::uint16_t Port() const noexcept { return port_; }
    void Stop();

private:
    struct Listener;
    std::unique_ptr<Listener> listener_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

}  // namespace webconnector
