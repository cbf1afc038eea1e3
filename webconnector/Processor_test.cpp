// The Web Connector processor against the QBWC stand-in over loopback
// HTTPS, QuickBooks being the sandbox host on a copy of the sample company.
// The service runs by the test's clock: its linger, hold, long poll, call
// time and waits pass only where a test moves the clock on, and every
// other wait is for an event.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/SessionWait.h"
#include "sandbox/Generator.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/testing/TestClock.h"
#include "webconnector/testing/TestService.h"

namespace webconnector {
namespace {

using testing::QbwcStandIn;
using testing::UpdateLog;

constexpr const char* kHostQuery =
    "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
    "<HostQueryRq requestID=\"1\"/></QBXMLMsgsRq></QBXML>";

class ProcessorTest : public ::testing::Test {
protected:
    ProcessorTest() {
        std::filesystem::copy_file(qbsandbox::DefaultSampleCompany(), folder_ / "company.xml");
        environment_.Set("HOME", folder_.Path().string());
        environment_.Set("XDG_CONFIG_HOME", (folder_ / "config").string());
        environment_.Set("QBSANDBOX_QBW_INI", (folder_ / "qbw.ini").string());
        environment_.Set("QBSANDBOX_COMPANY", (folder_ / "company.xml").string());
        service_.options.clock = clock_;
    }
    ~ProcessorTest() override { platform::SetSessionWaitObserver({}); }
    void TearDown() override {
        EXPECT_TRUE(clock_->LetGo()) << "the test waited on a deadline of the service that it never moved past";
    }

    // The processor open, and the stand-in started on it.
    void Open() {
        processor_ = service_.NewProcessor();
        processor_->OpenConnection("", "test");
        qbwc_ = std::make_unique<QbwcStandIn>(standIn());
    }
    testing::StandInOptions standIn() const { return service_.StandIn(processor_->Port()); }
    // QBWC's update starts once the session's start waits for it (as the
    // user presses Update Selected when the program says so), never before
    // the program is ready for it, however slow the machine.
    void StartQbwcWhenAwaited() {
        auto started = std::make_shared<std::atomic<bool>>(false);
        platform::SetSessionWaitObserver([this, started](const std::string&) {
            if (!started->exchange(true)) qbwc_->Start();
            return true;
        });
    }
    // The program's work is over: QBWC is told so once the linger after it
    // has run out. The update's log.
    UpdateLog Lingered() {
        clock_->Advance(service_.options.times.linger);
        return qbwc_->Wait();
    }

    const std::shared_ptr<testing::TestClock> clock_ = std::make_shared<testing::TestClock>();
    platform::TemporaryFolder folder_;
    platform::ScopedEnvironment environment_;
    testing::TestService service_{folder_.Path()};
    std::shared_ptr<WebConnectorProcessor> processor_;
    std::unique_ptr<QbwcStandIn> qbwc_;
};

TEST_F(ProcessorTest, ASessionTakesQuickBooksFactsFromQbwcAndEndsWithDoneAndClose) {
    Open();
    std::vector<std::string> shown;
    platform::SetSessionWaitObserver([&shown](const std::string& message) {
        shown.push_back(message);
        return true;
    });
    qbwc_->Start();
    const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Waiting for QuickBooks Web Connector on https://localhost:" +
                                 std::to_string(processor_->Port()) +
                                 "/qbwc: run Update Selected in the Web Connector on the QuickBooks computer");
    EXPECT_EQ(processor_->GetCurrentCompanyFileName(ticket),
              std::filesystem::weakly_canonical(folder_ / "company.xml").string());
    const std::vector<std::string> versions = processor_->QBXMLVersionsForSession(ticket);
    ASSERT_FALSE(versions.empty());
    EXPECT_EQ(versions.back(), "13.0");
    EXPECT_EQ(processor_->MajorVersion(), 13);
    EXPECT_EQ(processor_->MinorVersion(), 0);

    const std::string host = processor_->ProcessRequest(ticket, kHostQuery);
    EXPECT_NE(host.find("<HostRet>"), std::string::npos) << host;
    const std::string again = platform::JoinPieces(processor_->ProcessRequestInPieces(ticket, kHostQuery));
    EXPECT_EQ(again, host);
    processor_->EndSession(ticket);
    processor_->CloseConnection();

    const UpdateLog log = Lingered();
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    const std::vector<std::string> start(log.calls.begin(), log.calls.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{"serverVersion", "clientVersion", "authenticate", "sendRequestXML"}));
    EXPECT_EQ(log.authenticateAnswer, "");
    EXPECT_EQ(log.requests, (std::vector<std::string>{kHostQuery, kHostQuery}));
    ASSERT_EQ(log.results.size(), 2u);
    EXPECT_GE(log.results[0], 0);
    EXPECT_LT(log.results[0], 100);
    EXPECT_EQ(log.results[1], 100);
    EXPECT_EQ(log.calls.back(), "closeConnection");
    EXPECT_EQ(log.closeAnswer, "Complete");
}

