// The fixture of the class tests that reach the sandbox host as a program
// does: a copy of the sample company is the company open in QuickBooks, in
// a home folder of the test's own; the session connects to it through a
// recording host under a name of the test's own, and the older processor's
// name answers through a second recording host. Each test gets a clean
// session and leaves the registry as it found it. A fixture may open
// another company file, or the copy as a host of another edition (a
// British host of qbXML UK13.0).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/Company.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel::testing {

// The sandbox, keeping the text of every request it answers.
class RecordingSandbox : public qbsandbox::SandboxProcessor {
public:
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        requests.push_back(request);
        return SandboxProcessor::Answer(ticket, request, pieces);
    }
    std::vector<std::string> requests;
};

// The host a company file answers as: its country ("UK") and the qbXML
// versions it supports, the last one the session's ("UK13.0").
struct SandboxHost {
    std::string country;
    std::vector<std::string> versions;
};

// Rewrites the host of the company file at `path`.
inline void SetSandboxHost(const std::filesystem::path& path, const SandboxHost& host) {
    const std::unique_ptr<qbsandbox::Company> company = qbsandbox::Company::Load(path);
    pugi::xml_node record = company->Host();
    record.child("Country").text().set(host.country.c_str());
    while (pugi::xml_node old = record.child("SupportedQBXMLVersion")) record.remove_child(old);
    pugi::xml_node after = record.child("Country");
    for (const std::string& version : host.versions) {
        after = record.insert_child_after("SupportedQBXMLVersion", after);
        after.text().set(version.c_str());
    }
    company->Save();
}

class SampleCompanyTest : public ::testing::Test {
protected:
    static constexpr const char* kMainProgId = "QuadrelTest.SampleCompany";

    // `application`: the name the connection opens the company under;
    // `host`: the host the copy answers as (none: its own); `file`: the
    // company file copied (the sample company when empty).
    explicit SampleCompanyTest(std::string application, SandboxHost host = {}, std::filesystem::path file = {})
        : application_(std::move(application)), host_(std::move(host)), file_(std::move(file)) {}

    // A derived SetUp calls this first and stops when it skipped or failed.
    void SetUp() override {
        const std::filesystem::path sample = file_.empty() ? qbsandbox::DefaultSampleCompany() : file_;
        if (sample.empty()) GTEST_SKIP() << "the sample company is not installed";
        std::filesystem::copy_file(sample, folder / "company.xml");
        if (!host_.versions.empty()) SetSandboxHost(folder / "company.xml", host_);
        environment.Set("HOME", folder.Path().string());
        environment.Set("XDG_CONFIG_HOME", (folder / "config").string());
        environment.Set("QBSANDBOX_COMPANY", (folder / "company.xml").string());
        Module();
        qbsandbox::RegisterSandboxProcessors();
        platform::RegisterRequestProcessor(kMainProgId, [this] { return main; });
        platform::RegisterRequestProcessor(platform::kLegacyRequestProcessorProgId, [this] { return legacy; });
        connection = QuadrelGlobals::QBConnection();
        connection->SetRequestProcessorProgId(kMainProgId);
        ASSERT_EQ(connection->Connect("", application_, 2), 0);
    }
    void TearDown() override {
        if (connection) connection->CloseConnection();
        platform::UnregisterRequestProcessor(kMainProgId);
        qbsandbox::RegisterSandboxProcessors();  // the legacy name back to the sandbox's own
    }
    // True when the fixture's SetUp did not reach an open company.
    static bool Stopped() { return ::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure(); }

    // Ends the session, which writes the company file, and opens a new one
    // on that file: what a later run of a program sees.
    void Reconnect() {
        connection->CloseConnection();
        ASSERT_EQ(connection->Connect("", application_, 2), 0);
    }

    // Ends the session (which writes the company file), lets `edit` change
    // the file's text and opens a new session on the changed file.
    void EditCompany(const std::function<void(std::string&)>& edit) {
        connection->CloseConnection();
        const std::filesystem::path company = folder / "company.xml";
        std::string text = platform::ReadFileBytes(company);
        edit(text);
        platform::WriteFileAtomically(company, text);
        ASSERT_EQ(connection->Connect("", application_, 2), 0);
    }
    // The host offers no qbXML version after `last` ("2.1"), which the new
    // session then speaks.
    void SpeakAtMost(double last) {
        EditCompany([last](std::string& company) {
            const std::string open = "<SupportedQBXMLVersion>", close = "</SupportedQBXMLVersion>";
            std::string kept;
            std::size_t at = 0;
            for (std::size_t found = company.find(open); found != std::string::npos; found = company.find(open, at)) {
                const std::size_t end = company.find(close, found) + close.size();
                const std::size_t value = found + open.size();
                kept += company.substr(at, found - at);
                if (std::stod(company.substr(value, end - close.size() - value)) <= last + 1e-9) {
                    kept += company.substr(found, end - found);
                }
                at = end;
            }
            company = kept + company.substr(at);
        });
    }

    // The requests the session's host answered so far.
    std::size_t Sent() const { return main->requests.size(); }

    platform::TemporaryFolder folder;
    platform::ScopedEnvironment environment;
    ScopedSessionForTesting session;
    std::shared_ptr<RecordingSandbox> main = std::make_shared<RecordingSandbox>();
    std::shared_ptr<RecordingSandbox> legacy = std::make_shared<RecordingSandbox>();
    std::shared_ptr<QBConnection> connection;

private:
    std::string application_;
    SandboxHost host_;
    std::filesystem::path file_;
};

}  // namespace quadrel::testing
