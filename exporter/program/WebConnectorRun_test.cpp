// The unattended run against QuickBooks through the Web Connector: the QBWC
// stand-in plays the Web Connector over loopback HTTPS, QuickBooks behind
// it being the sandbox host on the same company, and every export writes
// the same bytes as the run directly against the sandbox host: a large
// company's queries in pages within the Web Connector's limits, a count
// that moves, and a page refused or lost failing the export.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "exporter/readers/testing/SandboxExportTest.h"
#include "library/names/Customers.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/Generator.h"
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

    // The unattended export of `exportType` as comma text, its exit code
    // checked (that it succeeded, or, when `fails`, that it did not).
    std::string ExportText(std::string_view exportType, bool fails = false) {
        const auto output = home_ / "export.csv";
        std::filesystem::remove(output);
        Open({"/AUTORUN", "/TXN=" + std::string(exportType), "/EXPORTFORMAT=CSV", "/NOEXCEL",
              "/FILENAME=" + output.string()});
        model_->Activate();
        if (fails) {
            EXPECT_NE(model_->ExitCode(), kExitOk);
        } else {
            EXPECT_EQ(model_->ExitCode(), kExitOk) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text) << " "
                                                   << ui_.LastStatus();
        }
        quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
        return std::filesystem::exists(output) ? platform::ReadFileBytes(output) : std::string();
    }

    // The same through the Web Connector; the stand-in's update checked
    // (when the export is to succeed) and kept in `log_`.
    std::string ExportThroughWebConnector(std::string_view exportType, bool fails = false) {
        std::string text;
        ThroughWebConnector([&] { text = ExportText(exportType, fails); }, fails);
        return text;
    }

    // `run` with the Web Connector processor as the program's, the stand-in
    // playing QBWC.
    void ThroughWebConnector(const std::function<void()>& run, bool fails = false) {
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
        if (configure_) configure_(options);
        webconnector::testing::QbwcStandIn qbwc(options);
        qbwc.Start();
        run();
        const webconnector::testing::UpdateLog log = log_ = qbwc.Wait();
        qbsandbox::RegisterSandboxProcessors();
        if (fails) return;
        EXPECT_TRUE(log.failure.empty()) << log.failure;
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "authenticate"), 1);
        EXPECT_FALSE(log.requests.empty());
        EXPECT_EQ(log.results.empty() ? -1 : log.results.back(), 100);
        EXPECT_EQ(log.calls.back(), "closeConnection");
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
    std::function<void(webconnector::testing::StandInOptions&)> configure_;  // the stand-in's options
    webconnector::testing::UpdateLog log_;
};

// A generated company of 20,000 invoices, made once for the test program.
const std::string& LargeCompany() {
    static const std::string text = [] {
        qbsandbox::GeneratorOptions options;
        options.seed = 3;
        options.customers = 500;
        options.invoices = 20000;
        options.lines = 3;
        return qbsandbox::GenerateCompany(options);
    }();
    return text;
}

// The requests of the update that hold `element`.
std::vector<std::string> RequestsWith(const webconnector::testing::UpdateLog& log, std::string_view element) {
    std::vector<std::string> found;
    for (const std::string& request : log.requests) {
        if (request.find(element) != std::string::npos) found.push_back(request);
    }
    return found;
}

// QuickBooks that forgets the iterator of a query on its third page, as a
// QuickBooks whose iterator ran out answers.
class ForgettingSandbox : public qbsandbox::SandboxProcessor {
public:
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        std::string asked = request;
        if (request.find("iterator=\"Continue\"") != std::string::npos && ++continued_ == 2) {
            const std::size_t at = asked.find("iteratorID=\"") + 12;
            asked.replace(at, asked.find('"', at) - at, "{forgotten}");
        }
        return qbsandbox::SandboxProcessor::Answer(ticket, asked, pieces);
    }

private:
    int continued_ = 0;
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

TEST_F(WebConnectorRunTest, ALargeCompanyComesInPagesWithinTheWebConnectorsLimits) {
    constexpr std::size_t kLargestBody = std::size_t{2} << 20;
    configure_ = [](webconnector::testing::StandInOptions& options) {
        options.largestBody = kLargestBody;
        options.longestCall = std::chrono::seconds(20);
        options.pacePerRecord = std::chrono::microseconds(2);
    };
    // The generated company stores no report results: the report is the sample's.
    const std::string sample = platform::ReadFileBytes(Company());
    for (const char* exportType : {"Invoice", "Customer List", "Item List", "Transaction Detail Report"}) {
        platform::WriteFileAtomically(Company(), std::string_view(exportType) == "Transaction Detail Report"
                                                     ? sample : LargeCompany());
        const std::string direct = ExportText(exportType);
        ASSERT_FALSE(direct.empty()) << exportType;
        EXPECT_EQ(ExportThroughWebConnector(exportType), direct) << exportType;
        EXPECT_LE(log_.largestBody, kLargestBody) << exportType;
        if (std::string_view(exportType) == "Invoice") {
            const std::vector<std::string> pages = RequestsWith(log_, "<InvoiceQueryRq");
            ASSERT_EQ(pages.size(), 40u);
            EXPECT_NE(pages[0].find("iterator=\"Start\"><MaxReturned>500</MaxReturned>"), std::string::npos)
                << pages[0];
            for (std::size_t i = 1; i < pages.size(); ++i) {
                EXPECT_NE(pages[i].find("iterator=\"Continue\" iteratorID=\""), std::string::npos) << pages[i];
                EXPECT_NE(pages[i].find("<MaxReturned>500</MaxReturned>"), std::string::npos) << pages[i];
            }
        }
        if (std::string_view(exportType) == "Transaction Detail Report") {
            const std::vector<std::string> reports = RequestsWith(log_, "ReportQueryRq");
            ASSERT_FALSE(reports.empty());
            for (const std::string& report : reports) EXPECT_EQ(report.find("iterator"), std::string::npos) << report;
        }
    }
}

