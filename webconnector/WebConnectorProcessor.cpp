// The Web Connector processor, and the services this process runs.
#include "webconnector/WebConnectorProcessor.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/SessionWait.h"
#include "webconnector/QueryPages.h"
#include "webconnector/QwcFile.h"
#include "webconnector/StandingLink.h"
#include "webconnector/Ticket.h"

namespace webconnector {

// One running service and its bridge, shared by the connections of this
// process that use the same settings, times and clock.
class ServiceHost {
public:
    ServiceHost(Settings settings, const ServiceOptions& options)
        : times_(options.times),
          limits_(options.limits),
          clock_(options.clock),
          settings_(std::move(settings)),
          requested_port_(settings_.port),
          bridge_(Credentials{settings_.userName, settings_.passwordHash}, options.times, settings_.Url(), *clock_),
          service_(settings_, bridge_, options.limits) {
        settings_.port = service_.Port();
        bridge_.SetUrl(settings_.Url());
        bridge_.NoteConnection();  // made for a connection
    }
    // An update still lingering is told it is done, and QBWC's
    // closeConnection awaited a bounded time, before the service stops.
    ~ServiceHost() {
        bridge_.Finish();
        bridge_.Close();
        service_.Stop();
    }

    bool Serves(const Settings& settings, const ServiceOptions& options) const {
        return options.times == times_ && options.limits == limits_ && options.clock == clock_ &&
               settings.address == settings_.address && settings.port == requested_port_ &&
               settings.path == settings_.path && settings.userName == settings_.userName &&
               settings.passwordHash == settings_.passwordHash && settings.certificate == settings_.certificate &&
               settings.privateKey == settings_.privateKey;
    }
    const Settings& Used() const { return settings_; }
    Bridge& Connector() { return bridge_; }
    const BridgeTimes& Times() const { return times_; }

private:
    BridgeTimes times_;
    ServiceLimits limits_;
    std::shared_ptr<const ServiceClock> clock_;  // the bridge's: it outlives the processor that set it
    Settings settings_;  // the port the one bound
    std::uint16_t requested_port_;
    Bridge bridge_;
    Service service_;
};

namespace {

constexpr const char* kSource = "QBWebConnector";

// The services this process runs, with the connections open on each.
// Threads: any of the program's threads may open or release a connection;
// the table is guarded by its mutex, which is let go before a service is
// stopped (that waits a bounded time for QBWC).
class RunningServices {
public:
    static RunningServices& OfProcess() {
        static RunningServices services;
        return services;
    }

    std::shared_ptr<ServiceHost> Acquire(const Settings& settings, const ServiceOptions& options) REQUIRES(!mutex_) {
        // A service no connection uses and no update lingers on is stopped
        // first (outside the lock: it waits a bounded time for QBWC), so
        // that a new one may listen on its port.
        std::vector<std::shared_ptr<ServiceHost>> ended;
        {
            Lock lock(mutex_);
            std::erase_if(hosts_, [&](const Entry& entry) {
                if (Lingering(entry)) return false;
                ended.push_back(entry.host);
                return true;
            });
        }
        ended.clear();
        Lock lock(mutex_);
        for (Entry& entry : hosts_) {
            if (entry.host->Serves(settings, options)) {
                ++entry.connections;
                entry.host->Connector().NoteConnection();
                return entry.host;
            }
        }
        auto host = std::make_shared<ServiceHost>(settings, options);
        hosts_.push_back(Entry{host, 1, {}});
        return host;
    }

