// The sandbox behind the request-processor interface: names, connections,
// sessions, persistence between sessions, the company open in QuickBooks
// and QuickBooks' settings file.
#include "sandbox/SandboxProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/ini/IniFile.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "platform/requestprocessor/QuickBooksSettings.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

namespace fs = std::filesystem;

class sandbox_Processor : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("QBSANDBOX_QBW_INI", (folder / "qbw.ini").string());
        environment.Set("QBSANDBOX_COMPANY", std::nullopt);
        platform::WriteFileAtomically(company, platform::ReadFileBytes(testing::TestData("us-13.xml")));
    }

    static std::string Add(const std::string& name) {
        return testing::Envelope("<CustomerAddRq requestID=\"1\"><CustomerAdd><Name>" + name + "</Name></CustomerAdd></CustomerAddRq>");
    }
    static std::string Find(const std::string& name) {
        return testing::Envelope("<CustomerQueryRq requestID=\"1\"><FullName>" + name + "</FullName></CustomerQueryRq>");
    }

    platform::TemporaryFolder folder;
    platform::ScopedEnvironment environment;
    fs::path company = folder / "company.xml";
};

std::uint32_t FailureNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const quadrel::Error& error) {
        return error.Number();
    }
    return 0;
}

TEST_F(sandbox_Processor, RegisteredUnderEveryProcessorName) {
    RegisterSandboxProcessors();
    for (std::string_view name : {"QBXMLRP.RequestProcessor", "QBXMLRP2.RequestProcessor", "qbxmlrp.requestprocessor",
                                  "quadrelRqP.RequestProcessor"}) {
        auto processor = platform::CreateRequestProcessor(name);
        EXPECT_NE(dynamic_cast<SandboxProcessor*>(processor.get()), nullptr) << name;
    }
    auto remote = platform::CreateRequestProcessor(platform::kRemoteRequestProcessorProgId);
    remote->OpenConnection("", "App", platform::RemoteProcessorIdentifier());
    EXPECT_EQ(dynamic_cast<SandboxProcessor&>(*remote).RemoteIdentifier(), platform::RemoteProcessorIdentifier());
}

TEST_F(sandbox_Processor, SessionsNeedAConnectionAndAValidTicket) {
    SandboxProcessor processor;
    EXPECT_EQ(FailureNumber([&] { processor.BeginSession(company.string(), platform::kOpenModeDontCare); }),
              platform::processor_errors::kCouldNotStartQuickBooks);
    processor.OpenConnection("", "Test");
    EXPECT_EQ(FailureNumber([&] { processor.ProcessRequest("{bogus}", Find("x")); }),
              platform::processor_errors::kInvalidTicket);
    EXPECT_EQ(FailureNumber([&] { processor.BeginSession((folder / "none.xml").string(), 0); }),
              platform::processor_errors::kCouldNotOpenCompanyFile);
}

TEST_F(sandbox_Processor, ASecondSessionFindsWhatTheFirstAdded) {
    {
        SandboxProcessor processor;
        processor.OpenConnection2("", "Test", platform::kConnectionLocalQBD);
        const std::string ticket = processor.BeginSession(company.string(), platform::kOpenModeDontCare);
        EXPECT_TRUE(processor.AuthPreferences().WasAuthPreferencesObeyed());
        auto added = testing::ParseAnswer(processor.ProcessRequest(ticket, Add("Persisted &amp; Kept")));
        ASSERT_EQ(added->Status(), 0);
        processor.EndSession(ticket);
        processor.CloseConnection();
    }
    SandboxProcessor later;
    later.OpenConnection("", "Test");
    const std::string ticket = later.BeginSession(company.string(), platform::kOpenModeDontCare);
    auto found = testing::ParseAnswer(later.ProcessRequest(ticket, Find("Persisted &amp; Kept")));
    EXPECT_EQ(found->Count(), 1u);
    later.EndSession(ticket);
}

TEST_F(sandbox_Processor, SessionsOnOneFileShareTheCompany) {
    SandboxProcessor main, legacy;
    main.OpenConnection("", "Test");
    legacy.OpenConnection("", "Test");
    const std::string first = main.BeginSession(company.string(), 0);
    const std::string second = legacy.BeginSession(company.string(), 2);
    main.ProcessRequest(first, Add("Shared Between"));
    EXPECT_EQ(testing::ParseAnswer(legacy.ProcessRequest(second, Find("Shared Between")))->Count(), 1u);
    legacy.EndSession(second);
    main.EndSession(first);
    EXPECT_NE(platform::ReadFileBytes(company).find("Shared Between"), std::string::npos);
}

TEST_F(sandbox_Processor, TheCompanyOpenInQuickBooksAndTheSettingsFile) {
    environment.Set("QBSANDBOX_COMPANY", company.string());
    SandboxProcessor processor;
    processor.OpenConnection("", "Test");
    const std::string ticket = processor.BeginSession("", platform::kOpenModeDontCare);
    EXPECT_EQ(fs::path(processor.GetCurrentCompanyFileName(ticket)), fs::weakly_canonical(company));
    const std::vector<std::string> versions = processor.QBXMLVersionsForSession(ticket);
    ASSERT_FALSE(versions.empty());
    EXPECT_EQ(versions.back(), "13.0");
    EXPECT_EQ(platform::QuickBooksIniPath(), folder / "qbw.ini");
    EXPECT_EQ(platform::ReadIniValue(folder / "qbw.ini", "PREFS", "DataFile"), fs::weakly_canonical(company).string());
    processor.EndSession(ticket);
}