TEST_F(ProcessorTest, BetweenRequestsQbwcIsKeptInItsSessionByNoOp) {
    // An answer is not held and a request not awaited: between requests
    // QBWC hears "" and NoOp at once, and calls again after its pause.
    service_.options.times.hold = Milliseconds(0);
    service_.options.times.longPoll = Milliseconds(0);
    Open();
    std::mutex mutex;
    std::condition_variable changed;
    int noOps = 0;
    testing::StandInOptions options = standIn();
    options.answered = [&](const std::string& method) {
        if (method != "getLastError") return;
        std::lock_guard lock(mutex);
        ++noOps;
        changed.notify_all();
    };
    qbwc_ = std::make_unique<QbwcStandIn>(options);
    qbwc_->Start();
    const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    processor_->ProcessRequest(ticket, kHostQuery);
    {
        std::unique_lock lock(mutex);
        const int before = noOps;
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return noOps > before; }))
            << "QBWC heard no NoOp after the answer";
    }
    EXPECT_NE(processor_->ProcessRequest(ticket, kHostQuery).find("<HostRet>"), std::string::npos);
    processor_->EndSession(ticket);
    processor_->CloseConnection();
    const UpdateLog log = Lingered();
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    EXPECT_GE(std::count(log.calls.begin(), log.calls.end(), "getLastError"), 1);
    EXPECT_EQ(log.requests.size(), 2u);
    EXPECT_EQ(log.calls.back(), "closeConnection");
}

TEST_F(ProcessorTest, AnHresultOfQuickBooksIsRaisedWithQbwcsNumberAndMessage) {
    Open();
    testing::StandInOptions options = standIn();
    options.failRequest = [](const std::string& request) -> std::optional<testing::QuickBooksFailure> {
        if (request.find("<Broken") == std::string::npos) return std::nullopt;
        return testing::QuickBooksFailure{"0x80040400",
                                          "QuickBooks found an error when parsing the provided XML text stream."};
    };
    qbwc_ = std::make_unique<QbwcStandIn>(options);
    qbwc_->Start();
    const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    try {
        processor_->ProcessRequest(ticket, "<Broken/>");
        ADD_FAILURE() << "no error raised";
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), 0x80040400u);
        EXPECT_EQ(error.Description(), "QuickBooks found an error when parsing the provided XML text stream.");
    }
    // The session goes on.
    EXPECT_NE(processor_->ProcessRequest(ticket, kHostQuery).find("<HostRet>"), std::string::npos);
    processor_->CloseConnection();
    EXPECT_TRUE(Lingered().failure.empty());
}

struct ConnectionFailureCase {
    const char* hresult;
    const char* message;
    std::uint32_t number;
    const char* begins;
};

class ConnectionFailureTest : public ProcessorTest, public ::testing::WithParamInterface<ConnectionFailureCase> {};

TEST_P(ConnectionFailureTest, BeginSessionFailsAsQuickBooksOwnFailureDoes) {
    const ConnectionFailureCase& c = GetParam();
    Open();
    testing::StandInOptions options = standIn();
    options.connectionFailure = testing::QuickBooksFailure{c.hresult, c.message};
    qbwc_ = std::make_unique<QbwcStandIn>(options);
    qbwc_->Start();
    try {
        processor_->BeginSession("", platform::kOpenModeDontCare);
        ADD_FAILURE() << "BeginSession did not fail";
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), c.number);
        EXPECT_EQ(error.Description().rfind(c.begins, 0), 0u) << error.Description();
        EXPECT_NE(error.Description().find(c.hresult), std::string::npos) << error.Description();
    }
    processor_->CloseConnection();
    const UpdateLog log = qbwc_->Wait();
    EXPECT_EQ(log.connectionErrorAnswer, "done");
    EXPECT_EQ(log.calls.back(), "closeConnection");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectionFailureTest,
    ::testing::Values(
        ConnectionFailureCase{"0x80040408", "Could not start QuickBooks.", 0x80040408, "Could not start QuickBooks."},
        ConnectionFailureCase{"0x80040417", "If the QuickBooks company data file is not open, a call ...", 0x80040417,
                              "If the QuickBooks company data file is not open"},
        ConnectionFailureCase{"0x80040401", "Could not access QuickBooks.", 0x80040408, "Could not start QuickBooks."}));

TEST_F(ProcessorTest, AWaitWithoutQbwcEndsAfterItsTimeOrWhenTheUserCancels) {
    service_.settings.wait = std::chrono::seconds(1);
    Open();
    // The wait's time passes while it is shown.
    platform::SetSessionWaitObserver([this](const std::string&) {
        clock_->Advance(service_.settings.wait);
        return true;
    });
    try {
        processor_->BeginSession("", platform::kOpenModeDontCare);
        ADD_FAILURE() << "no error";
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), 0x80040401u);
        EXPECT_NE(error.Description().find("did not call https://localhost:"), std::string::npos) << error.Description();
        EXPECT_NE(error.Description().find("within 1 seconds"), std::string::npos) << error.Description();
    }
    int asked = 0;
    platform::SetSessionWaitObserver([&asked](const std::string&) { return ++asked < 2; });
    try {
        processor_->BeginSession("", platform::kOpenModeDontCare);
        ADD_FAILURE() << "no error";
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), 0x80040401u);
        EXPECT_NE(error.Description().find("cancelled by the user"), std::string::npos) << error.Description();
    }
    EXPECT_EQ(asked, 2);
    processor_->CloseConnection();
}

