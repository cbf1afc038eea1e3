// The recording request processor: every call is logged, then any scripted
// failure for it is raised, then the scripted answer is given.
#include "platform/requestprocessor/testing/RecordingProcessor.h"

#include <utility>

namespace platform::testing {
namespace {

// Every operation first passes through Record, which logs it and may throw a scripted failure, and
// only then touches state or gives its answer. Operations that carry a request go on to Answer,
// which draws on the queue, then the responder, then the fixed empty response. The nested
// preferences object logs into its owner's list, so its calls and the processor's share one
// sequence.
std::string Flag(bool value) { return value ? "true" : "false"; }

constexpr const char* kEmptyResponse =
    "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n</QBXMLMsgsRs>\n</QBXML>\n";

}  // namespace

RecordingProcessor::RecordingProcessor() : preferences_(*this) {}

void RecordingProcessor::FailOn(const std::string& operation, quadrel::Error error, bool always) {
    // A multimap keeps every failure scripted for an operation, so two one-off failures under one
    // name make two calls fail.
    failures_.emplace(operation, Failure{std::move(error), always});
}

std::vector<std::string> RecordingProcessor::Operations() const {
    std::vector<std::string> names;
    names.reserve(calls_.size());
    for (const ProcessorCall& call : calls_) names.push_back(call.operation);
    return names;
}

void RecordingProcessor::Record(std::string operation, std::vector<std::string> args) {
    // The name is copied, not moved, because the lookup below still needs it. Logging comes before
    // the throw, so a failing call shows in Calls().
    calls_.push_back({operation, std::move(args)});
    auto it = failures_.find(operation);
    if (it == failures_.end()) return;
    // Copied out first, since erasing the entry destroys the error it holds.
    quadrel::Error error = it->second.error;
    if (!it->second.always) failures_.erase(it);
    throw error;
}

std::string RecordingProcessor::Answer(const std::string& request) {
    // A call that failed in Record does not get this far: its request is in calls_ but not in
    // requests_.
    requests_.push_back(request);
    if (!responses_.empty()) {
        // The text must be moved out before pop_front destroys the element.
        std::string response = std::move(responses_.front());
        responses_.pop_front();
        return response;
    }
    // Asked only once the queue has run dry, even if it was set before the responses were queued.
    if (responder_) return responder_(request);
    return kEmptyResponse;
}

void RecordingProcessor::OpenConnection(const std::string& appId, const std::string& appName) {
    Record("OpenConnection", {appId, appName});
}

void RecordingProcessor::OpenConnection(const std::string& appId, const std::string& appName,
                                        const std::string& identifier) {
    // Both overloads log the same name; two or three arguments tell them apart.
    Record("OpenConnection", {appId, appName, identifier});
}

void RecordingProcessor::OpenConnection2(const std::string& appId, const std::string& appName,
                                         std::int32_t connectionType) {
    Record("OpenConnection2", {appId, appName, std::to_string(connectionType)});
}

std::string RecordingProcessor::BeginSession(const std::string& path, std::int32_t openMode) {
    Record("BeginSession", {path, std::to_string(openMode)});
    // An empty path keeps the name given by SetCompanyFileName. A scripted failure throws above,
    // so the name then stays unchanged too.
    if (!path.empty()) company_file_ = path;
    return ticket_;
}

void RecordingProcessor::EndSession(const std::string& ticket) { Record("EndSession", {ticket}); }

void RecordingProcessor::CloseConnection() { Record("CloseConnection"); }

std::string RecordingProcessor::GetCurrentCompanyFileName(const std::string& ticket) {
    Record("GetCurrentCompanyFileName", {ticket});
    // Ending the session or closing the connection does not clear this name, so it can still be
    // asked for afterwards.
    return company_file_;
}

std::vector<std::string> RecordingProcessor::QBXMLVersionsForSession(const std::string& ticket) {
    Record("QBXMLVersionsForSession", {ticket});
    return versions_;
}

std::string RecordingProcessor::ProcessRequest(const std::string& ticket,
                                               const std::string& request) {
    Record("ProcessRequest", {ticket, request});
    return Answer(request);
}

std::string RecordingProcessor::ProcessSubscription(const std::string& request) {
    Record("ProcessSubscription", {request});
    return Answer(request);
}

std::int16_t RecordingProcessor::MajorVersion() {
    Record("MajorVersion");
    return major_;
}

std::int16_t RecordingProcessor::MinorVersion() {
    Record("MinorVersion");
    return minor_;
}

platform::AuthPreferences& RecordingProcessor::AuthPreferences() {
    // Fetching the object counts as a call of its own: AuthPreferences().PutIsReadOnly(true)
    // leaves two records.
    Record("AuthPreferences");
    return preferences_;
}

void RecordingProcessor::RecordingPreferences::PutAuthFlags(std::int32_t flags) {
    // FailOn must be given this full dotted name to hit the setter. When it throws, the base
    // setter below is not reached.
    owner_.Record("AuthPreferences.PutAuthFlags", {std::to_string(flags)});
    platform::AuthPreferences::PutAuthFlags(flags);
}
void RecordingProcessor::RecordingPreferences::PutPersonalDataPref(std::int32_t preference) {
    owner_.Record("AuthPreferences.PutPersonalDataPref", {std::to_string(preference)});
    platform::AuthPreferences::PutPersonalDataPref(preference);
}
void RecordingProcessor::RecordingPreferences::PutIsReadOnly(bool readOnly) {
    owner_.Record("AuthPreferences.PutIsReadOnly", {Flag(readOnly)});
    platform::AuthPreferences::PutIsReadOnly(readOnly);
}
void RecordingProcessor::RecordingPreferences::PutUnattendedModePref(std::int32_t preference) {
    owner_.Record("AuthPreferences.PutUnattendedModePref", {std::to_string(preference)});
    platform::AuthPreferences::PutUnattendedModePref(preference);
}
bool RecordingProcessor::RecordingPreferences::GetIsReadOnly() {
    owner_.Record("AuthPreferences.GetIsReadOnly");
    return platform::AuthPreferences::GetIsReadOnly();
}
std::int32_t RecordingProcessor::RecordingPreferences::GetPersonalDataPref() {
    owner_.Record("AuthPreferences.GetPersonalDataPref");
    return platform::AuthPreferences::GetPersonalDataPref();
}
std::int32_t RecordingProcessor::RecordingPreferences::GetUnattendedModePref() {
    owner_.Record("AuthPreferences.GetUnattendedModePref");
    return platform::AuthPreferences::GetUnattendedModePref();
}
bool RecordingProcessor::RecordingPreferences::WasAuthPreferencesObeyed() {
    owner_.Record("AuthPreferences.WasAuthPreferencesObeyed");
    return platform::AuthPreferences::WasAuthPreferencesObeyed();
}

}  // namespace platform::testing
