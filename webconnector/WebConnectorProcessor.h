// The request processor that reaches a real QuickBooks through the
// QuickBooks Web Connector (QBWC) on the QuickBooks computer.
//
// OpenConnection starts the SOAP service of the settings (Settings.h) or
// joins the one this process runs already; BeginSession waits, at most
// the settings' WaitSeconds, for QBWC to authenticate and ask for its first
// request (telling the program through platform::NotifySessionWait), and
// takes the company file, the country and the versions from what QBWC
// brings. ProcessRequest hands its message set to QBWC and returns
// QuickBooks' answer. The processor reaches QBWC's update through a
// SessionLink made at OpenConnection (SessionLink.h).
//
// QBWC's update lasts as long as the program works, not as long as its
// connection is open: the program connects afresh for each step (its
// start-up, then each retrieval), and a window keeps its last connection
// open between retrievals. So the update lingers for the linger time
// (LingerSeconds) after the program's last work (a connection opened, a
// session begun or ended, an answer taken), and a connection that begins a
// session within it joins the same update; one user's "Update Selected"
// carries the whole run. When the linger ends, the service tells QBWC it
// is done on QBWC's pending call (100) and QBWC closes; a later request on
// a session still open waits, as BeginSession does, for QBWC's next
// update. A request that failed, followed by the end of the session
// (EndSession, CloseConnection, the processor let go) without another that
// succeeded, is the program's failure: QBWC is told at once (a negative
// receiveResponseXML, getLastError saying what failed). When the process
// ends with an update lingering, QBWC is told at once and its
// closeConnection awaited a bounded time (closeWait).
//
// Threads: a processor is the program's on one thread (the one that opens
// its connection and calls it: its state is marked with a sequence check);
// a query in pages fetches its pages ahead on a thread of its own, which
// reaches only the link. The waits' notices (platform::NotifySessionWait)
// come on the calling thread only.
//
// The .qwc file: BeginSession writes the .qwc text for the authorisation
// preferences set before it (QwcText) to the options' qwcFile, when that
// is set and the text differs from the file's; the processor the program
// registers uses webconnector.qwc beside the settings file. QBWC reads a
// .qwc only when the user adds it, so a changed file must be added again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"
#include "webconnector/Bridge.h"
#include "webconnector/Service.h"
#include "webconnector/SessionLink.h"
#include "webconnector/Settings.h"
#include "webconnector/ThreadSafety.h"

namespace webconnector {

struct ServiceOptions {
    BridgeTimes times;
    ServiceLimits limits;
    std::filesystem::path qwcFile;  // where BeginSession writes the .qwc; empty: nowhere
    // The time the service this process runs goes by (tests set theirs);
    // the service holds it as long as it runs, which may be past the
    // processor (while its update lingers). The steady clock is the
    // process's own, held by none.
    std::shared_ptr<const ServiceClock> clock{std::shared_ptr<void>(), &SteadyClock()};
};

// The text BeginSession shows while it waits.
std::string WaitMessage(const Settings& settings);

// The service's times as the settings set them (LingerSeconds,
// CallSeconds), the others their defaults.
BridgeTimes SettingsTimes(const Settings& settings);
// The service's bounds as the settings set them: one call's time is
// CallSeconds, never shorter than a receiveResponseXML the bridge holds
// for the library's next move; the others their defaults.
ServiceLimits SettingsLimits(const Settings& settings);

class ServiceHost;

class WebConnectorProcessor : public platform::RequestProcessor {
public:
    // The user's settings (read at OpenConnection) and the service's defaults.
    WebConnectorProcessor();
    WebConnectorProcessor(Settings settings, ServiceOptions options);
    ~WebConnectorProcessor() override;

    using platform::RequestProcessor::OpenConnection;
    void OpenConnection(const std::string& appId, const std::string& appName) override;
    void OpenConnection2(const std::string& appId, const std::string& appName, std::int32_t connectionType) override;
    std::string BeginSession(const std::string& path, std::int32_t openMode) override;
    void EndSession(const std::string& ticket) override;
    void CloseConnection() override;
    std::string GetCurrentCompanyFileName(const std::string& ticket) override;
    std::vector<std::string> QBXMLVersionsForSession(const std::string& ticket) override;
    std::string ProcessRequest(const std::string& ticket, const std::string& request) override;
    platform::ResponsePieces ProcessRequestInPieces(const std::string& ticket, const std::string& request) override;
    // The answer handed over as it arrives from QBWC.
    void ProcessRequestInto(const std::string& ticket, const std::string& request,
                            platform::ResponseSink& sink) override;
    std::string ProcessSubscription(const std::string& request) override;
    std::int16_t MajorVersion() override;
    std::int16_t MinorVersion() override;
    platform::AuthPreferences& AuthPreferences() override { return preferences_; }

    // The port the service listens on (the settings' unless they ask for any).
    std::uint16_t Port() const;

private:
    const SessionFacts& SessionOf(const std::string& ticket) const REQUIRES(sequence_);
    void Release();

    SequenceChecker sequence_;
    std::optional<Settings> settings_ GUARDED_BY(sequence_);
    ServiceOptions options_ GUARDED_BY(sequence_);
    bool timesFromSettings_ = false;  // the settings' LingerSeconds and CallSeconds, read at OpenConnection
    std::shared_ptr<ServiceHost> host_ GUARDED_BY(sequence_);
    // The library's side of QBWC's update (hosted or standing): set and let
    // go on the processor's thread, used by a page fetched ahead meanwhile.
    std::unique_ptr<SessionLink> link_;
    std::map<std::string, SessionFacts> sessions_ GUARDED_BY(sequence_);  // by the library's ticket
    std::optional<std::string> failure_ GUARDED_BY(sequence_);  // the last request's failure, none after one succeeded
    std::optional<SessionFacts> last_ GUARDED_BY(sequence_);
    platform::AuthPreferences preferences_;
};

}  // namespace webconnector