TEST_F(ProcessorTest, ASecondProcessorJoinsTheRunningSessionAndSubscriptionsAreRefused) {
    Open();
    qbwc_->Start();
    const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    auto second = service_.NewProcessor();
    second->OpenConnection("", "auto-numbering");
    EXPECT_EQ(second->Port(), processor_->Port());
    const std::string secondTicket = second->BeginSession("", platform::kOpenModeDontCare);
    EXPECT_NE(second->ProcessRequest(secondTicket, kHostQuery).find("<HostRet>"), std::string::npos);
    try {
        second->ProcessSubscription("<QBXML/>");
        ADD_FAILURE() << "a subscription was taken";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find("Subscriptions cannot reach QuickBooks"), std::string::npos);
    }
    second.reset();  // let go without ending: the first session goes on
    EXPECT_NE(processor_->ProcessRequest(ticket, kHostQuery).find("<HostRet>"), std::string::npos);
    processor_->CloseConnection();
    EXPECT_EQ(Lingered().results.back(), 100);
}

// The program's own sequence: it closes its connection and connects afresh
// between steps. The update lingers after the first close, so the second
// connection, made at the linger's last moment, joins it; only after the
// linger past the last close is QBWC told it is done.
TEST_F(ProcessorTest, AConnectionWithinTheLingerJoinsTheUpdateTheLastCloseLetLinger) {
    service_.options.times.linger = std::chrono::milliseconds(1500);
    service_.options.times.hold = std::chrono::milliseconds(3000);  // QBWC hears the end in its last hold
    Open();
    qbwc_->Start();
    std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    EXPECT_NE(processor_->ProcessRequest(ticket, kHostQuery).find("<HostRet>"), std::string::npos);
    processor_->EndSession(ticket);
    processor_->CloseConnection();
    clock_->Advance(service_.options.times.linger - std::chrono::milliseconds(1));

    processor_ = service_.NewProcessor();
    processor_->OpenConnection("", "retrieval");
    ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    EXPECT_NE(processor_->ProcessRequest(ticket, kHostQuery).find("<HostRet>"), std::string::npos);
    processor_->EndSession(ticket);
    processor_->CloseConnection();

    const UpdateLog log = Lingered();
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "authenticate"), 1);
    EXPECT_EQ(log.requests, (std::vector<std::string>{kHostQuery, kHostQuery}));
    ASSERT_EQ(log.results.size(), 2u);
    EXPECT_LT(log.results[0], 100);
    EXPECT_EQ(log.results[1], 100);
    EXPECT_EQ(log.calls.back(), "closeConnection");
    EXPECT_EQ(log.closeAnswer, "Complete");
}

// The end of a process whose update lingers: QBWC is told at once that the
// work is done, not after the linger. The process is this test program run
// again for this test alone, with the variable below naming the port; its
// clock stands, so that its linger never runs out, and it ends within a
// minute (a wide bound: a process of its own, on a loaded machine).
constexpr const char* kLingeringChild = "QUADREL_TEST_LINGERING_CHILD_PORT";

TEST_F(ProcessorTest, TheEndOfTheProcessTellsALingeringUpdateItIsDone) {
    if (const char* port = std::getenv(kLingeringChild)) {
        testing::TestService child(folder_.Path(), false);
        child.settings.port = static_cast<std::uint16_t>(std::atoi(port));
        child.options.clock = clock_;
        auto processor = child.NewProcessor();
        processor->OpenConnection("", "ending");
        const std::string ticket = processor->BeginSession("", platform::kOpenModeDontCare);
        processor->ProcessRequest(ticket, kHostQuery);
        processor->EndSession(ticket);
        processor->CloseConnection();
        std::exit(0);
    }
    testing::TestService service(folder_.Path(), false);
    const std::uint16_t port = testing::FreeLoopbackPort();
    testing::StandInOptions options = service.StandIn(port);
    options.awaitService = std::chrono::seconds(30);
    QbwcStandIn qbwc(options);
    qbwc.Start();
    environment_.Set(kLingeringChild, std::to_string(port));
    const std::string filter =
        "--gtest_filter=" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::vector<char*> argv{const_cast<char*>("webconnector_test"), const_cast<char*>(filter.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ), 0);
    std::future<int> ended = std::async(std::launch::async, [child] {
        int status = 0;
        return waitpid(child, &status, 0) == child ? status : -1;
    });
    if (ended.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ::kill(child, SIGKILL);
        ADD_FAILURE() << "the program did not end within a minute: its end waited for its update";
    }
    const int status = ended.get();
    const UpdateLog log = qbwc.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    EXPECT_EQ(log.requests, (std::vector<std::string>{kHostQuery}));
    EXPECT_EQ(log.calls.back(), "closeConnection");
    EXPECT_EQ(log.closeAnswer, "Complete");
}

TEST_F(ProcessorTest, TheAuthorisationPreferencesGoIntoTheQwcFile) {
    Open();
    processor_->AuthPreferences().PutIsReadOnly(true);
    processor_->AuthPreferences().PutPersonalDataPref(1);
    processor_->AuthPreferences().PutUnattendedModePref(1);
    processor_->AuthPreferences().PutAuthFlags(0xF);
    qbwc_->Start();
    const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    const std::string qwc = platform::ReadFileBytes(service_.options.qwcFile);
    for (const char* element : {"<IsReadOnly>true</IsReadOnly>", "<PersonalDataPref>pdpRequired</PersonalDataPref>",
                                "<UnattendedModePref>umpRequired</UnattendedModePref>", "<AuthFlags>0xF</AuthFlags>",
                                "<OwnerID>{8A2B6C10-4D7E-4F21-9B3A-5C6D7E8F9012}</OwnerID>"}) {
        EXPECT_NE(qwc.find(element), std::string::npos) << element << "\n" << qwc;
    }
    EXPECT_TRUE(processor_->AuthPreferences().WasAuthPreferencesObeyed());
    processor_->EndSession(ticket);
    processor_->CloseConnection();
    Lingered();
}

