// Test support for the session tests: a clean session per test, qbXML
// response texts, and a recording request processor that answers as a
// QuickBooks host of the test's choosing.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"

namespace quadrel::testing {

// Each test starts not connected, with the start-up's switches, and leaves
// the thread's session so.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
void ResetSession();

// A response document around the given response elements.
std::string QbxmlResponse(std::string_view responses);
// One response element: <Name statusCode="code" statusSeverity=... statusMessage="message">body</Name>.
std::string StatusResponse(std::string_view name, int code, std::string_view message, std::string_view body = {});
// A query's response document holding one record of `kind`
// (<kindQueryRs ...><kindRet>children</kindRet></kindQueryRs>), status 0.
std::string QueryAnswer(std::string_view kind, std::string_view children);
// One commit response element of request `request_id`: status 0 "OK" with
// the stored record, else `code` "Refused" (severity Error).
std::string CommitAnswer(std::string_view element, long request_id, int code, std::string_view record = {});

// A class test's connected session (qbXML 7.0, US) whose request processor
// records every request and answers with the test's queued answers in
// order, an empty response set once they run out.
class AnsweredSessionTest : public ::testing::Test {
protected:
    explicit AnsweredSessionTest(std::string app_name) {
        session.Version(7.0).Connected().ErrorMode(false);
        Session().Country = "US";
        Session().AppName = std::move(app_name);
        Session().RequestProcessor = processor;
        processor->SetResponder([this](const std::string&) { return NextAnswer(); });
    }

    void Answer(std::string response) { answers.push_back(std::move(response)); }
    // The first queued answer, taken off the queue (what a test's own
    // responder falls back on).
    std::string NextAnswer() {
        if (answers.empty()) return QbxmlResponse("");
        std::string next = std::move(answers.front());
        answers.erase(answers.begin());
        return next;
    }
    std::size_t Sent() const { return processor->Requests().size(); }
    const std::string& Request(std::size_t n) const { return processor->Requests().at(n); }
    // The last request's message set, without the envelope.
    std::string LastBody() const {
        const std::string& r = processor->Requests().back();
        const std::string open = "<QBXMLMsgsRq onError = \"continueOnError\">";
        const auto from = r.find(open) + open.size();
        return r.substr(from, r.rfind("</QBXMLMsgsRq>") - from);
    }

    int started = (Module(), 0);
    ScopedSessionForTesting session;
    std::shared_ptr<platform::testing::RecordingProcessor> processor =
        std::make_shared<platform::testing::RecordingProcessor>();
    std::vector<std::string> answers;
};

// What the scripted host answers.
struct FakeHost {
    std::string product_name = "QuickBooks Pro 2014";
    std::string major_version = "24";
    std::string minor_version = "0";
    std::string country = "US";
    std::vector<std::string> supported_versions = {"1.0", "2.0", "3.0"};
    int company_status = 0;
    std::string company_body = "<CompanyName>Hollin &amp; Rowe</CompanyName><FirstMonthFiscalYear>October</FirstMonthFiscalYear>";
    std::string preferences_body;  // the children of PreferencesRet
    int unit_sets = 0;  // inactive unit-of-measure sets
};

// A recording processor that answers as `host`, registered under a ProgID
// for the life of the object.
class ScriptedHost {
public:
    explicit ScriptedHost(FakeHost host = {});
    ~ScriptedHost();
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    static constexpr const char* kProgId = "QuadrelTest.ScriptedHost";
    platform::testing::RecordingProcessor& processor() { return *processor_; }
    FakeHost& host() { return host_; }
    // The request element names sent through ProcessRequest, in order.
    std::vector<std::string> RequestNames() const;

private:
    std::string Answer(const std::string& request) const;
    FakeHost host_;
    std::shared_ptr<platform::testing::RecordingProcessor> processor_;
};

}  // namespace quadrel::testing