    // A connection of `host` was let go; its service lingers.
    void Release(const std::shared_ptr<ServiceHost>& host) REQUIRES(!mutex_) {
        Lock lock(mutex_);
        for (Entry& entry : hosts_) {
            if (entry.host != host || --entry.connections > 0) continue;
            entry.released = host->Connector().Time().Now();
        }
        // At the end of the process the services still running tell QBWC
        // they are done (a lingering update ends cleanly) and stop; this
        // runs before anything the services use (their TLS, the
        // listener's own statics) is torn down.
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit([] { OfProcess().FinishAll(); }); });
    }

private:
    struct Entry {
        std::shared_ptr<ServiceHost> host;
        int connections = 0;
        Clock::time_point released{};
    };
    // A host no connection uses any more is joined only while its update
    // lingers.
    static bool Lingering(const Entry& entry) {
        return entry.connections > 0 ||
               entry.host->Connector().Time().Now() - entry.released < entry.host->Times().linger;
    }
    void FinishAll() REQUIRES(!mutex_) {
        std::vector<Entry> ended;
        {
            Lock lock(mutex_);
            ended.swap(hosts_);
        }
    }

    Mutex mutex_;
    std::vector<Entry> hosts_ GUARDED_BY(mutex_);
};

// The waits' notices go to the program's observer, on the calling thread.
bool ProgramNotice(const std::string& message) { return platform::NotifySessionWait(message); }

// The link of a connection's library sessions to the service this process
// runs: the bridge's library side, called in this process.
class HostedLink final : public SessionLink {
public:
    explicit HostedLink(std::shared_ptr<ServiceHost> host) : host_(std::move(host)) {}

    SessionFacts Begin(const std::string& companyPath, std::chrono::seconds wait, const WaitNotice& notice) override
        REQUIRES(!mutex_) {
        Rejoin session;
        SessionFacts facts = host_->Connector().BeginLibrarySession(companyPath, wait, notice, &session);
        // An exchange after its update ended waits, as the start did, for
        // the next update on the same company file.
        Lock lock(mutex_);
        session_ = std::move(session);
        return facts;
    }
    void Exchange(const std::string& request, platform::ResponseSink& sink, const WaitNotice& notice) override
        REQUIRES(!mutex_) {
        Rejoin session;
        {
            Lock lock(mutex_);
            session = session_;
        }
        session.notice = notice;
        const auto joined = [&]() REQUIRES(!mutex_) {
            Lock lock(mutex_);
            session_.update = std::max(session_.update, session.update);
        };
        try {
            host_->Connector().Exchange(request, sink, session);
        } catch (...) {
            joined();
            throw;
        }
        joined();
    }
    void ReportWork(std::uint64_t done, std::uint64_t total) override { host_->Connector().ReportWork(done, total); }
    void Fail(const std::string& why) override { host_->Connector().FailLibrarySession(why); }
    void End() override { host_->Connector().EndLibrarySession(); }

private:
    std::shared_ptr<ServiceHost> host_;
    // The session's rejoin: its exchanges may come from two threads (a
    // page fetched ahead), one at a time in the bridge.
    Mutex mutex_;
    Rejoin session_ GUARDED_BY(mutex_);
};

[[noreturn]] void InvalidTicket() {
    platform::RaiseProcessorError(platform::processor_errors::kInvalidTicket, kSource);
}

}  // namespace

std::string WaitMessage(const Settings& settings) { return WaitMessage(settings.Url()); }

BridgeTimes SettingsTimes(const Settings& settings) {
    BridgeTimes times;
    times.linger = settings.linger;
    times.call = settings.call;
    return times;
}

ServiceLimits SettingsLimits(const Settings& settings) {
    ServiceLimits limits;
    const Milliseconds held = SettingsTimes(settings).hold + Milliseconds(5000);
    limits.callLimit = std::max<Milliseconds>(settings.call, held);
    limits.answerBody = AnswerLimit(settings.pageSize);
    return limits;
}

WebConnectorProcessor::WebConnectorProcessor() : timesFromSettings_(true) {
    options_.qwcFile = SettingsPath().parent_path() / "webconnector.qwc";
}

WebConnectorProcessor::WebConnectorProcessor(Settings settings, ServiceOptions options)
    : settings_(std::move(settings)), options_(std::move(options)) {}

