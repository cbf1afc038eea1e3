// The service as QBWC and worse callers meet it: QBWC's own request forms,
// answers that validate against the WSDL's schema, the refusals of the
// security and bad-input rules, after each of which the service goes on,
// and a network's slow, idle and greedy clients, who never hold QBWC's calls.
// The update's times run by the test's clock, which moves only where a test
// moves it; the sockets' deadlines are real time, and their tests' bounds
// wide.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <poll.h>
#include <pugixml.hpp>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <sstream>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/SessionWait.h"
#include "webconnector/Service.h"
#include "webconnector/SoapEnvelope.h"
#include "webconnector/Ticket.h"
#include "webconnector/testing/TestClock.h"
#include "webconnector/testing/TestService.h"

extern char** environ;

namespace webconnector {
namespace {

using testing::kTestPassword;
using testing::kTestUser;
using testing::QbwcEnvelope;

// One HTTP/1.1 connection written and read by hand, as QBWC's .NET client
// sends: headers first, the body after "100 Continue".
// A socket connected to the service on loopback from `from` (another
// loopback address is another client of the network); blocking or not.
int ConnectFrom(std::uint16_t port, const char* from, bool blocking = true) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &address.sin_addr);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(socket);
        return -1;
    }
    return socket;
}

class RawHttp {
public:
    explicit RawHttp(std::uint16_t port, const char* from = "127.0.0.1") : socket_(ConnectFrom(port, from)) {
        connected_ = socket_ >= 0;
        Wait(Milliseconds(5000));
    }
    ~RawHttp() { ::close(socket_); }
    bool Connected() const { return connected_; }
    // How long Read waits for the service's next bytes.
    void Wait(Milliseconds time) {
        timeval timeout{static_cast<time_t>(time.count() / 1000), static_cast<suseconds_t>(time.count() % 1000 * 1000)};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }

