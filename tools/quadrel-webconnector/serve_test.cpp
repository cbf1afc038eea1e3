// quadrel-webconnector serve run as its unit runs it, the exporter's
// unattended runs as a scheduler starts them, and QBWC the stand-in over
// loopback HTTPS: with no program every call is answered ("none" to
// authenticate); an export started then joins QBWC's next Auto-Run and
// writes what the direct export writes; two exports started together are
// served one after the other; a program queued behind another waits its
// WaitSeconds and says why; a program killed in its session lets the next
// be served; SIGTERM stops the service.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/testing/QbwcAutoRun.h"
#include "webconnector/testing/StuckService.h"
#include "webconnector/testing/TestService.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using webconnector::testing::QbwcStandIn;
using webconnector::testing::StandInOptions;
using webconnector::testing::UpdateLog;
using Clock = std::chrono::steady_clock;

// A program started with its own environment, its output in files.
class Process {
public:
    Process(const std::string& program, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment, const fs::path& output)
        : out_(output.string() + ".out"), err_(output.string() + ".err") {
        std::vector<std::string> texts{program};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& text : variables) envp.push_back(text.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0) << program;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (status_ < 0 && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // The exit status, at most `limit` later; -1 (and the process killed) past it.
    int Wait(std::chrono::seconds limit) {
        const Clock::time_point until = Clock::now() + limit;
        while (status_ < 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (Clock::now() >= until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }
    std::string Err() const { return platform::FileExists(err_) ? platform::ReadFileBytes(err_) : ""; }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
    int status_ = -1;
};

class ServeTest : public ::testing::Test {
protected:
    ServeTest() {
        fs::copy_file(qbsandbox::DefaultSampleCompany(), home_ / "company.xml");
        fs::create_directories(home_ / "run");
        fs::permissions(home_ / "run", fs::perms::owner_all);
        // The stand-in's QuickBooks, in this process, is the same company.
        for (const auto& [name, value] : Environment()) environment_.Set(name, value);
        port_ = webconnector::testing::FreeLoopbackPort();
        fs::create_directories(home_ / "config" / "quadrel");
        platform::WriteFileAtomically(
            home_ / "config" / "quadrel" / "webconnector.ini",
            "[WebConnector]\nRequestProcessor=webconnector\nPort=" + std::to_string(port_) + "\nUserName=" +
                webconnector::testing::kTestUser + "\nPasswordHash=" + webconnector::testing::TestPasswordHash() +
                "\nCertificate=" + certificate_.certificate.string() + "\nPrivateKey=" +
                certificate_.privateKey.string() + "\nWaitSeconds=30\nLingerSeconds=1\nPageSize=2\n");
    }
    ~ServeTest() override { StopAutoRun(); }

    std::map<std::string, std::string> Environment() const {
        std::map<std::string, std::string> environment = {
            {"HOME", home_.Path().string()},
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"XDG_DATA_HOME", (home_ / "data").string()},
            {"XDG_RUNTIME_DIR", (home_ / "run").string()},
            {"QBSANDBOX_COMPANY", (home_ / "company.xml").string()},
            {"QBSANDBOX_QBW_INI", (home_ / "qbw.ini").string()},
            {"PATH", "/usr/bin:/bin"},
        };
        if (const char* definitions = std::getenv("QBSANDBOX_QBXML_DIR")) {
            environment["QBSANDBOX_QBXML_DIR"] = definitions;
        }
        return environment;
    }

    // The standing service, started and answering.
    std::unique_ptr<Process> Serve() {
        auto serve = std::make_unique<Process>(QUADREL_WEBCONNECTOR_TOOL, std::vector<std::string>{"serve"},
                                               Environment(), home_ / "serve");
        for (int tries = 0; tries < 500 && AppSupportStatus() != 200; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(AppSupportStatus(), 200) << serve->Err();
        return serve;
    }

    int AppSupportStatus() const {
        httplib::SSLClient client("127.0.0.1", port_);
        client.set_ca_cert_path(certificate_.certificate.c_str());
        client.enable_server_certificate_verification(true);
        client.set_connection_timeout(1, 0);
        const httplib::Result result = client.Get("/qbwc");
        return result ? result->status : 0;
    }

    StandInOptions StandIn() const {
        StandInOptions options;
        options.port = port_;
        options.trustedCertificate = certificate_.certificate;
        options.userName = webconnector::testing::kTestUser;
        options.password = webconnector::testing::kTestPassword;
        options.noOpPause = std::chrono::milliseconds(20);
        options.failRequest = [this](const std::string&) -> std::optional<webconnector::testing::QuickBooksFailure> {
            while (slow_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return std::nullopt;
        };
        return options;
    }

    // QBWC's Auto-Run: an update every `every`, each noted.
    void StartAutoRun(std::chrono::milliseconds every) {
        autoRun_ = std::make_unique<webconnector::testing::QbwcAutoRun>([this] { return StandIn(); }, every);
    }
    bool AwaitRuns(std::size_t count, std::chrono::seconds limit) { return autoRun_->AwaitRuns(count, limit); }
    std::vector<UpdateLog> StopAutoRun() {
        slow_ = false;
        return autoRun_ ? autoRun_->Stop() : std::vector<UpdateLog>{};
    }

    std::vector<std::string> ExportArguments(const std::string& name) const {
        return {"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + (home_ / name).string()};
    }
    std::unique_ptr<Process> Export(const std::string& name, bool direct = false,
                                    std::map<std::string, std::string> environment = {}) const {
        for (const auto& [variable, value] : Environment()) environment.emplace(variable, value);
        environment["QUADREL_REQUEST_PROCESSOR"] = direct ? "sandbox" : "webconnector";
        return std::make_unique<Process>(TESSALY_EXPORTER, ExportArguments(name), environment, home_ / name);
    }
    std::string Written(const std::string& name) const {
        return platform::FileExists(home_ / name) ? platform::ReadFileBytes(home_ / name) : "";
    }

    // The places in the service's log of the lines that say `pid` began a session.
    static std::vector<std::size_t> BeginsOf(const std::string& log, pid_t pid) {
        std::vector<std::size_t> lines;
        std::istringstream in(log);
        std::string line;
        const std::string began = "(process " + std::to_string(pid) + ") began a session";
        for (std::size_t at = 0; std::getline(in, line); ++at) {
            if (line.find(began) != std::string::npos) lines.push_back(at);
        }
        return lines;
    }

    platform::TemporaryFolder home_;
    platform::ScopedEnvironment environment_;
    webconnector::testing::TestCertificate certificate_ = webconnector::testing::MakeTestCertificate(home_.Path());
    std::uint16_t port_ = 0;
    std::atomic<bool> slow_{false};  // QuickBooks takes its time over each request
    std::unique_ptr<webconnector::testing::QbwcAutoRun> autoRun_;
};

TEST_F(ServeTest, WithNoProgramEveryCallIsAnsweredAndSigtermStopsIt) {
    std::unique_ptr<Process> serve = Serve();
    const fs::path folder = home_ / "run" / "quadrel";
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / "webconnector.socket").type(), fs::file_type::socket);
    EXPECT_EQ(fs::status(folder / "webconnector.socket").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // One standing service: a second stops before it listens; none without a runtime folder.
    Process second(QUADREL_WEBCONNECTOR_TOOL, {"serve"}, Environment(), home_ / "second");
    EXPECT_EQ(second.Wait(std::chrono::seconds(10)), 1);
    EXPECT_NE(second.Err().find("already listens on"), std::string::npos) << second.Err();
    std::map<std::string, std::string> unset = Environment();
    unset.erase("XDG_RUNTIME_DIR");
    // (Where logind made this user's folder, serve would use it instead.)
    if (!fs::exists("/run/user/" + std::to_string(::geteuid()))) {
        Process none(QUADREL_WEBCONNECTOR_TOOL, {"serve"}, unset, home_ / "none");
        EXPECT_EQ(none.Wait(std::chrono::seconds(10)), 1);
        EXPECT_NE(none.Err().find("XDG_RUNTIME_DIR is not set"), std::string::npos) << none.Err();
    }

    StartAutoRun(std::chrono::milliseconds(100));
    EXPECT_TRUE(AwaitRuns(9, std::chrono::seconds(60)));
    const std::vector<UpdateLog> runs = StopAutoRun();
    EXPECT_GE(runs.size(), 9u);
    for (const UpdateLog& run : runs) {
        EXPECT_TRUE(run.failure.empty()) << run.failure;
        EXPECT_EQ(run.authenticateAnswer, "none");
        EXPECT_TRUE(run.requests.empty());
    }

    serve->Signal(SIGTERM);
    EXPECT_EQ(serve->Wait(std::chrono::seconds(15)), 0) << serve->Err();
    EXPECT_FALSE(fs::exists(folder / "webconnector.socket"));
    EXPECT_EQ(AppSupportStatus(), 0);
    // A program now finds no standing service and hosts the service itself.
}

TEST_F(ServeTest, UnattendedExportsJoinTheNextAutoRunOneAfterTheOther) {
    std::unique_ptr<Process> direct = Export("direct.csv", true);
    ASSERT_EQ(direct->Wait(std::chrono::seconds(60)), 0) << direct->Err();
    const std::string expected = Written("direct.csv");
    ASSERT_FALSE(expected.empty());

    std::unique_ptr<Process> serve = Serve();
    // Started while the service has no program, both join QBWC's next
    // Auto-Runs, one after the other.
    StartAutoRun(std::chrono::milliseconds(250));
    std::unique_ptr<Process> first = Export("first.csv");
    std::unique_ptr<Process> second = Export("second.csv");
    EXPECT_EQ(first->Wait(std::chrono::seconds(90)), 0) << first->Err();
    EXPECT_EQ(second->Wait(std::chrono::seconds(90)), 0) << second->Err();
    EXPECT_EQ(Written("first.csv"), expected);
    EXPECT_EQ(Written("second.csv"), expected);
    const std::vector<UpdateLog> runs = StopAutoRun();
    for (const UpdateLog& run : runs) EXPECT_TRUE(run.failure.empty()) << run.failure;

    // One program's sessions, then the other's: never interleaved. (The
    // first may end its last session after the second began: an unattended
    // run shows its outcome for two seconds before it closes, and its turn
    // passed with the linger after its last request.)
    const std::string log = serve->Err();
    const std::vector<std::size_t> a = BeginsOf(log, first->Pid());
    const std::vector<std::size_t> b = BeginsOf(log, second->Pid());
    ASSERT_FALSE(a.empty()) << log;
    ASSERT_FALSE(b.empty()) << log;
    EXPECT_TRUE(a.back() < b.front() || b.back() < a.front()) << log;
}

// A program that exported and exited does not leave QBWC's update running
// for the linger (40 s here): QBWC hears it is done within seconds of the
// program's end. The program's two sessions (its start-up's, then its
// retrieval's, within the linger) are served by one update, and a program
// started after is served by QBWC's next.
TEST_F(ServeTest, AnUpdateEndsWhenItsProgramHasEnded) {
    const fs::path file = home_ / "config" / "quadrel" / "webconnector.ini";
    std::string settings = platform::ReadFileBytes(file);
    settings.replace(settings.find("LingerSeconds=1"), 15, "LingerSeconds=40");
    platform::WriteFileAtomically(file, settings);
    std::unique_ptr<Process> serve = Serve();
    StartAutoRun(std::chrono::milliseconds(100));
    const auto invoices = [](const UpdateLog& run) {
        return std::any_of(run.requests.begin(), run.requests.end(),
                           [](const std::string& request) { return request.find("<InvoiceQueryRq") != std::string::npos; });
    };
    const auto served = [&invoices](const UpdateLog& run) { return invoices(run) && run.closeAnswer == "Complete"; };
    std::size_t exports = 0;
    for (const char* name : {"first.csv", "second.csv"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Process> exported = Export(name);
        ASSERT_EQ(exported->Wait(std::chrono::seconds(60)), 0) << exported->Err() << serve->Err();
        EXPECT_FALSE(Written(name).empty());
        // Told done within 5 s of the program's end (the bound is the
        // test's, for a loaded machine; the linger would take 40).
        EXPECT_TRUE(autoRun_->AwaitRuns(++exports, std::chrono::seconds(5), served)) << serve->Err();
    }
    const std::vector<UpdateLog> runs = StopAutoRun();
    const std::vector<UpdateLog>::const_iterator first = std::find_if(runs.begin(), runs.end(), invoices);
    ASSERT_NE(first, runs.end());
    // Each session of the program opens with its host query: the start-up's
    // and the retrieval's in the same update.
    EXPECT_EQ(std::count_if(first->requests.begin(), first->requests.end(),
                            [](const std::string& request) { return request.find("<HostQueryRq") != std::string::npos; }),
              2);
    EXPECT_EQ(std::count_if(runs.begin(), runs.end(), invoices), 2);
}

TEST_F(ServeTest, AProgramKilledInItsSessionLetsTheNextBeServed) {
    std::unique_ptr<Process> serve = Serve();
    slow_ = true;
    StartAutoRun(std::chrono::milliseconds(250));
    std::unique_ptr<Process> killed = Export("killed.csv");
    const std::string began = "(process " + std::to_string(killed->Pid()) + ") began a session";
    for (int tries = 0; tries < 1000 && serve->Err().find(began) == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(serve->Err().find(began), std::string::npos) << serve->Err();
    // A program queued behind it waits its WaitSeconds, then ends saying why.
    const fs::path impatient = home_ / "impatient";
    fs::create_directories(impatient / "quadrel");
    std::string settings = platform::ReadFileBytes(home_ / "config" / "quadrel" / "webconnector.ini");
    settings.replace(settings.find("WaitSeconds=30"), 14, "WaitSeconds=2");
    platform::WriteFileAtomically(impatient / "quadrel" / "webconnector.ini", settings);
    std::unique_ptr<Process> queued = Export("queued.csv", false, {{"XDG_CONFIG_HOME", impatient.string()}});
    EXPECT_EQ(queued->Wait(std::chrono::seconds(30)), 5) << queued->Err();
    EXPECT_NE(queued->Err().find("another program's update was still served"), std::string::npos) << queued->Err();
    // Its wait named the program it waited for, without its process number.
    EXPECT_NE(queued->Err().find("Waiting for the update of another program (tessaly-exporter) through"),
              std::string::npos)
        << queued->Err();
    EXPECT_EQ(queued->Err().find("(process"), std::string::npos) << queued->Err();
    EXPECT_FALSE(fs::exists(home_ / "queued.csv"));

    // Killed while QuickBooks answers its request.
    killed->Signal(SIGKILL);
    killed->Wait(std::chrono::seconds(5));
    std::unique_ptr<Process> next = Export("next.csv");
    slow_ = false;
    // Named as it was when it connected, though it is gone.
    const std::string failed = "tessaly-exporter (process " + std::to_string(killed->Pid()) + "): it ended";
    for (int tries = 0; tries < 500 && serve->Err().find(failed) == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(serve->Err().find(failed), std::string::npos) << serve->Err();
    EXPECT_EQ(next->Wait(std::chrono::seconds(60)), 0) << next->Err() << serve->Err();
    EXPECT_FALSE(Written("next.csv").empty());
    EXPECT_FALSE(fs::exists(home_ / "killed.csv"));
    // The killed program held nothing: the next was served by QBWC's next
    // update, with no wait for another program, and QBWC heard the killed
    // one's update failed.
    EXPECT_EQ(next->Err().find("Waiting for the update of another program"), std::string::npos) << next->Err();
    // A program that has ended holds nothing either.
    std::unique_ptr<Process> last = Export("last.csv");
    EXPECT_EQ(last->Wait(std::chrono::seconds(60)), 0) << last->Err() << serve->Err();
    EXPECT_EQ(last->Err().find("Waiting for the update of another program"), std::string::npos) << last->Err();
    EXPECT_EQ(Written("last.csv"), Written("next.csv"));
    const std::vector<UpdateLog> runs = StopAutoRun();
    // (On its receiveResponseXML, -1, or on its sendRequestXML, "", and
    // getLastError saying why either way.)
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](const UpdateLog& run) {
        return run.lastError.find("The program tessaly-exporter failed: it ended, or dropped its link to the standing "
                                  "service") != std::string::npos &&
               run.closeAnswer != "Complete";
    })) << [&runs] {
        std::string told;
        for (const UpdateLog& run : runs) {
            if (!run.requests.empty()) told += run.lastError + " / " + run.closeAnswer + "\n";
        }
        return told;
    }();
}

// A standing service that is there but stuck (it takes the program's
// connection and never reads it, or reads its hello and never answers: a
// service stopped with SIGSTOP, a deadlock) does not hold an unattended
// export: the export ends within its waits, saying what holds and how to
// restart the service, with the status of a Web Connector that cannot be
// reached, and the file it would have replaced is kept.
TEST_F(ServeTest, AStuckServiceEndsTheExportInBoundedTimeSayingWhatHolds) {
    struct Stuck {
        const char* what;
        bool readsHello;
    };
    for (const Stuck stuck : {Stuck{"accepts", false}, Stuck{"reads the hello", true}}) {
        SCOPED_TRACE(stuck.what);
        const fs::path folder = home_ / "run" / "quadrel";
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
        const fs::path path = folder / "webconnector.socket";
        const webconnector::testing::StuckService service(path, stuck.readsHello);
        const fs::path file = home_ / "stuck.csv";
        platform::WriteFileAtomically(file, "the last export\n");
        const fs::path impatient = home_ / "impatient";
        fs::create_directories(impatient / "quadrel");
        std::string settings = platform::ReadFileBytes(home_ / "config" / "quadrel" / "webconnector.ini");
        settings.replace(settings.find("WaitSeconds=30"), 14, "WaitSeconds=2");
        platform::WriteFileAtomically(impatient / "quadrel" / "webconnector.ini", settings);
        const Clock::time_point started = Clock::now();
        std::unique_ptr<Process> exported = Export("stuck.csv", false, {{"XDG_CONFIG_HOME", impatient.string()}});
        const int status = exported->Wait(std::chrono::seconds(60));
        const auto took = Clock::now() - started;
        EXPECT_EQ(status, 5) << exported->Err();
        // The service's welcome is awaited a few seconds, the session's
        // start its WaitSeconds; the bound is wide for a loaded machine.
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_NE(exported->Err().find("The standing Web Connector service (quadrel-webconnector serve) at " +
                                       path.string() + " did not answer within "),
                  std::string::npos)
            << exported->Err();
        EXPECT_NE(exported->Err().find("systemctl --user restart quadrel-webconnector"), std::string::npos);
        EXPECT_EQ(platform::ReadFileBytes(file), "the last export\n");
    }
}

// serve tells systemd (NOTIFY_SOCKET) READY=1 once it listens, with a
// STATUS= that says where and whether an update runs, and STOPPING=1 when
// stopped. A 200 MB authenticate is cut after a few
// kilobytes, the service's memory never near its size; a refused sign-in is
// one line of its log, without the password.
TEST_F(ServeTest, ItTellsSystemdWhenItListensAndHoldsCallsBeforeATicketSmall) {
    const fs::path notify = home_ / "notify";
    const int socket = webconnector::testing::BindUnixSocket(notify, SOCK_DGRAM);
    const timeval wait{20, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const auto told = [socket] {
        char message[256];
        const ssize_t got = ::recv(socket, message, sizeof message, 0);
        return got > 0 ? std::string(message, static_cast<std::size_t>(got)) : std::string();
    };
    std::map<std::string, std::string> environment = Environment();
    environment["NOTIFY_SOCKET"] = notify.string();
    Process serve(QUADREL_WEBCONNECTOR_TOOL, {"serve"}, environment, home_ / "serve");
    // With what `systemctl --user status` shows: where it answers, and that no update runs.
    const std::string ready = told();
    EXPECT_EQ(ready, "READY=1\nSTATUS=answers the Web Connector at https://localhost:" + std::to_string(port_) +
                         "/qbwc; no update runs")
        << serve.Err();
    EXPECT_EQ(AppSupportStatus(), 200);
    // While an export's session is open, the status names the program; then no update runs.
    StartAutoRun(std::chrono::milliseconds(100));
    std::unique_ptr<Process> exported = Export("told.csv");
    EXPECT_EQ(exported->Wait(std::chrono::seconds(60)), 0) << exported->Err();
    StopAutoRun();
    const std::string listening = "STATUS=answers the Web Connector at https://localhost:" + std::to_string(port_) +
                                  "/qbwc; ";
    const std::string runs =
        listening + "an update runs for tessaly-exporter (process " + std::to_string(exported->Pid()) + ")";
    // Its start-up's session, then its retrieval's.
    for (const std::string& expected : {runs, listening + "no update runs", runs, listening + "no update runs"}) {
        EXPECT_EQ(told(), expected);
    }

    // The service cuts the call while it is written: a failed write, not a signal.
    struct IgnorePipe {
        IgnorePipe() : before(::signal(SIGPIPE, SIG_IGN)) {}
        ~IgnorePipe() { ::signal(SIGPIPE, before); }
        sighandler_t before;
    } ignore;
    httplib::SSLClient client("127.0.0.1", port_);
    client.set_ca_cert_path(certificate_.certificate.c_str());
    client.enable_server_certificate_verification(true);
    client.set_write_timeout(10, 0);
    const std::string envelope = webconnector::testing::QbwcEnvelope(
        "authenticate", {{"strUserName", webconnector::testing::kTestUser}, {"strPassword", "@"}});
    const std::string head = envelope.substr(0, envelope.find('@'));
    const std::size_t length = std::size_t{200} << 20;
    const std::string chunk(64 * 1024, 'x');
    std::size_t sent = 0;
    const Clock::time_point started = Clock::now();
    const httplib::Result big = client.Post(
        "/qbwc", length,
        [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            const std::string_view part = offset == 0 ? std::string_view(head) : std::string_view(chunk);
            const std::size_t size = std::min(part.size(), length - offset);
            if (!sink.write(part.data(), size)) return false;
            sent += size;
            return true;
        },
        "text/xml; charset=utf-8");
    EXPECT_FALSE(big && big->status == 200);
    EXPECT_LT(sent, std::size_t{32} << 20);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
#if !defined(__SANITIZE_ADDRESS__)
    // The bound is the released build's: AddressSanitizer keeps what is freed
    // in its quarantine (256 MB) and pads every block.
    const std::string status = platform::ReadFileBytes("/proc/" + std::to_string(serve.Pid()) + "/status");
    const std::size_t peak = status.find("VmHWM:");
    ASSERT_NE(peak, std::string::npos);
    EXPECT_LT(std::stoul(status.substr(peak + 6)), 64u * 1024) << "kB at the peak";
#endif

    const std::string wrong = webconnector::testing::QbwcEnvelope(
        "authenticate", {{"strUserName", "mallory"}, {"strPassword", "not the password"}});
    const httplib::Result refused = client.Post("/qbwc", wrong, "text/xml; charset=utf-8");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->body.find("nvu"), std::string::npos) << refused->body;
    const std::string line = "refused an authenticate from 127.0.0.1 as \"mallory\"";
    for (int tries = 0; tries < 500 && serve.Err().find(line) == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(serve.Err().find("quadrel-webconnector: " + line), std::string::npos) << serve.Err();
    EXPECT_EQ(serve.Err().find("not the password"), std::string::npos) << serve.Err();

    serve.Signal(SIGTERM);
    EXPECT_EQ(told(), "STOPPING=1");
    EXPECT_EQ(serve.Wait(std::chrono::seconds(15)), 0) << serve.Err();
    ::close(socket);
}

}  // namespace