WebConnectorProcessor::~WebConnectorProcessor() {
    try {
        Release();
    } catch (...) {
        // A processor let go cannot report; its session lingers and ends.
    }
}

// The connection's sessions end and the connection is let go; when it was
// the last, QBWC's update lingers (Bridge.h), so that a connection made
// within the linger time joins it, and then QBWC is told it is done.
void WebConnectorProcessor::Release() {
    const auto sequenced = sequence_.Enter();
    if (link_) {
        // Let go after a failed request: the program gave up, and QBWC is
        // told so at once.
        try {
            if (failure_ && !sessions_.empty()) link_->Fail(*failure_);
            for (std::size_t i = 0; i < sessions_.size(); ++i) link_->End();
        } catch (const quadrel::Error&) {
            // The standing service has gone: the sessions ended with it.
        }
        link_.reset();
    }
    sessions_.clear();
    failure_.reset();
    if (!host_) return;
    std::shared_ptr<ServiceHost> host = std::move(host_);
    RunningServices::OfProcess().Release(host);
}

void WebConnectorProcessor::OpenConnection(const std::string& /*appId*/, const std::string& /*appName*/) {
    const auto sequenced = sequence_.Enter();
    if (link_) return;
    if (!settings_) {
        settings_ = LoadSettings();
        // The .qwc BeginSession writes names the user's one FileID.
        if (!options_.qwcFile.empty()) StoreFileId(SettingsPath(), *settings_);
    }
    // The library's sessions reach QBWC's update through this link: the
    // standing service's when one answers (programs queue on it), else the
    // service this process runs.
    link_ = JoinStandingService(*settings_, ProgramNotice);
    if (link_) return;
    if (timesFromSettings_) {
        options_.times = SettingsTimes(*settings_);
        options_.limits = SettingsLimits(*settings_);
    }
    host_ = RunningServices::OfProcess().Acquire(*settings_, options_);
    link_ = std::make_unique<HostedLink>(host_);
}

void WebConnectorProcessor::OpenConnection2(const std::string& appId, const std::string& appName,
                                            std::int32_t /*connectionType*/) {
    OpenConnection(appId, appName);
}

std::uint16_t WebConnectorProcessor::Port() const {
    const auto sequenced = sequence_.Enter();
    return host_ ? host_->Used().port : link_ ? settings_->port : 0;
}

std::string WebConnectorProcessor::BeginSession(const std::string& path, std::int32_t /*openMode*/) {
    const auto sequenced = sequence_.Enter();
    if (!link_) platform::RaiseConnectionNotOpen(kSource);
    const Settings& used = host_ ? host_->Used() : *settings_;
    if (!options_.qwcFile.empty()) {
        const QwcPreferences preferences{preferences_.GetIsReadOnly(), preferences_.GetPersonalDataPref(),
                                         preferences_.GetUnattendedModePref(), preferences_.AuthFlags()};
        const std::string text = QwcText(used, preferences);
        const bool same = platform::FileExists(options_.qwcFile) && platform::ReadFileBytes(options_.qwcFile) == text;
        if (!same) {
            platform::CreateFolders(options_.qwcFile.parent_path());
            platform::WriteFileAtomically(options_.qwcFile, text);
        }
    }
    // The wait is this processor's own (its settings'), not that of the
    // processor that started a service it shares.
    SessionFacts facts = link_->Begin(path, settings_->wait, ProgramNotice);
    std::string ticket = NewTicket();
    preferences_.SetWasObeyed(true);
    last_ = facts;
    sessions_.emplace(ticket, std::move(facts));
    return ticket;
}

const SessionFacts& WebConnectorProcessor::SessionOf(const std::string& ticket) const {
    for (const auto& [known, facts] : sessions_) {
        if (SameTicket(ticket, known)) return facts;
    }
    InvalidTicket();
}

void WebConnectorProcessor::EndSession(const std::string& ticket) {
    const auto sequenced = sequence_.Enter();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        if (SameTicket(ticket, it->first)) {
            sessions_.erase(it);
            if (failure_) link_->Fail(*failure_);
            failure_.reset();
            link_->End();
            return;
        }
    }
    InvalidTicket();
}

