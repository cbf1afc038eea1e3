// What the Web Connector's tests share: a service of their own on a free
// loopback port over HTTPS with a certificate made for the test, a user
// and password, the service's waits shortened, and the stand-in's options
// to call it with (QuickBooks being the sandbox host on the company open in
// it).
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "webconnector/Password.h"
#include "webconnector/WebConnectorProcessor.h"
#include "webconnector/testing/QbwcStandIn.h"
#include "webconnector/testing/TestCertificate.h"

namespace webconnector::testing {

// Built with ThreadSanitizer: everything runs many times slower, so the
// tests that measure speed or carry a large company do not run there.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

inline constexpr const char* kTestUser = "qbwc-user";
inline constexpr const char* kTestPassword = "Correct horse battery staple";

// The stored hash of kTestPassword, made once per test program (a slow hash).
inline const std::string& TestPasswordHash() {
    static const std::string hash = HashPassword(kTestPassword);
    return hash;
}

// Waits short enough for tests: no test waits seconds on a quiet service.
inline BridgeTimes ShortTimes() {
    BridgeTimes times;
    times.longPoll = Milliseconds(150);
    times.hold = Milliseconds(1000);
    // Long enough that QBWC's first call, after the slow password check,
    // still finds the program's connection at work on a loaded machine.
    times.linger = Milliseconds(1000);
    times.call = Milliseconds(60000);
    times.closeWait = Milliseconds(5000);
    return times;
}

// A loopback port free at the moment, for a service that must be called
// before it listens.
inline std::uint16_t FreeLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    std::uint16_t port = 0;
    if (socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    if (socket >= 0) ::close(socket);
    return port;
}

class TestService {
public:
    // `folder` holds the certificate and the .qwc file.
    explicit TestService(const std::filesystem::path& folder, bool https = true) {
        if (https) {
            certificate = MakeTestCertificate(folder);
            settings.certificate = certificate.certificate;
            settings.privateKey = certificate.privateKey;
        }
        settings.port = 0;
        settings.userName = kTestUser;
        settings.passwordHash = TestPasswordHash();
        settings.wait = std::chrono::seconds(60);
        settings.ownerId = "{8A2B6C10-4D7E-4F21-9B3A-5C6D7E8F9012}";
        settings.fileId = "{1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F9}";
        options.times = ShortTimes();
        options.qwcFile = folder / "webconnector.qwc";
    }

    std::shared_ptr<WebConnectorProcessor> NewProcessor() const {
        return std::make_shared<WebConnectorProcessor>(settings, options);
    }

    // The stand-in's options for the service on `port`.
    StandInOptions StandIn(std::uint16_t port) const {
        StandInOptions standIn;
        standIn.port = port;
        standIn.path = settings.path;
        standIn.https = settings.UsesTls();
        standIn.trustedCertificate = certificate.certificate;
        standIn.userName = kTestUser;
        standIn.password = kTestPassword;
        standIn.noOpPause = Milliseconds(20);
        return standIn;
    }

    Settings settings;
    ServiceOptions options;
    TestCertificate certificate;
};

}  // namespace webconnector::testing