// The size and digest (FNV-1a) of a text given in pieces, to compare
// answers without a copy of either.
struct Digest {
    std::size_t size = 0;
    std::uint64_t value = 1469598103934665603ull;
    void Add(const std::string& piece) {
        size += piece.size();
        for (const char c : piece) value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
};

// The sandbox host noting the size and digest of each answer it gives,
// the pieces it hands over as it writes them with the rest.
class NotingSandbox : public qbsandbox::SandboxProcessor {
public:
    explicit NotingSandbox(std::vector<std::pair<std::size_t, std::uint64_t>>& noted) : noted_(noted) {}
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        class Noting final : public platform::ResponseSink {
        public:
            Noting(platform::ResponseSink& to, Digest& digest) : to_(to), digest_(digest) {}
            void Take(std::string&& piece) override {
                digest_.Add(piece);
                to_.Take(std::move(piece));
            }

        private:
            platform::ResponseSink& to_;
            Digest& digest_;
        };
        Digest digest;
        std::optional<Noting> noting;
        if (pieces != nullptr) noting.emplace(*pieces, digest);
        platform::ResponsePieces rest = SandboxProcessor::Answer(ticket, request, noting ? &*noting : nullptr);
        for (const std::string& piece : rest) digest.Add(piece);
        noted_.emplace_back(digest.size, digest.value);
        return rest;
    }

private:
    std::vector<std::pair<std::size_t, std::uint64_t>>& noted_;
};

// Queries through the bridge get what the sandbox host answers directly,
// in pages or as they were asked; also with each answer handed to the
// exchange in pieces of a kilobyte as QBWC's call brings it in, while the
// next page is fetched ahead.
TEST_F(ProcessorTest, QueriesThroughTheBridgeGetWhatTheyGetDirectly) {
    service_.settings.pageSize = 5;
    for (const std::size_t piece : {ServiceLimits{}.answerPiece, std::size_t{1} << 10}) {
        SCOPED_TRACE("answers in pieces of " + std::to_string(piece) + " bytes");
        service_.options.limits.answerPiece = piece;
        Open();
        qbwc_->Start();
        const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
        const auto set = [](const std::string& request) {
            return "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" +
                   request + "</QBXMLMsgsRq></QBXML>";
        };
        qbsandbox::SandboxProcessor direct;
        direct.OpenConnection("", "direct");
        const std::string directTicket = direct.BeginSession("", platform::kOpenModeDontCare);
        struct Case {
            std::string request;
            bool paged;
        };
        const Case cases[] = {
            {set("<CustomerQueryRq requestID=\"1\"/>"), true},
            {set("<InvoiceQueryRq requestID=\"2\"><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>"), true},
            {set("<CustomerQueryRq requestID=\"3\"><MaxReturned>4</MaxReturned></CustomerQueryRq>"), false},
            {set("<CustomerQueryRq requestID=\"4\" iterator=\"Start\"><MaxReturned>3</MaxReturned>"
                 "</CustomerQueryRq>"), false},
        };
        for (const Case& c : cases) {
            std::string bridged = processor_->ProcessRequest(ticket, c.request);
            std::string expected = direct.ProcessRequest(directTicket, c.request);
            // The caller's own iterator is its own: QuickBooks' id for it comes back (each session names its own).
            for (std::string* text : {&bridged, &expected}) {
                const std::size_t at = text->find("iteratorID=\"");
                if (at != std::string::npos) text->erase(at, text->find('"', at + 12) + 1 - at);
            }
            EXPECT_EQ(bridged, expected) << c.request;
            if (c.paged) {
                EXPECT_EQ(bridged.find("iteratorRemainingCount"), std::string::npos) << bridged;
            }
        }
        direct.EndSession(directTicket);
        direct.CloseConnection();
        processor_->EndSession(ticket);
        processor_->CloseConnection();
        const UpdateLog log = Lingered();
        EXPECT_TRUE(log.failure.empty()) << log.failure;
        // The sample's 17 customers in four pages, its 7 invoices in two; the
        // caller's own limit and iterator as they were.
        ASSERT_EQ(log.requests.size(), 4u + 2u + 1u + 1u);
        EXPECT_NE(log.requests[0].find("iterator=\"Start\"><MaxReturned>5</MaxReturned>"), std::string::npos);
        EXPECT_EQ(log.requests[6], cases[2].request);
        EXPECT_EQ(log.requests[7], cases[3].request);
        processor_.reset();
    }
}

TEST_F(ProcessorTest, AnAnswerOfAHundredThousandInvoicesComesThroughWhole) {
    if (testing::kUnderThreadSanitizer) GTEST_SKIP() << "a company of this size takes ThreadSanitizer's build minutes";
    service_.settings.pageSize = 0;  // no pages: the whole answer streams through the bridge
    qbsandbox::GeneratorOptions options;
    options.invoices = 100000;
    options.lines = 1;
    platform::WriteFileAtomically(folder_ / "company.xml", qbsandbox::GenerateCompany(options));
    Open();
    std::vector<std::pair<std::size_t, std::uint64_t>> noted;
    testing::StandInOptions standInOptions = standIn();
    standInOptions.quickBooks = [&noted] { return std::make_shared<NotingSandbox>(noted); };
    qbwc_ = std::make_unique<QbwcStandIn>(standInOptions);
    qbwc_->Start();
    const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    const platform::ResponsePieces bridged = processor_->ProcessRequestInPieces(
        ticket, "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                "<InvoiceQueryRq requestID=\"1\"><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>"
                "</QBXMLMsgsRq></QBXML>");
    processor_->EndSession(ticket);
    processor_->CloseConnection();
    EXPECT_TRUE(Lingered().failure.empty());

    std::size_t invoices = 0, size = 0;
    for (const std::string& piece : bridged) {
        size += piece.size();
        for (std::size_t at = piece.find("<InvoiceRet>"); at != std::string::npos; at = piece.find("<InvoiceRet>", at + 1)) {
            ++invoices;
        }
    }
    EXPECT_EQ(invoices, 100000u);
    ASSERT_EQ(noted.size(), 2u);  // the host, company and preferences answer, then the invoices
    EXPECT_EQ(size, noted[1].first);
    Digest digest;
    for (const std::string& piece : bridged) digest.Add(piece);
    EXPECT_EQ(digest.value, noted[1].second);
}

