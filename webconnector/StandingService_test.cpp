// The standing service in this process, QBWC being the stand-in over
// loopback HTTPS and the programs this test's processors and links: its
// socket is this user's only and has one service; a QBWC with no program
// hears "none"; a program's processor queues on it instead of listening and
// is served on QBWC's next update; a link dropped in the middle of a session
// lets the next be served; a service that stops fails the program's call
// at once.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/ReceiveProgress.h"
#include "platform/requestprocessor/SessionWait.h"
#include "sandbox/Generator.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/LocalSocket.h"
#include "webconnector/StandingProtocol.h"
#include "webconnector/StandingService.h"
#include "webconnector/testing/StuckService.h"
#include "webconnector/testing/TestService.h"

namespace webconnector {
namespace {

namespace fs = std::filesystem;
using testing::QbwcStandIn;
using testing::UpdateLog;

// The least request whose answer proves a whole round trip: the tests look for HostRet in what
// comes back, and one compares the text QBWC was handed with this, so it must travel unchanged.
constexpr const char* kHostQuery =
    "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
    "<HostQueryRq requestID=\"1\"/></QBXMLMsgsRq></QBXML>";

// Reads the entry itself (lstat), so a symbolic link would show as a link and not as its target.
// When the call fails the expectation is recorded and the zeroed struct gives mode 0, which
// matches none of the modes expected.
mode_t ModeOf(const fs::path& path) {
    struct stat found{};
    EXPECT_EQ(::lstat(path.c_str(), &found), 0) << path;
    return found.st_mode;
}

// Each test makes its service itself with Start, since some first prepare the socket's folder or
// choose their own times. ProgramSettings and StandIn read the service's port, so service_ must be
// set before either is called.
class StandingTest : public ::testing::Test {
protected:
    // HOME and the XDG folders point into the temporary folder before any service starts, so
    // neither the service nor a link can meet the socket or settings of the user who runs the
    // tests. The company file is a copy because a test overwrites it.
    StandingTest() {
        fs::copy_file(qbsandbox::DefaultSampleCompany(), folder_ / "company.xml");
        fs::create_directories(folder_ / "run");
        environment_.Set("HOME", folder_.Path().string());
        environment_.Set("XDG_CONFIG_HOME", (folder_ / "config").string());
        environment_.Set("XDG_RUNTIME_DIR", (folder_ / "run").string());
        environment_.Set("QBSANDBOX_QBW_INI", (folder_ / "qbw.ini").string());
        environment_.Set("QBSANDBOX_COMPANY", (folder_ / "company.xml").string());
        // Start hands these settings to the service and ProgramSettings copies them for the
        // programs, so both sides have the same 20 seconds, which is also what the tests that use
        // a link directly pass to Begin.
        test_.settings.wait = std::chrono::seconds(20);
    }

    // Must agree with the default path under XDG_RUNTIME_DIR: most tests join without naming a
    // socket and would find no service if the two differed.
    fs::path Socket() const { return folder_ / "run" / "quadrel" / "webconnector.socket"; }
    // The service listens by the time its constructor returns, so its port can be read and a link
    // joined straight after. The log is written from the service's own threads, hence the mutex
    // here and in Log.
    std::unique_ptr<StandingService> Start(BridgeTimes times = testing::ShortTimes()) {
        return std::make_unique<StandingService>(test_.settings, times, ServiceLimits{}, Socket(),
                                                 [this](const std::string& line) {
                                                     std::lock_guard lock(logMutex_);
                                                     log_ += line + "\n";
                                                 });
    }
    std::string Log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    // The settings a program of this user reads: the service's.
    Settings ProgramSettings() const {
        // The URL carries the port and a link is refused when its URL is not the one served, so
        // the port must be the one the service really listens on.
        Settings settings = test_.settings;
        settings.port = service_->Port();
        return settings;
    }
    testing::StandInOptions StandIn() const { return test_.StandIn(service_->Port()); }

