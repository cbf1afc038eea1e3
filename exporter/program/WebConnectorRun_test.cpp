// The unattended run against QuickBooks through the Web Connector: the QBWC
// stand-in plays the Web Connector over loopback HTTPS, QuickBooks behind
// it being the sandbox host on the same company, and every export writes
// the same bytes as the run directly against the sandbox host.
#include <gtest/gtest.h>

#include <algorithm>

#include "exporter/readers/testing/SandboxExportTest.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "webconnector/testing/TestService.h"

namespace tessaly {
namespace {

class WebConnectorRunTest : public SandboxExportTest {
protected:
    WebConnectorRunTest() {
        // The program's connections follow one another closely (its
        // start-up, then each retrieval): each joins the update QBWC runs.
        service_.options.times.linger = std::chrono::milliseconds(1000);
        service_.options.times.hold = std::chrono::milliseconds(3000);  // QBWC hears the end in its last hold
    }

    // The unattended export of `exportType` as comma text, its exit code checked.
    std::string ExportText(std::string_view exportType) {
        const auto output = home_ / "export.csv";
        std::filesystem::remove(output);
        Open({"/AUTORUN", "/TXN=" + std::string(exportType), "/EXPORTFORMAT=CSV", "/NOEXCEL",
              "/FILENAME=" + output.string()});
        model_->Activate();
        EXPECT_EQ(model_->ExitCode(), kExitOk) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
        quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
        return std::filesystem::exists(output) ? platform::ReadFileBytes(output) : std::string();
    }

    // The same through the Web Connector; the stand-in's update checked.
    std::string ExportThroughWebConnector(std::string_view exportType) {
        // QBWC calls a port the program listens on only once it connects;
        // each update has a port of its own, so that it never reaches the
        // service of the update before while that one is still closing.
        service_.settings.port = webconnector::testing::FreeLoopbackPort();
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [this] { return service_.NewProcessor(); });
        }
        // The service listens from the program's first connection on; the
        // user presses Update Selected once, and that one update carries
        // every connection of the run.
        webconnector::testing::StandInOptions options = service_.StandIn(service_.settings.port);
        options.awaitService = std::chrono::seconds(30);
        webconnector::testing::QbwcStandIn qbwc(options);
        qbwc.Start();
        std::string text = ExportText(exportType);
        const webconnector::testing::UpdateLog log = qbwc.Wait();
        EXPECT_TRUE(log.failure.empty()) << log.failure;
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "authenticate"), 1);
        EXPECT_FALSE(log.requests.empty());
        EXPECT_EQ(log.results.empty() ? -1 : log.results.back(), 100);
        EXPECT_EQ(log.calls.back(), "closeConnection");
        qbsandbox::RegisterSandboxProcessors();
        return text;
    }

    // The unattended run of invoices against a QBWC the options make: its
    // start (true when the program could start) and, when it started, its
    // exit code; whether it wrote its file.
    bool ExportAgainst(webconnector::testing::StandInOptions options, bool starts, int exitCode = kExitOk) {
        service_.settings.port = webconnector::testing::FreeLoopbackPort();
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [this] { return service_.NewProcessor(); });
        }
        options.port = service_.settings.port;
        options.awaitService = std::chrono::seconds(30);
        webconnector::testing::QbwcStandIn qbwc(options);
        qbwc.Start();
        const auto output = home_ / "export.csv";
        std::filesystem::remove(output);
        MakeModel({"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + output.string()});
        const bool started = model_->Init() == MainWindowModel::InitResult::Ready;
        EXPECT_EQ(started, starts);
        if (started) {
            model_->Activate();
            EXPECT_EQ(model_->ExitCode(), exitCode) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
        }
        quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
        log_ = qbwc.Wait();
        qbsandbox::RegisterSandboxProcessors();
        return std::filesystem::exists(output);
    }

    webconnector::testing::TestService service_{home_.Path()};
    webconnector::testing::UpdateLog log_;
};

// QBWC signing in with a wrong password: the run says so on standard error
// at once, waits on, and ends as a program that could not start (status 5)
// with that reason; nothing written.
TEST_F(WebConnectorRunTest, AWrongPasswordIsSaidAndEndsTheRunWithItsReason) {
    service_.settings.wait = std::chrono::seconds(2);
    webconnector::testing::StandInOptions options = service_.StandIn(0);
    options.password = "not the password";
    EXPECT_FALSE(ExportAgainst(options, false));
    EXPECT_EQ(log_.authenticateAnswer, "nvu");
    const std::string url = "https://localhost:" + std::to_string(service_.settings.port) + "/qbwc";
    EXPECT_NE(std::find(ui_.logged.begin(), ui_.logged.end(), webconnector::WrongPasswordMessage(url)),
              ui_.logged.end());
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_NE(ui_.boxes.back().text.find("does not match (QBWC1040"), std::string::npos) << ui_.boxes.back().text;
}

// A retrieval whose answer is cut off half way fails the run; nothing is written.
TEST_F(WebConnectorRunTest, ARetrievalCutOffWritesNothing) {
    webconnector::testing::StandInOptions options = service_.StandIn(0);
    options.cutAnswer = [](const std::string& request) { return request.find("<InvoiceQueryRq") != std::string::npos; };
    EXPECT_FALSE(ExportAgainst(options, true, kExitFailed));
    EXPECT_FALSE(log_.failure.empty());
}

TEST_F(WebConnectorRunTest, ExportsWriteTheSameBytesAsAgainstTheSandbox) {
    for (const char* exportType : {"Invoice", "Customer List", "Transaction Detail Report"}) {
        const std::string direct = ExportText(exportType);
        ASSERT_FALSE(direct.empty()) << exportType;
        EXPECT_EQ(ExportThroughWebConnector(exportType), direct) << exportType;
    }
}

}  // namespace
}  // namespace tessaly