// What the stand-in's QBWC did when the program's side failed: a negative
// answer, getLastError saying why, and no "Complete".
void ExpectToldFailure(const UpdateLog& log, const std::string& why) {
    ASSERT_FALSE(log.results.empty()) << log.failure;
    EXPECT_LT(log.results.back(), 0);
    EXPECT_NE(log.lastError.find(why), std::string::npos) << log.lastError;
    EXPECT_EQ(log.lastError.find("Done"), std::string::npos) << log.lastError;
    EXPECT_NE(log.closeAnswer, "Complete");
    EXPECT_EQ(log.calls.back(), "closeConnection");
}

// QuickBooks busy on the requests `holds` says yes to, until the test lets
// them go (a minute at most, then it answers): as it takes one, the time
// the program has waited for its answer passes the second after which the
// wait is shown. For the stand-in's failRequest (it fails none).
class BusyQuickBooks {
public:
    BusyQuickBooks(testing::TestClock& clock, std::function<bool(const std::string& request)> holds)
        : clock_(clock), holds_(std::move(holds)) {}

    std::optional<testing::QuickBooksFailure> operator()(const std::string& request) {
        if (!holds_(request)) return std::nullopt;
        clock_.Advance(kAnswerWaitShown);
        std::unique_lock lock(mutex_);
        ++holding_;
        changed_.wait_for(lock, std::chrono::minutes(1), [this] { return let_go_; });
        --holding_;
        return std::nullopt;
    }
    // Whether it holds a request now.
    bool Holding() {
        std::lock_guard lock(mutex_);
        return holding_ > 0;
    }
    void LetGo() {
        std::lock_guard lock(mutex_);
        let_go_ = true;
        changed_.notify_all();
    }

private:
    testing::TestClock& clock_;
    const std::function<bool(const std::string& request)> holds_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int holding_ = 0;
    bool let_go_ = false;
};

// QBWC's call broken off, or QBWC gone: the program's request fails at once
// or within the call time, saying what broke; the next update is a new one
// and carries a retry.
struct BrokenUpdateCase {
    const char* what;
    enum Break { kCut, kGone, kAskedAgain } how;  // the answer's call cut off half way; QBWC silent; a lost answer
    const char* says;                           // in the request's error
};

class BrokenUpdateTest : public ProcessorTest, public ::testing::WithParamInterface<BrokenUpdateCase> {};

TEST_P(BrokenUpdateTest, TheRequestFailsSayingWhatBrokeAndTheNextUpdateStartsAfresh) {
    const BrokenUpdateCase& c = GetParam();
    service_.options.times.call = std::chrono::milliseconds(5000);  // QBWC's next call is awaited this long
    service_.options.limits.readTimeout = std::chrono::milliseconds(2000);
    Open();
    testing::StandInOptions options = standIn();
    const auto broken = [](const std::string& request) { return request.find("<!--Broken-->") != std::string::npos; };
    switch (c.how) {
        case BrokenUpdateCase::kCut: options.cutAnswer = broken; break;
        case BrokenUpdateCase::kGone:
            // QBWC calls no more after it took the request: the call time runs out.
            options.vanishAfter = [this, broken](const std::string& request) {
                if (!broken(request)) return false;
                clock_->Advance(service_.options.times.call);
                return true;
            };
            break;
        case BrokenUpdateCase::kAskedAgain: options.askAgain = broken; break;
    }
    qbwc_ = std::make_unique<QbwcStandIn>(options);
    StartQbwcWhenAwaited();
    std::string ticket;
    try {
        ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    } catch (const quadrel::Error& error) {
        const UpdateLog log = qbwc_->Wait();
        FAIL() << error.Description() << " QBWC's update: " << log.failure << " (authenticate: \""
               << log.authenticateAnswer << "\", " << log.calls.size() << " calls)";
    }
    EXPECT_NE(processor_->ProcessRequest(ticket, kHostQuery).find("<HostRet>"), std::string::npos);
    const Clock::time_point asked = clock_->Now();
    try {
        std::string request = kHostQuery;
        processor_->ProcessRequest(ticket, request.insert(request.find("<HostQueryRq"), "<!--Broken-->"));
        ADD_FAILURE() << "the request went through";
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), platform::processor_errors::kCouldNotAccessQuickBooks);
        EXPECT_NE(error.Description().find(c.says), std::string::npos) << error.Description();
    }
    EXPECT_LE(clock_->Now() - asked, service_.options.times.call);
    const UpdateLog broke = qbwc_->Wait();
    EXPECT_EQ(broke.vanished, c.how == BrokenUpdateCase::kGone);
    if (c.how == BrokenUpdateCase::kAskedAgain) {
        EXPECT_NE(broke.lastError.find("without answering the last one"), std::string::npos) << broke.lastError;
        EXPECT_EQ(broke.closeAnswer, broke.lastError);
    }
    processor_->EndSession(ticket);
    processor_->CloseConnection();

    // The next update has a ticket of its own, and a retry goes through it.
    Open();
    StartQbwcWhenAwaited();
    const std::string retry = processor_->BeginSession("", platform::kOpenModeDontCare);
    EXPECT_NE(processor_->ProcessRequest(retry, kHostQuery).find("<HostRet>"), std::string::npos);
    processor_->EndSession(retry);
    processor_->CloseConnection();
    const UpdateLog log = Lingered();
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    EXPECT_EQ(log.authenticateAnswer, "");
    EXPECT_NE(log.ticket, broke.ticket);
    EXPECT_EQ(log.results.back(), 100);
    EXPECT_EQ(log.closeAnswer, "Complete");
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, BrokenUpdateTest,
    ::testing::Values(
        BrokenUpdateCase{"cut", BrokenUpdateCase::kCut, "QuickBooks' answer broke off as it arrived"},
        BrokenUpdateCase{"gone", BrokenUpdateCase::kGone, "stopped calling for 5 seconds after it asked for a request"},
        BrokenUpdateCase{"askedAgain", BrokenUpdateCase::kAskedAgain, "asked for a new request without answering"}),
    [](const ::testing::TestParamInfo<BrokenUpdateCase>& info) { return std::string(info.param.what); });