// A library client's own queries: every customer (in pages), and the first
// few (its own limit, as it is).
TEST_F(WebConnectorRunTest, ALibraryClientsQueriesGetWhatTheyGetDirectly) {
    service_.settings.pageSize = 5;
    const auto names = [](long maxReturned) {
        const auto connection = quadrel::QuadrelGlobals::QBConnection();
        EXPECT_EQ(connection->Connect("", "client", 2), 0);
        const auto customers = quadrel::QuadrelGlobals::Customers();
        customers->GetAll(maxReturned);
        std::vector<std::string> found;
        for (const auto& customer : *customers) found.push_back(customer->ListID() + " " + customer->FullName());
        connection->CloseConnection();
        return found;
    };
    const std::vector<std::string> every = names(0), first = names(4);
    ASSERT_EQ(every.size(), 17u);
    ASSERT_EQ(first.size(), 4u);
    std::vector<std::string> bridged, bridgedFirst;
    ThroughWebConnector([&] {
        bridged = names(0);
        bridgedFirst = names(4);
    });
    EXPECT_EQ(bridged, every);
    EXPECT_EQ(bridgedFirst, first);
    const std::vector<std::string> queries = RequestsWith(log_, "<CustomerQueryRq");
    ASSERT_EQ(queries.size(), 4u + 1u);
    EXPECT_NE(queries[0].find("iterator=\"Start\"><MaxReturned>5</MaxReturned>"), std::string::npos) << queries[0];
    EXPECT_EQ(queries[4].find("iterator"), std::string::npos) << queries[4];
}

TEST_F(WebConnectorRunTest, TheCountOfAPagedQueryRisesAndQbwcsPercentWithIt) {
    service_.settings.pageSize = 2;  // the sample's seven invoices in four pages
    const std::string direct = ExportText("Invoice");
    ui_.statuses.clear();
    ui_.progress.clear();
    ui_.logged.clear();
    EXPECT_EQ(ExportThroughWebConnector("Invoice"), direct);
    const std::vector<std::string> counts{
        "Receiving Invoice records from QuickBooks: 2 of 7..", "Receiving Invoice records from QuickBooks: 4 of 7..",
        "Receiving Invoice records from QuickBooks: 6 of 7..", "Receiving Invoice records from QuickBooks: 7 of 7.."};
    std::vector<std::string> shown;
    for (const std::string& status : ui_.statuses) {
        if (status.starts_with("Receiving Invoice records from QuickBooks: ")) shown.push_back(status);
    }
    EXPECT_EQ(shown, counts);
    for (const std::string& count : counts) EXPECT_TRUE(ui_.Logged(count)) << count;
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> bar{{2, 7}, {4, 7}, {6, 7}, {7, 7}, {0, 0}};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> invoices;
    for (const auto& step : ui_.progress) {
        if (step.second == 7 || (step.second == 0 && !invoices.empty() && invoices.back().second == 7)) {
            invoices.push_back(step);
        }
    }
    EXPECT_EQ(invoices, bar);
    // QBWC's percent never falls, and is 100 only at the end.
    ASSERT_FALSE(log_.results.empty());
    EXPECT_TRUE(std::is_sorted(log_.results.begin(), log_.results.end()));
    EXPECT_EQ(log_.results.back(), 100);
    EXPECT_LT(log_.results[log_.results.size() - 2], 100);
}

TEST_F(WebConnectorRunTest, APageRefusedOrLostFailsTheExportAndNothingIsWritten) {
    service_.settings.pageSize = 2;
    // QuickBooks no longer knows the iterator on the third page.
    configure_ = [](webconnector::testing::StandInOptions& options) {
        options.quickBooks = [] { return std::make_shared<ForgettingSandbox>(); };
    };
    EXPECT_EQ(ExportThroughWebConnector("Invoice", true), "");
    EXPECT_FALSE(std::filesystem::exists(home_ / "export.csv"));
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_NE(ui_.boxes.back().text.find("3000"), std::string::npos) << ui_.boxes.back().text;
    EXPECT_NE(ui_.boxes.back().text.find("{forgotten}"), std::string::npos) << ui_.boxes.back().text;

    // The connection lost while the third page's answer is sent, before
    // any of it was handed on: the export fails at once, well within the
    // time the service awaits QBWC's next call.
    ui_.boxes.clear();
    service_.options.times.call = std::chrono::seconds(30);
    configure_ = [](webconnector::testing::StandInOptions& options) {
        auto pages = std::make_shared<int>(0);
        options.cutAnswer = [pages](const std::string& request) {
            return request.find("<InvoiceQueryRq") != std::string::npos && ++*pages == 3;
        };
    };
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(ExportThroughWebConnector("Invoice", true), "");
    EXPECT_FALSE(std::filesystem::exists(home_ / "export.csv"));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(15));
    EXPECT_FALSE(log_.failure.empty());
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_NE(ui_.boxes.back().text.find("broke off as it arrived"), std::string::npos) << ui_.boxes.back().text;
}

}  // namespace
}  // namespace tessaly