void WebConnectorProcessor::CloseConnection() { Release(); }

std::string WebConnectorProcessor::GetCurrentCompanyFileName(const std::string& ticket) {
    const auto sequenced = sequence_.Enter();
    return SessionOf(ticket).companyFile;
}

std::vector<std::string> WebConnectorProcessor::QBXMLVersionsForSession(const std::string& ticket) {
    const auto sequenced = sequence_.Enter();
    const SessionFacts& facts = SessionOf(ticket);
    std::vector<std::string> versions;
    pugi::xml_document hcp;
    if (hcp.load_buffer(facts.hcpResponse.data(), facts.hcpResponse.size())) {
        for (const pugi::xpath_node found : hcp.select_nodes("//HostRet/SupportedQBXMLVersion")) {
            versions.emplace_back(found.node().child_value());
        }
    }
    if (versions.empty()) {
        // No host answer (QuickBooks Point of Sale sends none): the request
        // processor's own level, with the edition's prefix abroad.
        const std::string prefix = facts.country == "CA" || facts.country == "UK" || facts.country == "AU"
                                       ? facts.country : std::string();
        versions.push_back(prefix + std::to_string(facts.major) + "." + std::to_string(facts.minor));
    }
    return versions;
}

std::string WebConnectorProcessor::ProcessRequest(const std::string& ticket, const std::string& request) {
    return platform::JoinPieces(ProcessRequestInPieces(ticket, request));
}

platform::ResponsePieces WebConnectorProcessor::ProcessRequestInPieces(const std::string& ticket,
                                                                       const std::string& request) {
    platform::PieceCollector collector;
    ProcessRequestInto(ticket, request, collector);
    return std::move(collector.pieces);
}

void WebConnectorProcessor::ProcessRequestInto(const std::string& ticket, const std::string& request,
                                               platform::ResponseSink& sink) {
    const auto sequenced = sequence_.Enter();
    const SessionFacts& facts = SessionOf(ticket);
    const PagingRules rules{settings_->pageSize, std::to_string(facts.major) + "." + std::to_string(facts.minor)};
    // A failed request is the program's failure once it ends its session
    // without another that succeeds.
    try {
        // The caller's thread, waiting for a page fetched ahead, shows the
        // wait as the exchange itself does, and the user may give it up.
        const PageWaits waits{ProgramNotice, AnswerWaitMessage((host_ ? host_->Used() : *settings_).Url()),
                              options_.clock.get()};
        SessionLink& link = *link_;
        ExchangeInPages(
            request, rules,
            [&link](const std::string& page, platform::ResponseSink& to, const WaitNotice& notice) {
                link.Exchange(page, to, notice);
            },
            sink, [&link](std::uint64_t done, std::uint64_t total) { link.ReportWork(done, total); }, waits);
        failure_.reset();
    } catch (const quadrel::Error& error) {
        failure_ = "The application failed: " + error.Description();
        throw;
    } catch (const std::exception& error) {
        failure_ = std::string("The application failed: ") + error.what();
        throw;
    }
}

std::string WebConnectorProcessor::ProcessSubscription(const std::string& /*request*/) {
    throw quadrel::Error(platform::processor_errors::kCouldNotAccessQuickBooks, kSource,
                         "Subscriptions cannot reach QuickBooks through the QuickBooks Web Connector: it carries "
                         "qbXML requests of a session only, not subscription requests.");
}

std::int16_t WebConnectorProcessor::MajorVersion() {
    const auto sequenced = sequence_.Enter();
    return static_cast<std::int16_t>(last_ ? last_->major : 0);
}

std::int16_t WebConnectorProcessor::MinorVersion() {
    const auto sequenced = sequence_.Enter();
    return static_cast<std::int16_t>(last_ ? last_->minor : 0);
}

}  // namespace webconnector