// The program's side failing reaches QBWC as a failure: QuickBooks refusing
// a request (an HRESULT) that ends the program's work, and a program that
// stops reading an answer (cancelled) and lets its processor go.
TEST_F(ProcessorTest, AProgramsFailureIsToldToQbwcAsOne) {
    struct Cancelling final : platform::ResponseSink {
        void Take(std::string&&) override { throw std::runtime_error("the retrieval was cancelled by the user"); }
    };
    struct Case {
        const char* what;
        bool cancel;
        const char* told;
    };
    for (const Case& c : {Case{"hresult", false, "(0x80040400): QuickBooks found an error when parsing"},
                          Case{"cancel", true, "the retrieval was cancelled by the user"}}) {
        SCOPED_TRACE(c.what);
        Open();
        testing::StandInOptions options = standIn();
        options.failRequest = [](const std::string& request) -> std::optional<testing::QuickBooksFailure> {
            if (request.find("<Broken") == std::string::npos) return std::nullopt;
            return testing::QuickBooksFailure{"0x80040400", std::string(platform::processor_errors::kParseErrorText)};
        };
        qbwc_ = std::make_unique<QbwcStandIn>(options);
        qbwc_->Start();
        const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
        if (c.cancel) {
            Cancelling cancelling;
            EXPECT_THROW(processor_->ProcessRequestInto(ticket, kHostQuery, cancelling), std::runtime_error);
        } else {
            EXPECT_THROW(processor_->ProcessRequest(ticket, "<Broken/>"), quadrel::Error);
        }
        const Clock::time_point let = clock_->Now();
        processor_.reset();  // let go, its session open
        const UpdateLog log = qbwc_->Wait();
        EXPECT_EQ(clock_->Now(), let);  // told at once, not after the linger
        ExpectToldFailure(log, c.told);
    }
}

// A wrong password: the waiting program is told at once, and waits on for
// a right one; a wait that ends meanwhile says why.
TEST_F(ProcessorTest, AWrongPasswordIsToldToTheWaitingProgram) {
    service_.settings.wait = std::chrono::seconds(5);
    Open();
    testing::StandInOptions wrong = standIn();
    wrong.password = "Tr0ub4dor&3";
    QbwcStandIn wrongQbwc(wrong);
    // What the wait showed, and when; QBWC calls once the wait has begun.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<Clock::time_point, std::string>> shown;
    platform::SetSessionWaitObserver([&](const std::string& text) {
        std::lock_guard lock(mutex);
        if (shown.empty() || shown.back().second != text) shown.emplace_back(clock_->Now(), text);
        changed.notify_all();
        return true;
    });
    const auto waitShown = [&](std::size_t texts) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return shown.size() >= texts; });
    };
    std::optional<Clock::time_point> rejected;  // the end of QBWC's update, just after its "nvu"
    {
        std::jthread qbwc([&] {
            ASSERT_TRUE(waitShown(1));
            EXPECT_EQ(wrongQbwc.RunUpdate().authenticateAnswer, "nvu");
            rejected = clock_->Now();
            // Told while it lasts, the wait runs out.
            EXPECT_TRUE(waitShown(2)) << "the wait did not tell of the wrong password";
            clock_->Advance(service_.settings.wait);
        });
        try {
            processor_->BeginSession("", platform::kOpenModeDontCare);
            ADD_FAILURE() << "a session began";
        } catch (const quadrel::Error& error) {
            EXPECT_NE(error.Description().find("only with a user name or password that does not match (QBWC1040"),
                      std::string::npos) << error.Description();
        }
    }
    ASSERT_TRUE(rejected);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].second.rfind("Waiting for QuickBooks Web Connector", 0), 0u);
    const std::string url = "https://localhost:" + std::to_string(processor_->Port()) + "/qbwc";
    EXPECT_EQ(shown[1].second, WrongPasswordMessage(url));
    EXPECT_LT(shown[1].first, *rejected + std::chrono::seconds(2));

    // Told, the wait goes on until a right password comes. The next
    // processor opens before this one is let go, so that it is served by
    // the same service whatever the time between.
    service_.settings.wait = std::chrono::seconds(30);
    const std::shared_ptr<WebConnectorProcessor> next = service_.NewProcessor();
    next->OpenConnection("", "test");
    processor_ = next;
    {
        std::lock_guard lock(mutex);
        shown.clear();
    }
    std::string ticket;
    {
        std::jthread again([&] {
            ASSERT_TRUE(waitShown(1));
            wrongQbwc.RunUpdate();
            clock_->Advance(SignIns::kLongestDelay);  // the address may sign in again
            qbwc_->Start();
        });
        ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().second.rfind("The QuickBooks Web Connector called", 0), 0u);
    processor_->EndSession(ticket);
    processor_->CloseConnection();
    EXPECT_EQ(Lingered().closeAnswer, "Complete");
}

