// The sandbox host behind the request-processor interface.
//
// A SandboxProcessor answers every call of platform::RequestProcessor the
// way QuickBooks desktop does: a connection, sessions on company files
// (tickets), qbXML message sets and subscription sets. The company "open in
// QuickBooks" is the file QBSANDBOX_COMPANY names, else the installed sample
// company (share/qbsandbox/samples/sample-company.xml). The sample is
// opened for reading: changes to it last for the sessions that share it and
// are never written back; any other company file is written back atomically
// when its last session ends. Sessions of one process on one file share one
// company in memory (the library's second, auto-numbering session sees the
// main session's changes); the company whose last session ended is kept
// for the next session on the same file while the file is unchanged.
// Beginning a session records the file as the last company in QuickBooks'
// settings file (platform::QuickBooksIniPath).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"

namespace qbsandbox {

class Company;
struct SessionState;

// The company file QuickBooks has open and whether it may be written back.
struct OpenCompany {
    std::filesystem::path path;
    bool writable = false;
};
OpenCompany CompanyOpenInQuickBooks();

// The sample company shipped with the sandbox (beside the program, else in
// the source tree); empty when none is found.
std::filesystem::path DefaultSampleCompany();

class SandboxProcessor : public platform::RequestProcessor {
public:
    SandboxProcessor();
    ~SandboxProcessor() override;

    using platform::RequestProcessor::OpenConnection;
    void OpenConnection(const std::string& appId, const std::string& appName) override;
    void OpenConnection(const std::string& appId, const std::string& appName,
                        const std::string& identifier) override;
    void OpenConnection2(const std::string& appId, const std::string& appName,
                         std::int32_t connectionType) override;
    std::string BeginSession(const std::string& path, std::int32_t openMode) override;
    void EndSession(const std::string& ticket) override;
    void CloseConnection() override;
    std::string GetCurrentCompanyFileName(const std::string& ticket) override;
    std::vector<std::string> QBXMLVersionsForSession(const std::string& ticket) override;
    // Every form of a message set's answer comes from Answer. Into a sink,
    // a large answer's pieces are handed over as they are written, so the
    // host never holds the whole of it.
    std::string ProcessRequest(const std::string& ticket, const std::string& request) final;
    platform::ResponsePieces ProcessRequestInPieces(const std::string& ticket, const std::string& request) final;
    void ProcessRequestInto(const std::string& ticket, const std::string& request,
                            platform::ResponseSink& sink) override;
    std::string ProcessSubscription(const std::string& request) override;
    std::int16_t MajorVersion() override { return major_; }
    std::int16_t MinorVersion() override { return minor_; }
    platform::AuthPreferences& AuthPreferences() override { return preferences_; }

    // The SDK version the processor reports (13.0 unless set).
    void SetVersion(std::int16_t major, std::int16_t minor) { major_ = major; minor_ = minor; }
    const std::string& ApplicationName() const noexcept { return app_name_; }
    const std::string& RemoteIdentifier() const noexcept { return remote_identifier_; }

    struct SharedCompany;  // one company in memory and its lock (SandboxProcessor.cpp)

protected:
    // The answer to one message set: the whole text as one piece; or, given
    // `pieces`, a large answer handed to it piece by piece as it is written,
    // and what follows them returned (the caller hands that over after
    // them). A host that watches or replaces answers overrides this alone,
    // and sees every message set; one that returns an answer of its own
    // hands nothing to `pieces`.
    virtual platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                            platform::ResponseSink* pieces);

private:
    struct Session;
    Session& SessionFor(const std::string& ticket);
    void RequireConnection() const;

    bool connected_ = false;
    std::string app_id_, app_name_, remote_identifier_;
    std::int16_t major_ = 13, minor_ = 0;
    platform::AuthPreferences preferences_;
    std::map<std::string, std::unique_ptr<Session>> sessions_;
    std::uint64_t next_ticket_ = 1;
};

// Registers the sandbox under "QBXMLRP.RequestProcessor",
// "QBXMLRP2.RequestProcessor", the legacy "qbxmlrp.requestprocessor" and
// the remote "quadrelRqP.RequestProcessor". Safe to call more than once.
void RegisterSandboxProcessors();

}  // namespace qbsandbox