    // False once the service takes no more.
    bool Send(std::string_view text) {
        while (!text.empty()) {
            const ssize_t sent = ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    // The next response: its status line and body (by Content-Length); an
    // empty status when the connection closed.
    std::pair<std::string, std::string> Read() {
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) return {};
        }
        const std::string head = buffer_.substr(0, end);
        buffer_.erase(0, end + 4);
        std::size_t length = 0;
        std::istringstream lines(head);
        std::string line, status;
        std::getline(lines, status);
        if (!status.empty() && status.back() == '\r') status.pop_back();
        while (std::getline(lines, line)) {
            if (line.rfind("Content-Length:", 0) == 0) length = std::stoul(line.substr(15));
        }
        while (buffer_.size() < length) {
            if (!Fill()) break;
        }
        std::string body = buffer_.substr(0, length);
        buffer_.erase(0, std::min(length, buffer_.size()));
        return {status, body};
    }
    // A call as QBWC makes it, on this connection.
    std::pair<std::string, std::string> Call(const std::string& method, const std::string& body) {
        Send("POST /qbwc HTTP/1.1\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; MS Web Services Client Protocol "
             "2.0.50727.1433)\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \"http://developer.intuit.com/" +
             method + "\"\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nExpect: 100-continue\r\nConnection: Keep-Alive\r\n\r\n");
        const auto [interim, nothing] = Read();
        EXPECT_EQ(interim, "HTTP/1.1 100 Continue") << method;
        Send(body);
        return Read();
    }
    // A call sent whole, headers and body together.
    std::pair<std::string, std::string> Post(const std::string& method, const std::string& body) {
        Send("POST /qbwc HTTP/1.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: "
             "\"http://developer.intuit.com/" + method + "\"\r\nHost: 127.0.0.1\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\n\r\n" + body);
        return Read();
    }
    // Whether the service has closed the connection (waiting at most the
    // receive time for it to).
    bool Closed() {
        char chunk[4096];
        ssize_t got;
        while ((got = ::recv(socket_, chunk, sizeof chunk, 0)) > 0) {
        }
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    bool Fill() {
        char chunk[65536];
        const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
    int socket_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

std::string ResultOf(const std::string& body, const std::string& method) {
    pugi::xml_document document;
    if (!document.load_string(body.c_str())) return "(not XML)";
    return document.select_node(("//*[local-name()='" + method + "Result']").c_str()).node().child_value();
}

std::vector<std::string> StringsOf(const std::string& body) {
    pugi::xml_document document;
    std::vector<std::string> strings;
    if (!document.load_string(body.c_str())) return strings;
    for (const pugi::xpath_node found : document.select_nodes("//*[local-name()='string']")) {
        strings.emplace_back(found.node().child_value());
    }
    return strings;
}

bool IsClientFault(const std::pair<int, std::string>& answer) {
    return answer.first == 500 && answer.second.find("<faultcode>soap:Client</faultcode>") != std::string::npos;
}

// The schema of the WSDL's types, for xmllint.
std::filesystem::path WriteSchema(const std::filesystem::path& folder) {
    pugi::xml_document wsdl;
    if (!wsdl.load_file(QUADREL_WEBCONNECTOR_WSDL)) return {};
    pugi::xml_node schema = wsdl.select_node("//*[local-name()='schema']").node();
    pugi::xml_document out;
    pugi::xml_node copy = out.append_copy(schema);
    copy.append_attribute("xmlns:s") = "http://www.w3.org/2001/XMLSchema";
    copy.append_attribute("xmlns:tns") = "http://developer.intuit.com/";
    const std::filesystem::path file = folder / "qbwc.xsd";
    out.save_file(file.c_str());
    return file;
}

// Runs a program, its input empty and its output (both streams) into
// `report`: its exit status, -1 when it did not run or end.
int RunProgram(std::vector<std::string> arguments, const std::filesystem::path& report) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xmllint's verdict on the element the answer's Body holds; "" when valid.
std::string SchemaVerdict(const std::filesystem::path& schema, const std::filesystem::path& folder,
                          const std::string& answer) {
    pugi::xml_document document, element;
    if (!document.load_string(answer.c_str())) return "not XML: " + answer;
    element.append_copy(document.select_node("//*[local-name()='Body']/*").node());
    const std::filesystem::path file = folder / "answer.xml";
    element.save_file(file.c_str());
    const std::filesystem::path report = folder / "xmllint.txt";
    const int status = RunProgram({"xmllint", "--noout", "--schema", schema.string(), file.string()}, report);
    if (status == 0) return "";
    if (status < 0) return "xmllint did not run";
    return platform::ReadFileBytes(report) + "\n" + platform::ReadFileBytes(file);
}

bool Have(const char* program) {
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        if (::access((std::string(folder) + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// The stored form of kTestPassword at the fewest iterations the service
// trusts, so that the slow hash does not take most of a call's second.
std::string QuickPasswordHash() {
    constexpr int kIterations = 10'000;
    unsigned char salt[16], hash[32];
    RAND_bytes(salt, sizeof salt);
    PKCS5_PBKDF2_HMAC(kTestPassword, static_cast<int>(std::strlen(kTestPassword)), salt, sizeof salt, kIterations,
                      EVP_sha256(), sizeof hash, hash);
    const auto base64 = [](const unsigned char* bytes, int size) {
        std::string text(4 * ((size + 2) / 3) + 1, '\0');
        text.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, size));
        return text;
    };
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + base64(salt, sizeof salt) + "$" +
           base64(hash, sizeof hash);
}

// Enough open files for a test's crowd of connections and the service's;
// false when the process may not open that many.
bool AllowFiles(rlim_t wanted) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    return files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= wanted;
}

// Clients of the network that hold connections and make no call: each
// connects from its own loopback address at once; a trickler then sends a
// byte of a request's headers every `every`, an idle one nothing. At most
// a minute.
class Crowd {
public:
    Crowd(std::uint16_t port, Milliseconds every = Milliseconds(3000)) : port_(port), every_(every) {}
    ~Crowd() { Leave(); }

    void Join(const std::string& from, bool trickles) {
        members_.push_back({ConnectFrom(port_, from.c_str(), false), trickles, 0});
        ASSERT_GE(members_.back().socket, 0) << from;
    }
    void Start() {
        thread_ = std::thread([this] {
            const std::string headers = "POST /qbwc HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(4000, 'x');
            const auto end = Clock::now() + std::chrono::seconds(60);
            const auto leaving = [this] {
                std::lock_guard lock(mutex_);
                return leaving_;
            };
            while (!leaving() && Clock::now() < end) {
                for (Member& member : members_) {
                    if (member.trickles && member.sent < headers.size() &&
                        ::send(member.socket, headers.data() + member.sent, 1, MSG_NOSIGNAL) == 1) {
                        ++member.sent;
                    }
                }
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, every_, [this] { return leaving_; });
            }
        });
    }
    // The members the service has not closed; the crowd stops sending.
    std::size_t StillOpen() {
        Stop();
        std::size_t open = 0;
        for (const Member& member : members_) {
            char byte;
            const ssize_t got = ::recv(member.socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            open += got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return open;
    }
    void Leave() {
        Stop();
        for (const Member& member : members_) ::close(member.socket);
        members_.clear();
    }

private:
    struct Member {
        int socket;
        bool trickles;
        std::size_t sent;
    };
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            leaving_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    const std::uint16_t port_;
    const Milliseconds every_;
    std::vector<Member> members_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool leaving_ = false;
    std::thread thread_;
};

class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() {
        environment_.Set("HOME", folder_.Path().string());
        environment_.Set("XDG_CONFIG_HOME", (folder_ / "config").string());
        service_.options.times.longPoll = Milliseconds(100);
        service_.options.limits.ticketBody = 64 * 1024;
        service_.options.limits.answerBody = 64 * 1024;
        service_.options.limits.readTimeout = Milliseconds(300);
        service_.options.clock = clock_;
    }
    void Open() {
        processor_ = service_.NewProcessor();
        processor_->OpenConnection("", "test");
    }
    void TearDown() override {
        EXPECT_TRUE(clock_->LetGo()) << "the test waited on a deadline of the service that it never moved past";
    }
    ~ServiceTest() override {
        if (processor_) processor_->CloseConnection();
    }
    // QBWC's first sendRequestXML (`send`, run on a thread of its own):
    // the update it connects carries the library's session `begun`, which
    // has no request yet, so the call's long poll runs out. The session's
    // ticket and the call's answer.
    template <class Send>
    std::pair<std::string, std::invoke_result_t<Send>> FirstSend(Send send, std::future<std::string>& begun) {
        auto sent = std::async(std::launch::async, send);
        std::string ticket = begun.get();
        clock_->Advance(service_.options.times.longPoll);
        return {std::move(ticket), sent.get()};
    }

    std::string Authenticate(RawHttp& http, const std::string& user = kTestUser,
                             const std::string& password = kTestPassword) {
        return http.Call("authenticate", QbwcEnvelope("authenticate", {{"strUserName", user}, {"strPassword", password}}))
            .second;
    }

    const std::shared_ptr<testing::TestClock> clock_ = std::make_shared<testing::TestClock>();
    platform::TemporaryFolder folder_;
    platform::ScopedEnvironment environment_;
    testing::TestService service_{folder_.Path(), false};
    std::shared_ptr<WebConnectorProcessor> processor_;
};

// A whole session in QBWC's own forms (one keep-alive connection, Expect:
// 100-continue, default and prefixed namespaces, empty elements), every
// answer checked against the WSDL's schema; the password and its hash
// reach no answer and nothing the service writes.
TEST_F(ServiceTest, QbwcsOwnFormsAreAnsweredInTheWsdlsForm) {
    service_.settings.pageSize = 0;  // the query goes to QBWC as it is
    Open();
    auto connection = std::make_unique<RawHttp>(processor_->Port());
    RawHttp& http = *connection;
    ASSERT_TRUE(http.Connected());
    std::vector<std::string> answers;
    const auto call = [&](const std::string& method, const std::string& body) {
        auto [status, answer] = http.Call(method, body);
        EXPECT_EQ(status, "HTTP/1.1 200 OK") << method << "\n" << answer;
        answers.push_back(answer);
        return answer;
    };
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
    const std::string tail = "</soap:Body></soap:Envelope>";
    EXPECT_EQ(ResultOf(call("serverVersion", head + "<serverVersion xmlns=\"http://developer.intuit.com/\" />" + tail),
                       "serverVersion").empty(), false);
    EXPECT_EQ(ResultOf(call("clientVersion", QbwcEnvelope("clientVersion", {{"strVersion", "2.0.0.116"}})),
                       "clientVersion"), "");
    EXPECT_EQ(StringsOf(call("authenticate", QbwcEnvelope("authenticate", {{"strUserName", kTestUser},
                                                                           {"strPassword", "wrong"}})))[1], "nvu");
    clock_->Advance(SignIns::kFirstDelay);  // the address may sign in again

    std::future<std::string> begun =
        std::async(std::launch::async, [this] { return processor_->BeginSession("", platform::kOpenModeDontCare); });
    // Prefixed, as PHP's stacks write it.
    const std::vector<std::string> auth = StringsOf(call(
        "authenticate", "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                        "xmlns:ns1=\"http://developer.intuit.com/\"><SOAP-ENV:Body><ns1:authenticate><ns1:strUserName>" +
                            std::string(kTestUser) + "</ns1:strUserName><ns1:strPassword>" + kTestPassword +
                            "</ns1:strPassword></ns1:authenticate></SOAP-ENV:Body></SOAP-ENV:Envelope>"));
    ASSERT_EQ(auth.size(), 2u);
    EXPECT_EQ(auth[0].size(), 32u);
    EXPECT_EQ(auth[1], "");
    const std::string& ticket = auth[0];
    const std::string hcp = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><HostQueryRs requestID=\"0\" statusCode=\"0\">"
                            "<HostRet><ProductName>QuickBooks Pro 2006</ProductName><Country>US</Country>"
                            "<SupportedQBXMLVersion>4.0</SupportedQBXMLVersion><SupportedQBXMLVersion>5.0"
                            "</SupportedQBXMLVersion></HostRet></HostQueryRs></QBXMLMsgsRs></QBXML>";
    const auto send = [&](const std::string& hcpText) {
        return QbwcEnvelope("sendRequestXML", {{"ticket", ticket}, {"strHCPResponse", hcpText},
                                               {"strCompanyFileName", "C:\\KPALMER\\QBW\\Test Company.QBW"},
                                               {"qbXMLCountry", "US"}, {"qbXMLMajorVers", "5"}, {"qbXMLMinorVers", "0"}});
    };
    const auto first = FirstSend([&] { return call("sendRequestXML", send(hcp)); }, begun);
    const std::string& libraryTicket = first.first;
    EXPECT_EQ(ResultOf(first.second, "sendRequestXML"), "");  // no request yet
    EXPECT_EQ(ResultOf(call("getLastError", QbwcEnvelope("getLastError", {{"ticket", ticket}})), "getLastError"), "NoOp");
    EXPECT_EQ(processor_->GetCurrentCompanyFileName(libraryTicket), "C:\\KPALMER\\QBW\\Test Company.QBW");
    EXPECT_EQ(processor_->QBXMLVersionsForSession(libraryTicket), (std::vector<std::string>{"4.0", "5.0"}));

    const std::string request = "<?xml version=\"1.0\"?><?qbxml version=\"5.0\"?><QBXML><QBXMLMsgsRq "
                                "onError=\"stopOnError\"><CustomerQueryRq requestID=\"1\"/></QBXMLMsgsRq></QBXML>";
    std::future<std::string> answered = std::async(std::launch::async, [this, &libraryTicket, &request] {
        return processor_->ProcessRequest(libraryTicket, request);
    });
    EXPECT_EQ(ResultOf(call("sendRequestXML", send("")), "sendRequestXML"), request);
    const std::string response = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><CustomerQueryRs requestID=\"1\" "
                                 "statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"A query request did not find "
                                 "a matching object in QuickBooks\" /></QBXMLMsgsRs></QBXML>";
    std::future<std::string> percent = std::async(std::launch::async, [&] {
        return ResultOf(call("receiveResponseXML", QbwcEnvelope("receiveResponseXML", {{"ticket", ticket},
                                                                                      {"response", response},
                                                                                      {"hresult", ""},
                                                                                      {"message", ""}})),
                        "receiveResponseXML");
    });
    EXPECT_EQ(answered.get(), response);
    processor_->EndSession(libraryTicket);
    std::thread closing([this] { processor_->CloseConnection(); });
    clock_->Advance(service_.options.times.linger);
    EXPECT_EQ(percent.get(), "100");
    EXPECT_EQ(ResultOf(call("closeConnection", QbwcEnvelope("closeConnection", {{"ticket", ticket}})), "closeConnection"),
              "Complete");
    connection.reset();  // QBWC lets its connection go
    closing.join();
    processor_.reset();
    const std::string written = ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
    for (const std::string& answer : answers) {
        EXPECT_EQ(answer.find(kTestPassword), std::string::npos) << answer;
        EXPECT_EQ(answer.find(testing::TestPasswordHash()), std::string::npos) << answer;
    }
    EXPECT_EQ(written.find(kTestPassword), std::string::npos);

    if (!Have("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed: the answers were not validated";
    const std::filesystem::path schema = WriteSchema(folder_.Path());
    ASSERT_FALSE(schema.empty()) << "the WSDL " << QUADREL_WEBCONNECTOR_WSDL << " cannot be read";
    // The connectionError answer, from a session of its own.
    answers.push_back(WriteStringResult("connectionError", "done"));
    for (const std::string& answer : answers) EXPECT_EQ(SchemaVerdict(schema, folder_.Path(), answer), "") << answer;
}

TEST_F(ServiceTest, OnlyTheSessionsTicketIsAnsweredAndASecondQbwcIsBusy) {
    // The test posts QBWC's calls itself, one at a time: an answer is not
    // held for the library's next move.
    service_.options.times.hold = Milliseconds(0);
    Open();
    const std::uint16_t port = processor_->Port();  // the processor takes one caller at a time
    testing::QbwcStandIn qbwc(service_.StandIn(port));
    std::future<std::string> begun =
        std::async(std::launch::async, [this] { return processor_->BeginSession("", platform::kOpenModeDontCare); });
    RawHttp http(port);
    const std::vector<std::string> auth = StringsOf(Authenticate(http));
    ASSERT_EQ(auth.size(), 2u);
    const std::string ticket = auth[0];
    const auto send = [](const std::string& withTicket) {
        return QbwcEnvelope("sendRequestXML", {{"ticket", withTicket}, {"strHCPResponse", ""}, {"strCompanyFileName", "C:\\a.QBW"},
                                               {"qbXMLCountry", "US"}, {"qbXMLMajorVers", "13"}, {"qbXMLMinorVers", "0"}});
    };
    const auto first = FirstSend([&] { return qbwc.Post("sendRequestXML", send(ticket)); }, begun);
    ASSERT_EQ(first.second.first, 200);
    const std::string& libraryTicket = first.first;

    // Wrong credentials are "nvu" and a second QBWC is "busy", whatever
    // runs; each wrong one from an address of its own (a failure makes its
    // address wait before the next).
    const std::vector<std::pair<std::string, std::string>> wrongs = {
        {"someone", kTestPassword}, {kTestUser, "Correct horse"}, {"", ""}};
    for (std::size_t i = 0; i < wrongs.size(); ++i) {
        RawHttp from(port, ("127.0.0." + std::to_string(2 + i)).c_str());
        EXPECT_EQ(StringsOf(Authenticate(from, wrongs[i].first, wrongs[i].second))[1], "nvu") << wrongs[i].first;
    }
    RawHttp second(port);  // `http` has been idle past the read timeout
    EXPECT_EQ(StringsOf(Authenticate(second))[1], "busy");

    // A request waits for QBWC; no other ticket gets it.
    std::future<std::string> answered = std::async(std::launch::async, [&] {
        return processor_->ProcessRequest(libraryTicket, "<QBXML>request</QBXML>");
    });
    std::string other = NewTicket();
    for (const std::string& wrong : {std::string(), other, ticket.substr(0, 31), ticket + "0"}) {
        EXPECT_TRUE(IsClientFault(qbwc.Post("sendRequestXML", send(wrong)))) << wrong;
        EXPECT_TRUE(IsClientFault(qbwc.Post("getLastError", QbwcEnvelope("getLastError", {{"ticket", wrong}}))));
        EXPECT_TRUE(IsClientFault(qbwc.Post(
            "receiveResponseXML", QbwcEnvelope("receiveResponseXML", {{"ticket", wrong}, {"response", "<QBXML/>"},
                                                                      {"hresult", ""}, {"message", ""}}))));
        EXPECT_TRUE(IsClientFault(qbwc.Post(
            "connectionError", QbwcEnvelope("connectionError", {{"ticket", wrong}, {"hresult", "0x80040408"},
                                                                {"message", "x"}}))));
        EXPECT_EQ(ResultOf(qbwc.Post("closeConnection", QbwcEnvelope("closeConnection", {{"ticket", wrong}})).second,
                           "closeConnection"), "");
    }
    const auto sent = qbwc.Post("sendRequestXML", send(ticket));
    EXPECT_EQ(ResultOf(sent.second, "sendRequestXML"), "<QBXML>request</QBXML>");
    qbwc.Post("receiveResponseXML", QbwcEnvelope("receiveResponseXML", {{"ticket", ticket}, {"response", "<QBXML>ok</QBXML>"},
                                                                       {"hresult", ""}, {"message", ""}}));
    EXPECT_EQ(answered.get(), "<QBXML>ok</QBXML>");

    // Ended by closeConnection while the program works (no complete update):
    // the ticket is refused from then on, and the program's next request fails.
    EXPECT_EQ(ResultOf(qbwc.Post("closeConnection", QbwcEnvelope("closeConnection", {{"ticket", ticket}})).second,
                       "closeConnection"), "The update ended before the application's work was done.");
    EXPECT_TRUE(IsClientFault(qbwc.Post("sendRequestXML", send(ticket))));
    EXPECT_THROW(processor_->ProcessRequest(libraryTicket, "<QBXML/>"), quadrel::Error);
}

// A large answer is read as it arrives. One that breaks off after the
// library has read some of it fails the exchange at once, saying so: what
// was read cannot be taken back, so no later answer to the request is taken.
TEST_F(ServiceTest, AnAnswerThatBreaksOffAsItArrivesFailsItsExchange) {
    if (testing::kUnderThreadSanitizer) GTEST_SKIP() << "an answer of 80 MB takes ThreadSanitizer's build minutes";
    service_.options.limits.answerBody = std::size_t{80} << 20;
    service_.settings.passwordHash = QuickPasswordHash();
    Open();
    const std::uint16_t port = processor_->Port();  // the processor takes one caller at a time
    testing::QbwcStandIn qbwc(service_.StandIn(port));
    std::future<std::string> begun =
        std::async(std::launch::async, [this] { return processor_->BeginSession("", platform::kOpenModeDontCare); });
    RawHttp http(port);
    const std::vector<std::string> auth = StringsOf(Authenticate(http));
    ASSERT_EQ(auth.size(), 2u);
    const std::string ticket = auth[0];
    const std::string send = QbwcEnvelope("sendRequestXML", {{"ticket", ticket}, {"strHCPResponse", ""},
                                                             {"strCompanyFileName", "C:\\a.QBW"}, {"qbXMLCountry", "US"},
                                                             {"qbXMLMajorVers", "13"}, {"qbXMLMinorVers", "0"}});
    const auto first = FirstSend([&] { return qbwc.Post("sendRequestXML", send); }, begun);
    ASSERT_EQ(first.second.first, 200);
    const std::string& libraryTicket = first.first;

    struct Reading final : platform::ResponseSink {
        void Take(std::string&& piece) override { taken += piece.size(); }
        std::size_t taken = 0;
    } reading;
    std::future<void> answered = std::async(std::launch::async, [&] {
        processor_->ProcessRequestInto(libraryTicket, "<QBXML>request</QBXML>", reading);
    });
    EXPECT_EQ(ResultOf(qbwc.Post("sendRequestXML", send).second, "sendRequestXML"), "<QBXML>request</QBXML>");
    const std::string body = QbwcEnvelope("receiveResponseXML", {{"ticket", ticket},
                                                                 {"response", std::string(std::size_t{70} << 20, 'x')},
                                                                 {"hresult", ""}, {"message", ""}});
    {
        RawHttp cut(port);
        cut.Send("POST /qbwc HTTP/1.1\r\nContent-Type: text/xml; charset=utf-8\r\nHost: 127.0.0.1\r\n"
                 "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
        cut.Send(std::string_view(body).substr(0, std::size_t{40} << 20));
    }
    try {
        answered.get();
        FAIL() << "the exchange went on";
    } catch (const quadrel::Error& e) {
        EXPECT_EQ(e.Description(), "Could not access QuickBooks. QuickBooks' answer broke off as it arrived through the "
                                   "QuickBooks Web Connector: the call broke off before its end.");
    }
    EXPECT_GE(reading.taken, std::size_t{32} << 20);  // read before the call was whole
}

TEST_F(ServiceTest, AnIdleTicketEnds) {
    service_.options.times.call = Milliseconds(200);
    service_.options.times.closeWait = Milliseconds(200);
    service_.settings.passwordHash = QuickPasswordHash();
    Open();
    RawHttp http(processor_->Port());
    const std::vector<std::string> auth = StringsOf(Authenticate(http));
    ASSERT_EQ(auth[1], "");
    clock_->Advance(service_.options.times.call);  // QBWC makes no call within the call time
    EXPECT_EQ(StringsOf(Authenticate(http))[1], "");  // the first session is gone: not busy
    const auto [status, body] = http.Call("getLastError", QbwcEnvelope("getLastError", {{"ticket", auth[0]}}));
    EXPECT_NE(ResultOf(body, "getLastError")
                  .find("stopped calling for 0.2 seconds after it signed in, so the service gave the update up "
                        "(CallSeconds in webconnector.ini)"),
              std::string::npos)
        << status << body;
}

struct BadCall {
    const char* what;
    std::string body;
    int status;
    const char* says = "";  // in the fault
};

TEST_F(ServiceTest, BadCallsGetAnHttpErrorOrASoapFaultAndTheServiceGoesOn) {
    Open();
    testing::QbwcStandIn qbwc(service_.StandIn(processor_->Port()));
    const std::vector<BadCall> calls = {
        {"a body over the limit", QbwcEnvelope("clientVersion", {{"strVersion", std::string(70 * 1024, 'x')}}), 413},
        {"not XML", "<soap:Envelope", 500},
        {"not an envelope", "<authenticate xmlns=\"http://developer.intuit.com/\"/>", 500},
        {"SOAP 1.2", "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><serverVersion "
                     "xmlns=\"http://developer.intuit.com/\"/></e:Body></e:Envelope>", 500},
        {"another namespace", QbwcEnvelope("serverVersion", {}).replace(QbwcEnvelope("serverVersion", {}).find("intuit"), 6, "example"), 500},
        {"an unknown method", QbwcEnvelope("getInteractiveURL", {{"wcTicket", "x"}}), 500},
        {"two calls", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                      "<serverVersion xmlns=\"http://developer.intuit.com/\"/><serverVersion xmlns=\"http://developer.intuit.com/\"/>"
                      "</soap:Body></soap:Envelope>", 500},
        {"a parameter of elements", QbwcEnvelope("clientVersion", {}).replace(
             QbwcEnvelope("clientVersion", {}).find(" />"), 3, "><strVersion><b/></strVersion></clientVersion>"), 500},
        {"an answer over the limit",
         QbwcEnvelope("receiveResponseXML", {{"ticket", "t"}, {"response", std::string(40 * 1024, '<')}}), 413},
        {"an answer of text and CDATA", QbwcEnvelope("receiveResponseXML", {{"ticket", "t"}, {"response", "@"}}).replace(
             QbwcEnvelope("receiveResponseXML", {{"ticket", "t"}, {"response", "@"}}).find('@'), 1,
             "&lt;QBXML&gt;<![CDATA[</QBXML>]]>"), 500},
        {"a version that is no number", QbwcEnvelope("sendRequestXML", {{"ticket", "t"}, {"qbXMLMajorVers", "five"},
                                                                        {"qbXMLMinorVers", "0"}}), 500},
        {"an entity bomb", "<!DOCTYPE a [<!ENTITY b \"bbbbbbbb\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>"
                           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                           "<clientVersion xmlns=\"http://developer.intuit.com/\"><strVersion>&c;</strVersion>"
                           "</clientVersion></soap:Body></soap:Envelope>", 500},
        {"Windows-1252 text", QbwcEnvelope("clientVersion", {{"strVersion", "2.3 caf\xE9"}}), 500, "not UTF-8"},
        {"an answer in Latin-1",
         QbwcEnvelope("receiveResponseXML", {{"ticket", "t"}, {"response", "<QBXML>Z\xFCrich</QBXML>"},
                                             {"hresult", ""}, {"message", ""}}), 500, "not UTF-8"},
        {"an overlong form", QbwcEnvelope("clientVersion", {{"strVersion", "\xC0\xBC"}}), 500, "not UTF-8"},
    };
    for (const BadCall& bad : calls) {
        const auto [status, body] = qbwc.Post("x", bad.body);
        EXPECT_EQ(status, bad.status) << bad.what << "\n" << body;
        if (status == 500) {
            EXPECT_NE(body.find("<soap:Fault>"), std::string::npos) << bad.what;
            EXPECT_NE(body.find(bad.says), std::string::npos) << bad.what << "\n" << body;
        }
        EXPECT_EQ(qbwc.Post("serverVersion", QbwcEnvelope("serverVersion", {})).first, 200) << "after " << bad.what;
    }
}

// Before it names a ticket the service gave, a call is held to a few
// kilobytes, whatever its Content-Length says: a client that has not signed
// in makes the service hold no more, and the service goes on. A refused
// sign-in is one line of log, with the client's address and the user name
// (a line end in it cannot start a line of its own), never the password.
TEST_F(ServiceTest, ACallWithoutATicketIsHeldToAFewKilobytesAndARefusedSignInIsLogged) {
    std::mutex mutex;
    std::vector<std::string> lines;
    Settings settings = service_.settings;
    Bridge bridge(Credentials{kTestUser, testing::TestPasswordHash()}, testing::ShortTimes(), settings.Url(), *clock_);
    Service service(settings, bridge, ServiceLimits{}, [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    const auto opening = [](const std::string& envelope) { return envelope.substr(0, envelope.find('@')); };
    const std::vector<std::pair<const char*, std::string>> calls = {
        {"an authenticate", opening(QbwcEnvelope("authenticate", {{"strUserName", kTestUser}, {"strPassword", "@"}}))},
        {"an answer of a ticket the service never gave",
         opening(QbwcEnvelope("receiveResponseXML", {{"ticket", "0123456789abcdef0123456789abcdef"}, {"response", "@"}}))},
    };
    const std::size_t length = std::size_t{200} << 20;
    const std::string chunk(64 * 1024, 'x');
    for (const auto& [what, head] : calls) {
        RawHttp big(service.Port());
        const auto started = Clock::now();
        std::size_t sent = 0;
        if (big.Send("POST /qbwc HTTP/1.1\r\nContent-Type: text/xml; charset=utf-8\r\nHost: 127.0.0.1\r\n"
                     "Content-Length: " + std::to_string(length) + "\r\n\r\n" + head)) {
            while (sent < length && big.Send(chunk)) sent += chunk.size();
        }
        // What the sockets' buffers hold, at most, was sent before the service
        // cut it; at once, in real time (the bound wide for a loaded machine).
        EXPECT_LT(sent, std::size_t{32} << 20) << what;
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(10)) << what;
    }

    // Each sign-in after a failure waits, past the address's wait after it.
    RawHttp http(service.Port());
    EXPECT_EQ(StringsOf(Authenticate(http, kTestUser, "wrong horse"))[1], "nvu");
    clock_->Advance(SignIns::kLongestDelay);
    EXPECT_EQ(StringsOf(Authenticate(http, "ann\nforged line", "battery staple"))[1], "nvu");
    clock_->Advance(SignIns::kLongestDelay);
    EXPECT_EQ(StringsOf(Authenticate(http))[1], "none");  // signed in: nothing logged
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "refused an authenticate from 127.0.0.1 as \"" + std::string(kTestUser) +
                            "\": the user name or password is not the stored one.");
    EXPECT_NE(lines[1].find("as \"ann\\x0Aforged line\""), std::string::npos) << lines[1];
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("wrong horse"), std::string::npos);
        EXPECT_EQ(line.find("battery"), std::string::npos);
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}

// An answer (receiveResponseXML) of the update's live ticket while no
// exchange awaits one is held to the update's small limit, as any call of
// the ticket is: 300 MB are cut within the first megabytes.
TEST_F(ServiceTest, AnAnswerNoExchangeAwaitsIsCutAtTheTicketsSmallLimit) {
    Settings settings = service_.settings;
    Bridge bridge(Credentials{kTestUser, testing::TestPasswordHash()}, testing::ShortTimes(), settings.Url(), *clock_);
    Service service(settings, bridge, ServiceLimits{});
    bridge.NoteConnection();  // a program connected: QBWC's sign-in starts an update
    RawHttp http(service.Port());
    const std::vector<std::string> auth = StringsOf(Authenticate(http));
    ASSERT_EQ(auth.size(), 2u);
    ASSERT_EQ(auth[1], "");
    const std::string envelope =
        QbwcEnvelope("receiveResponseXML", {{"ticket", auth[0]}, {"response", "@"}, {"hresult", ""}, {"message", ""}});
    const std::string head = envelope.substr(0, envelope.find('@'));
    const std::size_t length = std::size_t{300} << 20;
    const std::string chunk(64 * 1024, 'x');
    RawHttp big(service.Port());
    const auto started = Clock::now();
    std::size_t sent = 0;
    if (big.Send("POST /qbwc HTTP/1.1\r\nContent-Type: text/xml; charset=utf-8\r\nHost: 127.0.0.1\r\n"
                 "Content-Length: " + std::to_string(length) + "\r\n\r\n" + head)) {
        while (sent < length && big.Send(chunk)) sent += chunk.size();
    }
    // What the sockets' buffers hold, at most, was sent before the service
    // cut it; at once, in real time (the bound wide for a loaded machine).
    EXPECT_LT(sent, std::size_t{32} << 20);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
}

// A client that stops half way through its body is cut after the read
// timeout (300 ms, real time): within 10 s, the bound wide for a loaded
// machine, well before the 30 s its own socket waits.
TEST_F(ServiceTest, AStalledClientIsCutAndTheServiceGoesOn) {
    Open();
    RawHttp stalled(processor_->Port());
    stalled.Wait(Milliseconds(30000));
    stalled.Send("POST /qbwc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n<soap:Envelope");
    const auto started = Clock::now();
    stalled.Read();  // an error answer, or nothing
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
    RawHttp next(processor_->Port());
    EXPECT_EQ(next.Call("serverVersion", QbwcEnvelope("serverVersion", {})).first, "HTTP/1.1 200 OK");
}

// 64 clients sending a byte every 3 s and 500 idle connections, from other
// addresses of the network, none cut by a timeout while the test runs:
// every call of QBWC's update is answered within seconds, and the crowd
// is still connected at the end (it was held beside QBWC, not shed).
TEST_F(ServiceTest, SlowAndIdleClientsNeverHoldQbwcsCalls) {
    if (!AllowFiles(2048)) GTEST_SKIP() << "the process may not open the 2,048 files the crowd and the service need";
    if (testing::kUnderThreadSanitizer) GTEST_SKIP() << "a measure of time, which ThreadSanitizer's build stretches";
    service_.options.limits.readTimeout = Milliseconds(30000);
    service_.settings.passwordHash = QuickPasswordHash();
    Open();
    Crowd crowd(processor_->Port());
    for (int i = 0; i < 64; ++i) crowd.Join("127.0.0." + std::to_string(2 + i), true);
    for (int i = 0; i < 500; ++i) crowd.Join("127.0.1." + std::to_string(1 + i / 10), false);
    crowd.Start();

    // The service takes connections in the order they come: by its first
    // answer to QBWC, it holds the whole crowd.
    RawHttp http(processor_->Port());
    ASSERT_TRUE(http.Connected());
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    const auto call = [&](const std::string& method, const Parameters& parameters) {
        const auto started = Clock::now();
        auto [status, answer] = http.Call(method, QbwcEnvelope(method, parameters));
        // Held by the crowd, a call would wait for its members' timeouts
        // (30 seconds); the bound leaves a loaded machine its time.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5)) << method;
        EXPECT_EQ(status, "HTTP/1.1 200 OK") << method << "\n" << answer;
        return answer;
    };
    call("serverVersion", {});
    call("clientVersion", {{"strVersion", "2.3.0.215"}});
    // The session's start waits before QBWC authenticates.
    auto waiting = std::make_shared<std::promise<void>>();
    auto told = std::make_shared<std::once_flag>();
    platform::SetSessionWaitObserver([waiting, told](const std::string&) {
        std::call_once(*told, [&] { waiting->set_value(); });
        return true;
    });
    std::future<std::string> begun =
        std::async(std::launch::async, [this] { return processor_->BeginSession("", platform::kOpenModeDontCare); });
    const bool began = waiting->get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    platform::SetSessionWaitObserver({});
    ASSERT_TRUE(began) << "the session's start did not wait for QBWC";
    const std::vector<std::string> auth =
        StringsOf(call("authenticate", {{"strUserName", kTestUser}, {"strPassword", kTestPassword}}));
    ASSERT_EQ(auth.size(), 2u);
    const Parameters send = {
        {"ticket", auth[0]}, {"strHCPResponse", ""}, {"strCompanyFileName", "C:\\a.QBW"},
        {"qbXMLCountry", "US"}, {"qbXMLMajorVers", "13"}, {"qbXMLMinorVers", "0"}};
    const std::string libraryTicket = FirstSend([&] { return call("sendRequestXML", send); }, begun).first;
    EXPECT_EQ(ResultOf(call("getLastError", {{"ticket", auth[0]}}), "getLastError"), "NoOp");
    std::future<std::string> answered = std::async(std::launch::async, [&] {
        return processor_->ProcessRequest(libraryTicket, "<QBXML>request</QBXML>");
    });
    EXPECT_EQ(ResultOf(call("sendRequestXML", send), "sendRequestXML"), "<QBXML>request</QBXML>");
    std::future<std::string> percent = std::async(std::launch::async, [&] {
        return ResultOf(call("receiveResponseXML", {{"ticket", auth[0]}, {"response", "<QBXML>ok</QBXML>"},
                                                    {"hresult", ""}, {"message", ""}}),
                        "receiveResponseXML");
    });
    EXPECT_EQ(answered.get(), "<QBXML>ok</QBXML>");
    processor_->EndSession(libraryTicket);
    std::thread closing([this] { processor_->CloseConnection(); });
    clock_->Advance(service_.options.times.linger);  // the last receiveResponseXML is held until then
    EXPECT_EQ(percent.get(), "100");
    EXPECT_EQ(ResultOf(call("closeConnection", {{"ticket", auth[0]}}), "closeConnection"), "Complete");
    closing.join();
    processor_.reset();
    EXPECT_EQ(crowd.StillOpen(), 564u);
}

// Sign-ins with a wrong password cost a slow hash each: from one address
// they are checked one at a time, each failure delaying that address's
// next, and only a few at once in all, so that QBWC's calls from another
// address are answered within a second (real time) while 16 connections
// of one address sign in with a wrong password. The stored hash takes the
// fewest iterations the service trusts: the bound is on what the guesses
// make QBWC's calls wait, not on the check of QBWC's own password on a
// loaded machine.
TEST_F(ServiceTest, WrongPasswordsFromOneAddressNeverSlowQbwcsCalls) {
    if (testing::kUnderThreadSanitizer) GTEST_SKIP() << "a measure of time, which ThreadSanitizer's build stretches";
    Settings settings = service_.settings;
    Bridge bridge(Credentials{kTestUser, QuickPasswordHash()}, testing::ShortTimes(), settings.Url(), *clock_);
    ServiceLimits limits;
    limits.readTimeout = Milliseconds(60000);  // the throttled sign-ins wait their turn
    Service service(settings, bridge, limits);
    std::mutex mutex;
    std::condition_variable changed;
    int refused = 0;
    const auto refusedReach = [&](int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return refused >= count; });
    };
    std::vector<std::thread> guessing;
    for (int i = 0; i < 16; ++i) {
        guessing.emplace_back([&] {
            RawHttp http(service.Port(), "127.0.0.2");
            http.Wait(Milliseconds(60000));
            const auto [status, body] = http.Post(
                "authenticate", QbwcEnvelope("authenticate", {{"strUserName", kTestUser}, {"strPassword", "guess"}}));
            std::lock_guard lock(mutex);
            refused += StringsOf(body).size() == 2 && StringsOf(body)[1] == "nvu";
            changed.notify_all();
        });
    }
    EXPECT_TRUE(refusedReach(1)) << "no wrong password was checked";
    // QBWC's Auto-Run, no program at work: its sign-in is checked beside them.
    const testing::UpdateLog log = testing::QbwcStandIn(service_.StandIn(service.Port())).RunUpdate();
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    EXPECT_EQ(log.authenticateAnswer, "none");
    EXPECT_EQ(log.calls.back(), "closeConnection");
    EXPECT_LT(log.longestCall, std::chrono::seconds(1));
    {
        // The clock has stood since the failure: the address's next check waits.
        std::lock_guard lock(mutex);
        EXPECT_EQ(refused, 1);
    }
    clock_->Advance(SignIns::kFirstDelay);
    EXPECT_TRUE(refusedReach(2)) << "the address's next sign-in was not checked after its wait";
    // Past the longest wait, the rest are refused unchecked.
    clock_->Advance(SignIns::kLongestWait);
    for (std::thread& thread : guessing) thread.join();
    EXPECT_EQ(refused, 16);
}

// An address that opens more connections than its bound gets no more,
// while another address is served; past the bound in all, nobody new is.
TEST_F(ServiceTest, AnAddressPastItsBoundGetsNoMoreConnections) {
    service_.options.limits.readTimeout = Milliseconds(30000);
    service_.options.limits.connectionsPerAddress = 4;
    service_.options.limits.connections = 8;
    Open();
    const std::uint16_t port = processor_->Port();
    const std::string body = QbwcEnvelope("serverVersion", {});
    // Connections from `from` that stay open after their call: its status
    // ("" when the service shed the connection).
    std::vector<std::unique_ptr<RawHttp>> open;
    const auto connect = [&](const char* from) {
        open.push_back(std::make_unique<RawHttp>(port, from));
        return open.back()->Post("serverVersion", body).first;
    };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(connect("127.0.0.9"), i < 4 ? "HTTP/1.1 200 OK" : "") << i;
    // Eight in all: four from 127.0.0.9, four from 127.0.0.10.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(connect("127.0.0.10"), "HTTP/1.1 200 OK") << i;
    EXPECT_EQ(connect("127.0.0.11"), "");
    // The greedy address gone, the service takes new connections again
    // once it has seen its connections end, on their own threads.
    open.erase(open.begin(), open.begin() + 10);
    const auto until = Clock::now() + std::chrono::seconds(30);
    std::string status;
    while (status.empty() && Clock::now() < until) status = RawHttp(port, "127.0.0.11").Post("serverVersion", body).first;
    EXPECT_EQ(status, "HTTP/1.1 200 OK");
}

// A client that keeps sending, a byte at a time, is cut when its headers
// or its body are not in by their deadline, and a kept connection with no
// next call when its headers are not; long before the read timeout. The
// deadlines are real time: a client cut after 600 ms is cut between 0.5
// and 5 s, the upper bound wide for a loaded machine.
TEST_F(ServiceTest, HeadersAndBodiesPastTheirDeadlinesAreCut) {
    service_.options.limits.readTimeout = Milliseconds(30000);
    service_.options.limits.headerTimeout = Milliseconds(600);
    service_.options.limits.bodyTimeout = Milliseconds(600);
    Open();
    const std::string body = QbwcEnvelope("serverVersion", {});
    struct Slow {
        const char* what;
        std::string first;    // sent at once
        std::string trickled; // then a byte every 100 ms
    };
    const Slow clients[] = {
        {"headers", "", "POST /qbwc HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(100, 'x')},
        {"a body", "POST /qbwc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n", std::string(100, ' ')},
        {"no next call", "POST /qbwc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body, ""},
    };
    for (const Slow& slow : clients) {
        RawHttp http(processor_->Port());
        http.Wait(Milliseconds(100));
        const auto started = Clock::now();
        http.Send(slow.first);
        bool closed = false;
        for (std::size_t i = 0; !closed && Clock::now() - started < std::chrono::seconds(10); ++i) {
            if (i < slow.trickled.size()) http.Send(slow.trickled.substr(i, 1));
            closed = http.Closed();
        }
        const auto took = Clock::now() - started;
        EXPECT_TRUE(closed) << slow.what;
        EXPECT_GE(took, Milliseconds(500)) << slow.what;
        EXPECT_LT(took, Milliseconds(5000)) << slow.what;
    }
    RawHttp next(processor_->Port());
    EXPECT_EQ(next.Call("serverVersion", body).first, "HTTP/1.1 200 OK");
}

// Over TLS the service speaks 1.3, and 1.2 with ephemeral elliptic-curve
// keys and AEAD ciphers only: a client that offers only static-RSA, CBC
// or finite-field Diffie-Hellman suites does not connect.
TEST_F(ServiceTest, TlsTakesOnlyForwardSecretAeadSuites) {
    if (!Have("openssl")) GTEST_SKIP() << "the openssl program is not installed";
    const std::filesystem::path ec = folder_ / "ec", rsa = folder_ / "rsa";
    std::filesystem::create_directories(ec);
    std::filesystem::create_directories(rsa);
    const testing::TestCertificate ecPair = testing::MakeTestCertificate(ec);
    const testing::TestCertificate rsaPair{rsa / "cert.pem", rsa / "key.pem"};
    ASSERT_EQ(RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                          rsaPair.privateKey.string(), "-out", rsaPair.certificate.string(), "-days", "1", "-subj",
                          "/CN=localhost"},
                         rsa / "req.txt"),
              0)
        << platform::ReadFileBytes(rsa / "req.txt");
    struct Offer {
        std::vector<std::string> arguments;
        bool connects;
    };
    const auto tls12 = [](const char* suite) { return std::vector<std::string>{"-tls1_2", "-cipher", suite}; };
    const std::vector<std::pair<testing::TestCertificate, std::vector<Offer>>> servers = {
        {ecPair, {{tls12("ECDHE-ECDSA-AES128-GCM-SHA256"), true}, {tls12("ECDHE-ECDSA-AES256-GCM-SHA384"), true},
                  {tls12("ECDHE-ECDSA-CHACHA20-POLY1305"), true}, {{"-tls1_3"}, true},
                  {tls12("ECDHE-ECDSA-AES128-SHA"), false}, {tls12("ECDHE-ECDSA-AES256-SHA384"), false}}},
        {rsaPair, {{tls12("ECDHE-RSA-AES128-GCM-SHA256"), true}, {tls12("ECDHE-RSA-CHACHA20-POLY1305"), true},
                   {{"-tls1_3"}, true}, {tls12("AES128-GCM-SHA256"), false}, {tls12("AES256-SHA"), false},
                   {tls12("ECDHE-RSA-AES128-SHA256"), false}, {tls12("DHE-RSA-AES128-GCM-SHA256"), false}}},
    };
    for (const auto& [pair, offers] : servers) {
        Settings settings = service_.settings;
        settings.certificate = pair.certificate;
        settings.privateKey = pair.privateKey;
        Bridge bridge(Credentials{kTestUser, testing::TestPasswordHash()}, testing::ShortTimes(), settings.Url());
        Service service(settings, bridge, service_.options.limits);
        for (const Offer& offer : offers) {
            std::vector<std::string> command = {"openssl", "s_client", "-connect",
                                                "127.0.0.1:" + std::to_string(service.Port()), "-CAfile",
                                                pair.certificate.string(), "-verify_return_error"};
            command.insert(command.end(), offer.arguments.begin(), offer.arguments.end());
            const std::filesystem::path report = folder_ / "s_client.txt";
            EXPECT_EQ(RunProgram(command, report) == 0, offer.connects)
                << pair.certificate << " " << offer.arguments.back() << "\n" << platform::ReadFileBytes(report);
        }
    }
}

// Never two listeners on one port: a second service on the port the first
// holds is refused, naming the address and the port, and the first goes on.
TEST_F(ServiceTest, ASecondServiceOnAPortInUseIsRefused) {
    Open();
    Settings settings = service_.settings;
    settings.port = processor_->Port();
    Bridge bridge(Credentials{kTestUser, testing::TestPasswordHash()}, testing::ShortTimes(), settings.Url());
    try {
        Service second(settings, bridge, service_.options.limits);
        ADD_FAILURE() << "a second service listened on the port";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find("The Web Connector service cannot listen on 127.0.0.1 port " +
                                           std::to_string(settings.port) + ": another program listens on that port."),
                  std::string::npos)
            << error.Description();
    }
    RawHttp http(processor_->Port());
    EXPECT_EQ(http.Call("serverVersion", QbwcEnvelope("serverVersion", {})).first, "HTTP/1.1 200 OK");
}

TEST_F(ServiceTest, TheServiceListensBeyondLoopbackOnlyWithACertificateAndKey) {
    service_.settings.address = "0.0.0.0";
    try {
        service_.NewProcessor()->OpenConnection("", "test");
        ADD_FAILURE() << "the service listened on every address without TLS";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find("only over HTTPS"), std::string::npos) << error.Description();
    }
    service_.settings.certificate = folder_ / "missing.pem";
    service_.settings.privateKey = folder_ / "missing-key.pem";
    EXPECT_THROW(service_.NewProcessor()->OpenConnection("", "test"), quadrel::Error);
}

TEST(Tickets, AreOneHundredAndTwentyEightRandomBitsComparedWhole) {
    const std::string a = NewTicket(), b = NewTicket();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(SameTicket(a, a));
    EXPECT_FALSE(SameTicket(b, a));
    EXPECT_FALSE(SameTicket(a.substr(0, 31), a));
    EXPECT_FALSE(SameTicket("", ""));
}

}  // namespace
}  // namespace webconnector