TEST_F(sandbox_Processor, TheSampleCompanyIsNeverWrittenBack) {
    const fs::path sample = DefaultSampleCompany();
    ASSERT_FALSE(sample.empty());
    const std::string before = platform::ReadFileBytes(sample);
    SandboxProcessor processor;
    processor.OpenConnection("", "Test");
    const std::string ticket = processor.BeginSession("", platform::kOpenModeDontCare);
    ASSERT_EQ(testing::ParseAnswer(processor.ProcessRequest(ticket, Add("Not Saved")))->Status(), 0);
    EXPECT_EQ(testing::ParseAnswer(processor.ProcessRequest(ticket, Find("Not Saved")))->Count(), 1u);
    processor.EndSession(ticket);
    EXPECT_EQ(platform::ReadFileBytes(sample), before);
    // Nor kept in memory for the next session.
    const std::string again = processor.BeginSession("", platform::kOpenModeDontCare);
    EXPECT_EQ(testing::ParseAnswer(processor.ProcessRequest(again, Find("Not Saved")))->Status(), 500);
    processor.EndSession(again);
}

// The company kept between sessions is read again when its file is no longer
// the one it was read from: replaced by a rename, or rewritten in place.
TEST_F(sandbox_Processor, AFileChangedBetweenSessionsIsReadAgain) {
    const std::string text = platform::ReadFileBytes(company);
    const std::size_t name = text.find("<FullName>Alder Works</FullName>");
    ASSERT_NE(name, std::string::npos);
    const std::function<void(const std::string&)> writes[] = {
        [&](const std::string& changed) { platform::WriteFileAtomically(company, changed); },
        [&](const std::string& changed) { std::ofstream(company, std::ios::binary | std::ios::trunc) << changed; },
    };
    int round = 0;
    for (const auto& write : writes) {
        SandboxProcessor processor;
        processor.OpenConnection("", "Test");
        const std::string first = processor.BeginSession(company.string(), 0);
        EXPECT_EQ(testing::ParseAnswer(processor.ProcessRequest(first, Find("Alder Works")))->Count(), 1u);
        processor.EndSession(first);
        const std::string renamed = "Alder Works Renamed " + std::to_string(++round);
        std::string changed = text;
        changed.replace(name, std::strlen("<FullName>Alder Works</FullName>"), "<FullName>" + renamed + "</FullName>");
        changed.replace(changed.find("<Name>Alder Works</Name>"), std::strlen("<Name>Alder Works</Name>"),
                        "<Name>" + renamed + "</Name>");
        write(changed);
        const std::string second = processor.BeginSession(company.string(), 0);
        EXPECT_EQ(testing::ParseAnswer(processor.ProcessRequest(second, Find(renamed)))->Count(), 1u) << round;
        EXPECT_EQ(testing::ParseAnswer(processor.ProcessRequest(second, Find("Alder Works")))->Status(), 500) << round;
        processor.EndSession(second);
        platform::WriteFileAtomically(company, text);
    }
}

TEST_F(sandbox_Processor, EditionsReportTheirVersions) {
    for (const auto& [file, last] : {std::pair<const char*, const char*>{"ca-3.xml", "CA3.0"}, {"v9.xml", "1.0"}}) {
        SandboxProcessor processor;
        processor.OpenConnection("", "Test");
        const std::string ticket = processor.BeginSession(testing::TestData(file).string(), 0);
        EXPECT_EQ(processor.QBXMLVersionsForSession(ticket).back(), last);
        processor.EndSession(ticket);
    }
}

TEST_F(sandbox_Processor, SubscriptionsNeedAConnectionButNoSession) {
    environment.Set("QBSANDBOX_COMPANY", company.string());
    SandboxProcessor processor;
    const std::string request =
        "<?xml version=\"1.0\"?><QBXML><QBXMLSubscriptionMsgsRq><UIExtensionSubscriptionAddRq><UIExtensionSubscriptionAdd>"
        "<SubscriberID>{6B4C3D2E-1111-4F60-9BAC-1D2E3F4A5B6C}</SubscriberID>"
        "<COMCallbackInfo><AppName>App</AppName><ProgID>App.Menu</ProgID></COMCallbackInfo>"
        "<MenuExtensionSubscription><AddToMenu>Customers</AddToMenu><MenuItem><MenuText>Export</MenuText>"
        "<EventTag>export</EventTag></MenuItem></MenuExtensionSubscription></UIExtensionSubscriptionAdd></UIExtensionSubscriptionAddRq></QBXMLSubscriptionMsgsRq></QBXML>";
    EXPECT_EQ(FailureNumber([&] { processor.ProcessSubscription(request); }), platform::processor_errors::kCouldNotStartQuickBooks);
    processor.OpenConnection("", "App");
    EXPECT_EQ(testing::ParseAnswer(processor.ProcessSubscription(request))->Status(), 0);
    EXPECT_NE(platform::ReadFileBytes(company).find("{6B4C3D2E-1111-4F60-9BAC-1D2E3F4A5B6C}"), std::string::npos);
}

}  // namespace
}  // namespace qbsandbox