// A request whose answer QBWC never brings (QuickBooks busy on it) shows
// its wait after a second, and the wait's cancel (the window's close, in a
// window) gives it up at once; the processor let go then ends without
// waiting on QBWC, and QBWC hears of the failure on its next call.
TEST_F(ProcessorTest, ARequestLongInComingIsGivenUpByItsWaitsCancel) {
    Open();
    BusyQuickBooks busy(*clock_, [](const std::string& request) { return request.find("<!--Held-->") != std::string::npos; });
    testing::StandInOptions options = standIn();
    options.failRequest = std::ref(busy);
    qbwc_ = std::make_unique<QbwcStandIn>(options);
    qbwc_->Start();
    const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    const std::string url = "https://localhost:" + std::to_string(processor_->Port()) + "/qbwc";
    std::optional<Clock::time_point> shown;
    platform::SetSessionWaitObserver([&](const std::string& text) {
        if (text != AnswerWaitMessage(url)) return true;
        shown = clock_->Now();
        return false;  // the user closes the window
    });
    std::string request = kHostQuery;
    request.insert(request.find("<HostQueryRq"), "<!--Held-->");
    const Clock::time_point asked = clock_->Now();
    try {
        processor_->ProcessRequest(ticket, request);
        ADD_FAILURE() << "the request went through";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find("cancelled by the user"), std::string::npos) << error.Description();
    }
    EXPECT_TRUE(busy.Holding()) << "the request waited for QuickBooks' answer";
    ASSERT_TRUE(shown.has_value()) << "the wait was never shown";
    EXPECT_GE(*shown - asked, kAnswerWaitShown);
    EXPECT_EQ(clock_->Now(), *shown);  // given up at once
    platform::SetSessionWaitObserver({});
    processor_.reset();
    EXPECT_EQ(clock_->Now(), *shown);  // no wait on QBWC ran out
    busy.LetGo();
    ExpectToldFailure(qbwc_->Wait(), "cancelled by the user");
}

// A request QuickBooks refuses inside its answer (the program's export
// fails on it) ends QBWC's update as failed, with QuickBooks' words; one
// that a later request outlives does not.
TEST_F(ProcessorTest, ARefusalInsideTheAnswerIsToldToQbwcAsTheProgramsFailure) {
    constexpr const char* kRefused =
        "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
        "<CustomerQueryRq><ListID>bogus</ListID></CustomerQueryRq></QBXMLMsgsRq></QBXML>";
    for (const bool outlived : {false, true}) {
        SCOPED_TRACE(outlived ? "a later request succeeds" : "the last request is refused");
        Open();
        qbwc_->Start();
        const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
        EXPECT_NE(processor_->ProcessRequest(ticket, kRefused).find("statusCode=\"3120\""), std::string::npos);
        if (outlived) processor_->ProcessRequest(ticket, kHostQuery);
        processor_->EndSession(ticket);
        processor_->CloseConnection();
        const UpdateLog log = Lingered();
        if (outlived) {
            EXPECT_EQ(log.closeAnswer, "Complete");
            EXPECT_EQ(log.results.back(), 100);
        } else {
            ExpectToldFailure(log, "The application failed: QuickBooks refused its CustomerQueryRq (status 3120): "
                                   "Object \"bogus\" specified in the request cannot be found.");
        }
        processor_.reset();
    }
}

