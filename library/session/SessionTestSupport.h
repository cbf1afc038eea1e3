// Test support for the session tests: a clean session per test, qbXML
// response texts, and a recording request processor that answers as a
// QuickBooks host of the test's choosing.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
