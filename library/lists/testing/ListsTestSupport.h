// Test support for the list classes: a scripted QuickBooks behind the
// session, and the response texts it answers with.
//
// ScriptedQuickBooks puts a recording request processor into the calling
// thread's session (and restores the session when it ends); each request
// the library sends is kept, and answered from the queue of responses the
// test gave, in order.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"

namespace quadrel::testing {

class ScriptedQuickBooks {
public:
    explicit ScriptedQuickBooks(double version = 13.0) {
        Module();  // the thread's start-up first: it resets the session's switches
        scope_.Version(version).Connected().ErrorMode(true);
        processor_ = std::make_shared<platform::testing::RecordingProcessor>();
        Session().RequestProcessor = processor_;
    }

    // Queues the answer to the next request.
    void Answer(std::string response) { processor_->QueueResponse(std::move(response)); }
    // The requests sent so far, in order.
    const std::vector<std::string>& Requests() const { return processor_->Requests(); }
    // The body of the last request: what stands inside its message set.
    std::string LastBody() const { return Body(Requests().back()); }

    static std::string Body(const std::string& request) {
        const std::string open = "<QBXMLMsgsRq onError = \"continueOnError\">";
        const auto from = request.find(open);
        const auto to = request.rfind("</QBXMLMsgsRq>");
        if (from == std::string::npos || to == std::string::npos) return request;
        return request.substr(from + open.size(), to - from - open.size());
    }

private:
    ScopedSessionForTesting scope_;
    std::shared_ptr<platform::testing::RecordingProcessor> processor_;
};

// A whole response whose message set holds `responses`.
inline std::string Response(std::string_view responses) {
    return std::string("<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>") + std::string(responses) +
           "</QBXMLMsgsRs></QBXML>";
}

// One response element: <KindSuffix requestID="1" statusCode="0" ...>records</...>.
inline std::string Rs(std::string_view element, std::string_view records, int status = 0,
                      std::string_view message = "Status OK", std::string_view request_id = "1") {
    std::string s = "<" + std::string(element);
    if (!request_id.empty()) s += " requestID=\"" + std::string(request_id) + "\"";
    s += " statusCode=\"" + std::to_string(status) + "\" statusSeverity=\"" + (status == 0 ? "Info" : "Error") +
         "\" statusMessage=\"" + std::string(message) + "\">" + std::string(records) + "</" + std::string(element) +
         ">";
    return s;
}

// One flat record.
inline std::string Ret(std::string_view kind, std::string_view list_id, std::string_view name,
                       std::string_view more = "<IsActive>true</IsActive>") {
    return "<" + std::string(kind) + "Ret><ListID>" + std::string(list_id) +
           "</ListID><TimeCreated>2024-03-01T10:15:00-08:00</TimeCreated><TimeModified>2024-03-02T11:00:00-08:00"
           "</TimeModified><EditSequence>1709316900</EditSequence><Name>" +
           std::string(name) + "</Name>" + std::string(more) + "</" + std::string(kind) + "Ret>";
}

// One record of a tree list under `parent` (empty: at the top).
inline std::string TreeRet(std::string_view kind, std::string_view list_id, std::string_view name,
                           std::string_view parent = {}, int sublevel = 0) {
    std::string full = parent.empty() ? std::string(name) : std::string(parent) + ":" + std::string(name);
    std::string more = "<FullName>" + full + "</FullName><IsActive>true</IsActive>";
    if (!parent.empty()) more += "<ParentRef><ListID>P-" + std::string(parent) + "</ListID><FullName>" +
                                 std::string(parent) + "</FullName></ParentRef>";
    more += "<Sublevel>" + std::to_string(sublevel) + "</Sublevel>";
    return Ret(kind, list_id, name, more);
}

// Makes `collection` a master collection, as the company root does.
inline void MakeMaster(yxCollection& collection) { FrameworkAccess::SetMasterCollection(collection, true); }

}  // namespace quadrel::testing
