// The library's session on QuickBooks through the Web Connector: the QBWC
// stand-in plays the Web Connector over loopback HTTPS, QuickBooks behind
// it being the sandbox host on a copy of the sample company. What the
// library adds and changes reaches the company; an iterator's pages each
// take a round trip of their own.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>

#include "library/framework/Startup.h"
#include "library/names/Customers.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/testing/TestService.h"

namespace quadrel {
namespace {

class WebConnectorSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        if (sample.empty()) GTEST_SKIP() << "the sample company is not installed";
        std::filesystem::copy_file(sample, folder_ / "company.xml");
        environment_.Set("HOME", folder_.Path().string());
        environment_.Set("XDG_CONFIG_HOME", (folder_ / "config").string());
        environment_.Set("QBSANDBOX_QBW_INI", (folder_ / "qbw.ini").string());
        environment_.Set("QBSANDBOX_COMPANY", (folder_ / "company.xml").string());
        // The library connects afresh between steps: each connection joins
        // the update QBWC runs while it lingers.
        service_.options.times.linger = std::chrono::milliseconds(1000);
        service_.options.times.hold = std::chrono::milliseconds(3000);  // QBWC hears the end in its last hold
        // QBWC calls a port the library listens on only once it connects.
        service_.settings.port = webconnector::testing::FreeLoopbackPort();
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [this] { return service_.NewProcessor(); });
        }
        webconnector::testing::StandInOptions options = service_.StandIn(service_.settings.port);
        options.awaitService = std::chrono::seconds(30);
        qbwc_ = std::make_unique<webconnector::testing::QbwcStandIn>(options);
        qbwc_->Start();
        ASSERT_EQ(QuadrelGlobals::QBConnect("", "Quadrel Web Connector tests", 2), 0);
    }

    // Ends the library's session and, after the linger, QBWC's update (one
    // for the whole test); the log of the update.
    webconnector::testing::UpdateLog EndUpdate() {
        QuadrelGlobals::QBConnection()->CloseConnection();
        webconnector::testing::UpdateLog log = qbwc_->Wait();
        EXPECT_TRUE(log.failure.empty()) << log.failure;
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "authenticate"), 1);
        EXPECT_EQ(log.results.back(), 100) << log.lastError;
        return log;
    }

    void TearDown() override {
        if (qbwc_) qbwc_->Stop();
        qbwc_.reset();
        qbsandbox::RegisterSandboxProcessors();
    }

    // The sandbox's answer on the company file as the update left it.
    std::string AskCompany(const std::string& request) const {
        qbsandbox::SandboxProcessor host;
        host.OpenConnection("", "check");
        const std::string ticket = host.BeginSession((folder_ / "company.xml").string(), 0);
        std::string answer = host.ProcessRequest(
            ticket, "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" +
                        request + "</QBXMLMsgsRq></QBXML>");
        host.EndSession(ticket);
        host.CloseConnection();
        return answer;
    }

    platform::TemporaryFolder folder_;
    platform::ScopedEnvironment environment_;
    webconnector::testing::TestService service_{folder_.Path()};
    std::unique_ptr<webconnector::testing::QbwcStandIn> qbwc_;
};

TEST_F(WebConnectorSessionTest, ACustomerAddedAndModifiedReachesTheCompany) {
    auto customers = QuadrelGlobals::Customers();
    auto customer = customers->Add({.Name = "Quill & Ink <Web>", .CompanyName = "Quill & Ink Ltd"});
    ASSERT_EQ(customers->Commit(), 0);
    customer->SetPhone("555-0199");
    ASSERT_EQ(customers->Commit(), 0);
    const webconnector::testing::UpdateLog log = EndUpdate();
    EXPECT_GE(log.requests.size(), 2u);

    pugi::xml_document found;
    ASSERT_TRUE(found.load_string(
        AskCompany("<CustomerQueryRq><FullName>Quill &amp; Ink &lt;Web&gt;</FullName></CustomerQueryRq>").c_str()));
    const pugi::xml_node record = found.select_node("//CustomerRet").node();
    ASSERT_TRUE(record);
    EXPECT_STREQ(record.child_value("CompanyName"), "Quill & Ink Ltd");
    EXPECT_STREQ(record.child_value("Phone"), "555-0199");
}

TEST_F(WebConnectorSessionTest, AnIteratorQueryTakesARoundTripPerPage) {
    Customers pages;
    long total = pages.GetFirst(2);
    int rounds = 1;
    while (true) {
        const long more = pages.GetNext();
        if (more <= 0) break;
        total += more;
        ++rounds;
    }
    const webconnector::testing::UpdateLog log = EndUpdate();
    pugi::xml_document all;
    ASSERT_TRUE(all.load_string(AskCompany("<CustomerQueryRq/>").c_str()));
    const long customers = static_cast<long>(all.select_nodes("//CustomerRet").size());
    ASSERT_GT(customers, 2);
    EXPECT_EQ(total, customers);
    EXPECT_GE(rounds, (customers + 1) / 2);
    long iterated = 0;
    for (const std::string& request : log.requests) iterated += request.find("iterator=\"") != std::string::npos;
    EXPECT_EQ(iterated, rounds + 1);  // the last Continue finds nothing more
}

}  // namespace
}  // namespace quadrel