    // Declared before test_, whose initializer reads this folder's path, and so also removed after
    // it.
    platform::TemporaryFolder folder_;
    platform::ScopedEnvironment environment_;
    testing::TestService test_{folder_.Path()};
    std::unique_ptr<StandingService> service_;
    std::mutex logMutex_;
    std::string log_;
};

TEST_F(StandingTest, TheSocketIsThisUsersOnlyAndHasOneService) {
    // A folder left open to others is narrowed; a socket left by a service
    // that ended is replaced.
    fs::create_directories(Socket().parent_path());
    fs::permissions(Socket().parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    ::close(testing::BindUnixSocket(Socket(), SOCK_STREAM));
    service_ = Start();
    // The mask 07777 keeps the permission bits together with setuid, setgid and sticky, and drops
    // the file type, which S_ISSOCK checks by itself. The folder started with read rights for
    // group and others, so 0700 shows that it was narrowed.
    EXPECT_EQ(ModeOf(Socket().parent_path()) & 07777, 0700u);
    EXPECT_TRUE(S_ISSOCK(ModeOf(Socket())));
    EXPECT_EQ(ModeOf(Socket()) & 07777, 0600u);

    try {
        // The refused service must leave the first one's socket in place: the join further down
        // still has to find the first service there.
        StandingService second(test_.settings, testing::ShortTimes(), ServiceLimits{}, Socket());
        ADD_FAILURE() << "a second service listened on the socket";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find("already listens on " + Socket().string()), std::string::npos)
            << error.Description();
    }

    EXPECT_NE(JoinStandingService(ProgramSettings()), nullptr);
    Settings elsewhere = ProgramSettings();
    // The sum is an int and is cut back to 16 bits: 40000 becomes 40001, and 65535 would wrap to
    // 0, which differs as well.
    elsewhere.port = static_cast<std::uint16_t>(elsewhere.port + 1);
    EXPECT_EQ(JoinStandingService(elsewhere), nullptr) << "a service answering at another URL is not joined";
    // No socket at the path is an ordinary answer, nullptr, and not an error, since the program
    // then hosts the service itself.
    EXPECT_EQ(JoinStandingService(ProgramSettings(), folder_ / "run" / "none.socket"), nullptr);
    // The service still runs here; without the variable the default path no longer leads into the
    // test's folder, so the link does not find it.
    environment_.Set("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(JoinStandingService(ProgramSettings()), nullptr);

    // The fixture's destructor stops the service once more; that second Stop finds stopping set
    // and returns at once.
    service_->Stop();
    EXPECT_FALSE(fs::exists(Socket()));
}

// Without XDG_RUNTIME_DIR (a cron job) the folder logind makes stands for
// it, only when it is this user's alone.
TEST_F(StandingTest, WithoutXdgRuntimeDirLogindsFolderIsUsedWhenItIsThisUsersOnly) {
    // The parent of logind's folders is a parameter, so the test can put its own in place of the
    // system's. It does not exist yet, and with the variable set that makes no difference.
    EXPECT_EQ(RuntimeFolder(folder_ / "logind"), folder_ / "run") << "XDG_RUNTIME_DIR comes first";
    environment_.Set("XDG_RUNTIME_DIR", std::nullopt);
    const fs::path logind = folder_ / "logind";
    // The folder is named by the effective user id: for user 1000 it is logind/1000.
    const fs::path mine = logind / std::to_string(::geteuid());
    EXPECT_EQ(RuntimeFolder(logind), fs::path()) << "no folder";
    fs::create_directories(mine);
    struct Case {
        fs::perms perms;
        bool used;
    };
    // The modes are 0700, 0750 and 0701: one bit for group or others is enough for the folder to
    // be passed over. The failure text prints them in decimal, as 448, 488 and 449.
    for (const Case& c : {Case{fs::perms::owner_all, true},
                          Case{fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, false},
                          Case{fs::perms::owner_all | fs::perms::others_exec, false}}) {
        fs::permissions(mine, c.perms);
        EXPECT_EQ(RuntimeFolder(logind), c.used ? mine : fs::path()) << static_cast<int>(c.perms);
    }
    fs::remove(mine);
    fs::create_symlink(folder_ / "run", mine);
    // The link's target gets mode 0700, which was accepted above, so only its being a link can be
    // the reason for the refusal.
    fs::permissions(folder_ / "run", fs::perms::owner_all);
    EXPECT_EQ(RuntimeFolder(logind), fs::path()) << "a link is not logind's folder";
}

TEST_F(StandingTest, WhatIsNoMessageOfTheProtocolEndsThatConnectionOnly) {
    service_ = Start();
    // An exchange before the hello; after it, an unknown kind and a start
    // whose field runs past the message's end (the kinds as they travel:
    // 1 hello, 2 start, 4 exchange, 64 welcome).
    struct Case {
        bool hello;
        LocalMessage sent;
    };
    // The explicit length 7 keeps the leading zero bytes; built from the bare literal, the string
    // would end at the first of them and be empty.
    for (const Case& c : {Case{false, LocalMessage(4).Add(kHostQuery)}, Case{true, LocalMessage(200)},
                          Case{true, LocalMessage::FromBody(2, std::string("\0\0\0\x09qbw", 7))}}) {
        // Every case needs a connection of its own, because the service ends the one before.
        std::unique_ptr<LocalConnection> raw = ConnectLocal(Socket());
        ASSERT_NE(raw, nullptr);
        if (c.hello) {
            raw->Send(LocalMessage(1).Add(ProgramSettings().Url()));
            EXPECT_EQ(raw->Receive().Kind(), 64);
        }
        raw->Send(c.sent);
        // The service closes the connection without an Error message, so Receive raises PeerGone.
        // The kind is cast to int because a byte would be printed as a character.
        EXPECT_THROW(raw->Receive(), PeerGone) << int(c.sent.Kind());
    }
    // The service itself must have outlived the three broken connections: a new link is welcomed,
    // and End without a session begun is accepted.
    std::unique_ptr<SessionLink> link = JoinStandingService(ProgramSettings());
    ASSERT_NE(link, nullptr);
    EXPECT_NO_THROW(link->End());
}

TEST_F(StandingTest, AProcessorQueuesOnTheServiceAndIsServedOnQbwcsNextUpdate) {
    service_ = Start();
    // No program: QBWC hears there is nothing to do.
    const UpdateLog idle = QbwcStandIn(StandIn()).RunUpdate();
    EXPECT_TRUE(idle.failure.empty()) << idle.failure;
    EXPECT_EQ(idle.authenticateAnswer, "none");
    EXPECT_TRUE(idle.requests.empty());

    const auto processor = std::make_shared<WebConnectorProcessor>(ProgramSettings(), test_.options);
    processor->OpenConnection("", "test");
    EXPECT_EQ(processor->Port(), service_->Port());
    std::vector<std::string> shown;
    // Called on the thread that waits in BeginSession, which is this one, so the list needs no
    // lock. Returning true lets the wait go on.
    platform::SetSessionWaitObserver([&shown](const std::string& message) {
        shown.push_back(message);
        return true;
    });
    std::atomic<bool> waiting{true};
    // QBWC's Auto-Run, every tenth of a second, until the program is served.
    std::vector<UpdateLog> runs;
    std::thread autoRun([&] {
        // The count bounds the loop, so the thread ends even if waiting is never cleared. Only
        // this thread touches runs until it is joined.
        for (int run = 0; run < 100 && waiting; ++run) {
            runs.push_back(QbwcStandIn(StandIn()).RunUpdate());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Blocks until one of the updates started by the other thread takes the session up.
    const std::string ticket = processor->BeginSession("", platform::kOpenModeDontCare);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), WaitMessage(ProgramSettings()));
    EXPECT_EQ(processor->MajorVersion(), 13);
    EXPECT_EQ(processor->GetCurrentCompanyFileName(ticket), fs::weakly_canonical(folder_ / "company.xml").string());
    EXPECT_NE(processor->ProcessRequest(ticket, kHostQuery).find("<HostRet>"), std::string::npos);
    processor->EndSession(ticket);
    processor->CloseConnection();
    // Cleared before the join, or the thread would go on through its remaining runs. It is looked
    // at only between runs, so the update under way still finishes and is logged.
    waiting = false;
    autoRun.join();
    // The observer refers to a local list, so it is taken away before that list goes.
    platform::SetSessionWaitObserver({});

    // Through the standing service's socket, not a listener of its own.
    EXPECT_NE(Log().find("began a session"), std::string::npos) << Log();
    EXPECT_NE(Log().find("ended its session"), std::string::npos) << Log();
    ASSERT_FALSE(runs.empty());
    const UpdateLog& served = runs.back();
    for (const UpdateLog& run : runs) EXPECT_TRUE(run.failure.empty()) << run.failure;
    EXPECT_EQ(served.authenticateAnswer, "");
    EXPECT_EQ(served.requests, std::vector<std::string>{kHostQuery});
    // The -1 stands in for an empty list, so a failure is reported instead of reading the last
    // element of nothing.
    EXPECT_EQ(served.results.empty() ? -1 : served.results.back(), 100);
    EXPECT_EQ(served.calls.back(), "closeConnection");
}

// A query in pages through the standing service: the next page is fetched
// on a thread of its own while the caller's thread reports the records
// received, both through the one link. Every record arrives as the direct
// answer has it, the progress rises with them, and QBWC is told done once,
// at the end.
TEST_F(StandingTest, AQueryInPagesGetsEveryRecordWhileItsProgressIsReported) {
    qbsandbox::GeneratorOptions company;
    company.customers = 5;
    company.invoices = 40;
    company.lines = 1;
    company.items = 5;
    // Written before either processor opens the company, so the direct answer and the paged ones
    // come from the same 40 invoices.
    platform::WriteFileAtomically(folder_ / "company.xml", qbsandbox::GenerateCompany(company));
    const std::string request =
        "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
        "<InvoiceQueryRq requestID=\"1\"><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>"
        "</QBXMLMsgsRq></QBXML>";
    // The expected text comes from the sandbox without any service or paging; each case below must
    // give exactly the same text, so the joining of pages may leave no trace.
    std::string expected;
    {
        qbsandbox::SandboxProcessor direct;
        direct.OpenConnection("", "direct");
        const std::string ticket = direct.BeginSession("", platform::kOpenModeDontCare);
        expected = direct.ProcessRequest(ticket, request);
        direct.EndSession(ticket);
        direct.CloseConnection();
    }
    BridgeTimes times = testing::ShortTimes();
    // The bridge and the programs' turns both take this linger, so the update and the program's
    // hold on it outlast its last call by the same time.
    times.linger = Milliseconds(300);
    service_ = Start(times);
    struct Case {
        int pages;
        std::uint32_t pageSize;
    };
    // The pages are 40 invoices divided by the page size, rounded up: 40/14 gives 3, of 14, 14 and
    // 12 invoices. The sizes cover a single page, an even split, a short last page and one record
    // a page.
    for (const Case c : {Case{1, 40}, Case{2, 20}, Case{3, 14}, Case{40, 1}}) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages");
        // The page size is set on the program's side only; one service, started once, serves all
        // four cases.
        Settings settings = ProgramSettings();
        settings.pageSize = c.pageSize;
        const auto processor = std::make_shared<WebConnectorProcessor>(settings, test_.options);
        processor->OpenConnection("", "test");
        QbwcStandIn qbwc(StandIn());
        qbwc.Start();
        std::vector<std::uint64_t> received;
        platform::SetReceiveProgressObserver(
            [&received](const platform::ReceiveProgress& progress) {
                received.push_back(progress.received);
                return true;
            });
        const std::string ticket = processor->BeginSession("", platform::kOpenModeDontCare);
        EXPECT_EQ(processor->ProcessRequest(ticket, request), expected);
        processor->EndSession(ticket);
        processor->CloseConnection();
        platform::SetReceiveProgressObserver({});
        const UpdateLog log = qbwc.Wait();
        EXPECT_TRUE(log.failure.empty()) << log.failure;
        EXPECT_EQ(log.requests.size(), static_cast<std::size_t>(c.pages));
        // One report comes for each page and its number is a running total: three pages give three
        // reports, the last of them 40.
        EXPECT_EQ(received.size(), static_cast<std::size_t>(c.pages));
        EXPECT_EQ(received.empty() ? 0u : received.back(), 40u);
        ASSERT_FALSE(log.results.empty());
        // A result of 100 tells QBWC the work is done and it would stop asking, so it may come
        // only after the last page. With 40 pages, the results before the last all stay below 100
        // and never fall.
        EXPECT_EQ(std::count(log.results.begin(), log.results.end(), 100), 1);
        EXPECT_EQ(log.results.back(), 100);
        EXPECT_TRUE(std::is_sorted(log.results.begin(), log.results.end()));
        EXPECT_EQ(log.closeAnswer, "Complete");
    }
}

// The first link's session ends through its destructor alone. The first update must still run to
// closeConnection, and a second link must then get a whole session in a new update.
TEST_F(StandingTest, ALinkDroppedInItsSessionLetsTheNextBeServed) {
    service_ = Start();
    QbwcStandIn first(StandIn());
    first.Start();
    {
        std::unique_ptr<SessionLink> dropped = JoinStandingService(ProgramSettings());
        ASSERT_NE(dropped, nullptr);
        dropped->Begin("", std::chrono::seconds(20), {});
        platform::PieceCollector answer;
        dropped->Exchange(kHostQuery, answer, {});
        EXPECT_NE(platform::JoinPieces(answer.pieces).find("<HostRet>"), std::string::npos);
    }  // gone without End
    // Only the orderly end is checked, not the result, since a session dropped midway is failed to
    // QBWC.
    const UpdateLog ended = first.Wait();
    EXPECT_TRUE(ended.failure.empty()) << ended.failure;
    EXPECT_EQ(ended.calls.back(), "closeConnection");

    std::unique_ptr<SessionLink> next = JoinStandingService(ProgramSettings());
    ASSERT_NE(next, nullptr);
    QbwcStandIn second(StandIn());
    second.Start();
    next->Begin("", std::chrono::seconds(20), {});
    platform::PieceCollector answer;
    next->Exchange(kHostQuery, answer, {});
    EXPECT_NE(platform::JoinPieces(answer.pieces).find("<HostRet>"), std::string::npos);
    next->End();
    const UpdateLog served = second.Wait();
    EXPECT_TRUE(served.failure.empty()) << served.failure;
    EXPECT_EQ(served.results.empty() ? -1 : served.results.back(), 100);
}

// The failure arises on the program's side while the service is still sending. The link must raise
// it unchanged and yet stay in step with the service for the calls that follow.
TEST_F(StandingTest, AnAnswerTheProgramCannotTakeLeavesItsLinkForFailAndEnd) {
    service_ = Start();
    QbwcStandIn qbwc(StandIn());
    qbwc.Start();
    std::unique_ptr<SessionLink> link = JoinStandingService(ProgramSettings());
    ASSERT_NE(link, nullptr);
    link->Begin("", std::chrono::seconds(20), {});
    // Throws at the first piece, with the rest of the answer and its Done still to be read. If the
    // link left those unread, the next call would take one of them for its own answer.
    struct Refusing final : platform::ResponseSink {
        void Take(std::string&&) override {
            throw quadrel::Error(0x80040400, "test", "The answer could not be read.");
        }
    } refusing;
    try {
        link->Exchange(kHostQuery, refusing, {});
        ADD_FAILURE() << "the sink's failure was not raised";
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Description(), "The answer could not be read.");
    }
    // The rest of the answer was let go: the link carries the program's next calls.
    link->ReportWork(1, 2);
    link->Fail("The answer could not be read.");
    link->End();
    const UpdateLog log = qbwc.Wait();
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    // The refusal happens after QuickBooks has answered, so the request must not be sent a second
    // time.
    EXPECT_EQ(log.requests.size(), 1u);
    EXPECT_EQ(log.calls.back(), "closeConnection");

    // Its next session, in QBWC's next update, gets its own answers.
    QbwcStandIn next(StandIn());
    next.Start();
    link->Begin("", std::chrono::seconds(20), {});
    platform::PieceCollector answer;
    link->Exchange(kHostQuery, answer, {});
    EXPECT_NE(platform::JoinPieces(answer.pieces).find("<HostRet>"), std::string::npos);
    link->End();
    EXPECT_EQ(next.Wait().requests.size(), 1u);
}

// The session has ended well but its update is still open for a next connection when the service
// stops, so QBWC must hear done and not a failure.
TEST_F(StandingTest, AStopTellsALingeringUpdateItIsDone) {
    BridgeTimes times = testing::ShortTimes();
    // Both times are a minute, far beyond the 5 seconds allowed below, so an update that ends
    // within those was ended by the stop and not by a time running out.
    times.linger = Milliseconds(60000);
    times.hold = Milliseconds(60000);
    service_ = Start(times);
    QbwcStandIn qbwc(StandIn());
    qbwc.Start();
    std::unique_ptr<SessionLink> link = JoinStandingService(ProgramSettings());
    ASSERT_NE(link, nullptr);
    link->Begin("", std::chrono::seconds(20), {});
    platform::PieceCollector answer;
    link->Exchange(kHostQuery, answer, {});
    link->End();
    // Taken before Stop, so the bound covers the stop and the rest of QBWC's update together.
    const auto stopped = std::chrono::steady_clock::now();
    service_->Stop();
    const UpdateLog log = qbwc.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    EXPECT_EQ(log.results.empty() ? -1 : log.results.back(), 100);
    EXPECT_EQ(log.calls.back(), "closeConnection");
    EXPECT_EQ(log.closeAnswer, "Complete");
}

// A service stopped while a program waits for its session's start, or
// while QuickBooks has the program's request: the program's call fails at
// once, saying the service was stopped and how to start it again.
TEST_F(StandingTest, AServiceThatStopsFailsTheProgramsCallAtOnceSayingSo) {
    for (const bool midExchange : {false, true}) {
        SCOPED_TRACE(midExchange ? "QuickBooks has its request" : "its session's start waits");
        service_ = Start();
        std::atomic<bool> held{true};
        // A promise can be fulfilled only once and a second set_value would throw, while the
        // wait's notice may come several times; the once_flag lets the first through and ignores
        // the rest.
        std::promise<void> reached;  // the wait, or QuickBooks' request, the stop comes in
        std::once_flag once;
        const auto stopNow = [&] { std::call_once(once, [&] { reached.set_value(); }); };
        testing::StandInOptions options = StandIn();
        options.failRequest = [&](const std::string&) -> std::optional<testing::QuickBooksFailure> {
            stopNow();
            // Keeps the request in QuickBooks' hands while the service stops. 3000 turns of 10 ms
            // bound it to some 30 seconds should held never be cleared.
            for (int i = 0; i < 3000 && held; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return std::nullopt;
        };
        std::optional<QbwcStandIn> qbwc;
        // In the first round no QBWC runs at all, so Begin can only wait, and its notice is what
        // sets off the stop.
        if (midExchange) qbwc.emplace(options).Start();
        std::unique_ptr<SessionLink> link = JoinStandingService(ProgramSettings());
        ASSERT_NE(link, nullptr);
        // The stop needs a thread of its own, since this one is blocked in the very call that the
        // stop must end.
        std::thread stopper([&] {
            reached.get_future().wait();
            service_->Stop();
        });
        const auto call = [&] {
            if (!midExchange) {
                link->Begin("", std::chrono::seconds(20), [&](const std::string&) {
                    stopNow();
                    // True keeps the wait going, so the call can end only through the stop and not
                    // through the program's own cancel.
                    return true;
                });
                return;
            }
            link->Begin("", std::chrono::seconds(20), {});
            platform::PieceCollector answer;
            link->Exchange(kHostQuery, answer, {});
        };
        try {
            call();
            ADD_FAILURE() << "the call went through a service that stopped";
        } catch (const quadrel::Error& error) {
            EXPECT_EQ(error.Description(), standing::kServiceStopped);
        }
        // Taken once the call has failed, so it measures what is left of Stop. held is still true,
        // so the stop must finish without waiting for QuickBooks.
        const auto failed = std::chrono::steady_clock::now();
        stopper.join();
        EXPECT_LT(std::chrono::steady_clock::now() - failed, std::chrono::seconds(5)) << "the stop took long";
        // The failed call gave the link up, so a later call raises too instead of waiting for a
        // service that is gone.
        EXPECT_THROW(link->End(), quadrel::Error);
        held = false;
        if (qbwc) qbwc->Wait();
        // Gone before the next round, because the assignment there builds the new service first
        // and only then destroys the old one.
        service_.reset();
    }
}

}  // namespace
}  // namespace webconnector