// A page fetched ahead that is long in coming: its wait is told on the
// thread that asked for the query (never on the thread that fetches it),
// and the wait's cancel ends the request within a second of the service's
// time, the page still on its way, whether the observer cancels only on
// its own thread or on any.
TEST_F(ProcessorTest, ACancelDuringASlowPageEndsTheRequestWithinASecond) {
    service_.settings.pageSize = 2;
    constexpr const char* kInvoices =
        "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
        "<InvoiceQueryRq/></QBXMLMsgsRq></QBXML>";
    for (const bool anyThread : {false, true}) {
        SCOPED_TRACE(anyThread ? "cancelled on any thread" : "cancelled on its own thread");
        Open();
        BusyQuickBooks busy(*clock_, [](const std::string& request) {
            return request.find("iterator=\"Continue\"") != std::string::npos;
        });
        testing::StandInOptions options = standIn();
        options.failRequest = std::ref(busy);
        qbwc_ = std::make_unique<QbwcStandIn>(options);
        qbwc_->Start();
        const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
        const std::string url = "https://localhost:" + std::to_string(processor_->Port()) + "/qbwc";
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> elsewhere{0};
        std::optional<Clock::time_point> cancelled;
        platform::SetSessionWaitObserver([&](const std::string& text) {
            const bool own = std::this_thread::get_id() == caller;
            if (!own) ++elsewhere;
            if (text != AnswerWaitMessage(url) || (!own && !anyThread)) return true;
            if (own && !cancelled) cancelled = clock_->Now();
            return false;  // the user cancels
        });
        try {
            processor_->ProcessRequest(ticket, kInvoices);
            ADD_FAILURE() << "the request went through";
        } catch (const quadrel::Error& error) {
            EXPECT_NE(error.Description().find("cancelled by the user"), std::string::npos) << error.Description();
        }
        const Clock::time_point ended = clock_->Now();
        EXPECT_TRUE(busy.Holding()) << "the request waited for the page";
        platform::SetSessionWaitObserver({});
        EXPECT_EQ(elsewhere, 0) << "waits told on the thread that fetches ahead";
        ASSERT_TRUE(cancelled.has_value()) << "the page's wait was never told";
        EXPECT_LT(ended - *cancelled, std::chrono::seconds(1));
        processor_.reset();
        busy.LetGo();
        ExpectToldFailure(qbwc_->Wait(), "cancelled by the user");
    }
}

// A window keeps its connection and session open after a retrieval: QBWC
// is told done when the linger runs out all the same (100 on its last
// answer), Auto-Run then finds no work, and a later request waits for
// QBWC's next update, saying so, and goes through it.
TEST_F(ProcessorTest, AnUpdateEndsWithinTheLingerThoughTheWindowKeepsItsSessionOpen) {
    Open();
    qbwc_->Start();
    const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    processor_->ProcessRequest(ticket, kHostQuery);
    const UpdateLog log = Lingered();
    ASSERT_EQ(log.results.size(), 1u);
    EXPECT_EQ(log.results.back(), 100);
    EXPECT_EQ(log.closeAnswer, "Complete");
    EXPECT_TRUE(log.lastError.empty() || log.lastError == "NoOp") << log.lastError;

    QbwcStandIn autoRun(standIn());
    const std::vector<UpdateLog> runs = autoRun.RunUpdates(2, std::chrono::milliseconds(100));
    for (const UpdateLog& run : runs) EXPECT_EQ(run.authenticateAnswer, "none");

    // QBWC's next update comes once the request shows that it waits.
    std::vector<std::string> shown;
    qbwc_ = std::make_unique<QbwcStandIn>(standIn());
    platform::SetSessionWaitObserver([this, &shown](const std::string& text) {
        if (shown.empty()) qbwc_->Start();
        shown.push_back(text);
        return true;
    });
    EXPECT_NE(processor_->ProcessRequest(ticket, kHostQuery).find("<HostRet>"), std::string::npos);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().rfind("Waiting for QuickBooks Web Connector", 0), 0u) << shown.front();
    processor_->CloseConnection();
    EXPECT_EQ(Lingered().results.back(), 100);
}

TEST_F(ProcessorTest, TheWebConnectorFindsNoDataExchangeWithoutWork) {
    Open();
    clock_->Advance(service_.options.times.linger);  // the connection's start is past
    const UpdateLog log = QbwcStandIn(standIn()).RunUpdate();
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    EXPECT_EQ(log.authenticateAnswer, "none");
    EXPECT_EQ(log.calls.back(), "closeConnection");
}

// The percent QBWC shows rises with the answers and is 100 only at the end.
TEST_F(ProcessorTest, ThePercentRisesAndIsAHundredOnlyAtTheEnd) {
    Open();
    qbwc_->Start();
    const std::string ticket = processor_->BeginSession("", platform::kOpenModeDontCare);
    for (int i = 0; i < 12; ++i) processor_->ProcessRequest(ticket, kHostQuery);
    processor_->EndSession(ticket);
    processor_->CloseConnection();
    const UpdateLog log = Lingered();
    ASSERT_EQ(log.results.size(), 12u);
    for (std::size_t i = 0; i + 1 < log.results.size(); ++i) {
        EXPECT_GT(log.results[i], i == 0 ? 0 : log.results[i - 1]) << i;
        EXPECT_LT(log.results[i], 100) << i;
    }
    EXPECT_EQ(log.results.back(), 100);
}

// With the work reported, the percent is its share done: never falling,
// never 100 before the end.
TEST_F(ProcessorTest, ThePercentIsTheShareOfTheWorkReported) {
    Bridge bridge(Credentials{testing::kTestUser, testing::TestPasswordHash()}, testing::ShortTimes(), "", *clock_);
    bridge.NoteConnection();
    Service service(service_.settings, bridge);
    QbwcStandIn qbwc(service_.StandIn(service.Port()));
    // QBWC calls once the session's start waits for it.
    bridge.BeginLibrarySession("", std::chrono::seconds(60), [&qbwc, started = std::make_shared<bool>(false)](
                                                                 const std::string&) {
        if (!*started) qbwc.Start();
        *started = true;
        return true;
    });
    for (const std::uint64_t done : {10u, 40u, 20u, 100u}) {
        platform::PieceCollector answer;
        bridge.Exchange(kHostQuery, answer);
        bridge.ReportWork(done, 100);
    }
    bridge.EndLibrarySession();
    clock_->Advance(testing::ShortTimes().linger);
    EXPECT_EQ(qbwc.Wait().results, (std::vector<int>{10, 40, 40, 100}));
    bridge.Close();
}

}  // namespace
}  // namespace webconnector
