// A request processor for unit tests: it records every call in order and
// answers from a script.
//
// Each call (including those on its authorisation preferences) is appended
// to Calls() as the operation's name and its arguments as text, so a test
// can check the exact sequence a connection made. ProcessRequest and
// ProcessSubscription answer with the queued responses in order (or through
// a responder function when one is set, or an empty response set when the
// queue is empty); any operation can be made to fail once or always.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/error/Error.h"
#include "platform/requestprocessor/RequestProcessor.h"

namespace platform::testing {

struct ProcessorCall {
    std::string operation;           // "OpenConnection", "AuthPreferences.PutAuthFlags", ...
    std::vector<std::string> args;   // each argument as text

    bool operator==(const ProcessorCall&) const = default;
};

class RecordingProcessor : public RequestProcessor {
public:
    RecordingProcessor();

    // The script.
    void QueueResponse(std::string response) { responses_.push_back(std::move(response)); }
    void SetResponder(std::function<std::string(const std::string& request)> responder) {
        responder_ = std::move(responder);
    }
    // The next call of `operation` (or every one, when `always`) raises `error`.
    void FailOn(const std::string& operation, quadrel::Error error, bool always = false);
    void SetTicket(std::string ticket) { ticket_ = std::move(ticket); }
    void SetCompanyFileName(std::string path) { company_file_ = std::move(path); }
    void SetVersions(std::vector<std::string> versions) { versions_ = std::move(versions); }
    void SetVersion(std::int16_t major, std::int16_t minor) { major_ = major; minor_ = minor; }
    void SetPreferencesObeyed(bool obeyed) { preferences_.SetWasObeyed(obeyed); }

    // What happened.
    const std::vector<ProcessorCall>& Calls() const noexcept { return calls_; }
    std::vector<std::string> Operations() const;  // names only, in order
    const std::vector<std::string>& Requests() const noexcept { return requests_; }
    void ClearCalls() { calls_.clear(); requests_.clear(); }

    // RequestProcessor
    using RequestProcessor::OpenConnection;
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
    std::string ProcessRequest(const std::string& ticket, const std::string& request) override;
    std::string ProcessSubscription(const std::string& request) override;
    std::int16_t MajorVersion() override;
    std::int16_t MinorVersion() override;
    platform::AuthPreferences& AuthPreferences() override;

private:
    class RecordingPreferences : public platform::AuthPreferences {
    public:
        explicit RecordingPreferences(RecordingProcessor& owner) : owner_(owner) {}
        void PutAuthFlags(std::int32_t flags) override;
        void PutPersonalDataPref(std::int32_t preference) override;
        void PutIsReadOnly(bool readOnly) override;
        void PutUnattendedModePref(std::int32_t preference) override;
        bool GetIsReadOnly() override;
        std::int32_t GetPersonalDataPref() override;
        std::int32_t GetUnattendedModePref() override;
        bool WasAuthPreferencesObeyed() override;

    private:
        RecordingProcessor& owner_;
    };

    void Record(std::string operation, std::vector<std::string> args = {});
    std::string Answer(const std::string& request);

    std::vector<ProcessorCall> calls_;
    std::vector<std::string> requests_;
    std::deque<std::string> responses_;
    std::function<std::string(const std::string&)> responder_;
    struct Failure {
        quadrel::Error error;
        bool always;
    };
    std::multimap<std::string, Failure> failures_;
    std::string ticket_ = "{recorded-ticket}";
    std::string company_file_;
    std::vector<std::string> versions_ = {"1.0", "2.0", "13.0"};
    std::int16_t major_ = 13;
    std::int16_t minor_ = 0;
    RecordingPreferences preferences_;
};

}  // namespace platform::testing
