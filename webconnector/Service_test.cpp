// The service as QBWC and worse callers meet it: QBWC's own request forms,
// answers that validate against the WSDL's schema, and the refusals of the
// security and bad-input rules, after each of which the service goes on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pugixml.hpp>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <sstream>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "webconnector/SoapEnvelope.h"
#include "webconnector/Ticket.h"
#include "webconnector/testing/TestService.h"

extern char** environ;

namespace webconnector {
namespace {

using testing::kTestPassword;
using testing::kTestUser;
using testing::QbwcEnvelope;

// One HTTP/1.1 connection written and read by hand, as QBWC's .NET client
// sends: headers first, the body after "100 Continue".
class RawHttp {
public:
    explicit RawHttp(std::uint16_t port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval timeout{5, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~RawHttp() { ::close(socket_); }
    bool Connected() const { return connected_; }

    void Send(std::string_view text) {
        while (!text.empty()) {
            const ssize_t sent = ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL);
            if (sent <= 0) return;
            text.remove_prefix(static_cast<std::size_t>(sent));
        }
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

// xmllint's verdict on the element the answer's Body holds; "" when valid.
std::string SchemaVerdict(const std::filesystem::path& schema, const std::filesystem::path& folder,
                          const std::string& answer) {
    pugi::xml_document document, element;
    if (!document.load_string(answer.c_str())) return "not XML: " + answer;
    element.append_copy(document.select_node("//*[local-name()='Body']/*").node());
    const std::filesystem::path file = folder / "answer.xml";
    element.save_file(file.c_str());
    const std::filesystem::path report = folder / "xmllint.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> arguments{"xmllint", "--noout", "--schema", schema.string(), file.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "xmllint", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return "xmllint did not run";
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    return platform::ReadFileBytes(report) + "\n" + platform::ReadFileBytes(file);
}

bool HaveXmllint() {
    for (const char* folder : {"/usr/bin/xmllint", "/usr/local/bin/xmllint", "/bin/xmllint"}) {
        if (::access(folder, X_OK) == 0) return true;
    }
    return false;
}

class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() {
        environment_.Set("HOME", folder_.Path().string());
        environment_.Set("XDG_CONFIG_HOME", (folder_ / "config").string());
        service_.options.times.longPoll = Milliseconds(100);
        service_.options.limits.bodyLimit = 64 * 1024;
        service_.options.limits.readTimeout = Milliseconds(300);
    }
    void Open() {
        processor_ = service_.NewProcessor();
        processor_->OpenConnection("", "test");
    }
    ~ServiceTest() override {
        if (processor_) processor_->CloseConnection();
    }

    std::string Authenticate(RawHttp& http, const std::string& user = kTestUser,
                             const std::string& password = kTestPassword) {
        return http.Call("authenticate", QbwcEnvelope("authenticate", {{"strUserName", user}, {"strPassword", password}}))
            .second;
    }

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
    EXPECT_EQ(ResultOf(call("sendRequestXML", send(hcp)), "sendRequestXML"), "");  // no request yet
    EXPECT_EQ(ResultOf(call("getLastError", QbwcEnvelope("getLastError", {{"ticket", ticket}})), "getLastError"), "NoOp");
    const std::string libraryTicket = begun.get();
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

    if (!HaveXmllint()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed: the answers were not validated";
    const std::filesystem::path schema = WriteSchema(folder_.Path());
    ASSERT_FALSE(schema.empty()) << "the WSDL " << QUADREL_WEBCONNECTOR_WSDL << " cannot be read";
    // The connectionError answer, from a session of its own.
    answers.push_back(WriteStringResult("connectionError", "done"));
    for (const std::string& answer : answers) EXPECT_EQ(SchemaVerdict(schema, folder_.Path(), answer), "") << answer;
}

TEST_F(ServiceTest, OnlyTheSessionsTicketIsAnsweredAndASecondQbwcIsBusy) {
    Open();
    testing::QbwcStandIn qbwc(service_.StandIn(processor_->Port()));
    std::future<std::string> begun =
        std::async(std::launch::async, [this] { return processor_->BeginSession("", platform::kOpenModeDontCare); });
    RawHttp http(processor_->Port());
    const std::vector<std::string> auth = StringsOf(Authenticate(http));
    ASSERT_EQ(auth.size(), 2u);
    const std::string ticket = auth[0];
    const auto send = [](const std::string& withTicket) {
        return QbwcEnvelope("sendRequestXML", {{"ticket", withTicket}, {"strHCPResponse", ""}, {"strCompanyFileName", "C:\\a.QBW"},
                                               {"qbXMLCountry", "US"}, {"qbXMLMajorVers", "13"}, {"qbXMLMinorVers", "0"}});
    };
    ASSERT_EQ(qbwc.Post("sendRequestXML", send(ticket)).first, 200);
    const std::string libraryTicket = begun.get();

    // Wrong credentials are "nvu" and a second QBWC is "busy", whatever runs.
    EXPECT_EQ(StringsOf(Authenticate(http, "someone", kTestPassword))[1], "nvu");
    EXPECT_EQ(StringsOf(Authenticate(http, kTestUser, "Correct horse"))[1], "nvu");
    EXPECT_EQ(StringsOf(Authenticate(http, "", ""))[1], "nvu");
    EXPECT_EQ(StringsOf(Authenticate(http))[1], "busy");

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

    // Ended by closeConnection: the ticket is refused from then on.
    EXPECT_EQ(ResultOf(qbwc.Post("closeConnection", QbwcEnvelope("closeConnection", {{"ticket", ticket}})).second,
                       "closeConnection"), "Complete");
    EXPECT_TRUE(IsClientFault(qbwc.Post("sendRequestXML", send(ticket))));
    EXPECT_THROW(processor_->ProcessRequest(libraryTicket, "<QBXML/>"), quadrel::Error);
}

// A large answer is read as it arrives. One that breaks off after the
// library has read some of it fails the exchange at once, saying so: what
// was read cannot be taken back, so no later answer to the request is taken.
TEST_F(ServiceTest, AnAnswerThatBreaksOffAsItArrivesFailsItsExchange) {
    service_.options.limits.bodyLimit = std::size_t{80} << 20;
    Open();
    testing::QbwcStandIn qbwc(service_.StandIn(processor_->Port()));
    std::future<std::string> begun =
        std::async(std::launch::async, [this] { return processor_->BeginSession("", platform::kOpenModeDontCare); });
    RawHttp http(processor_->Port());
    const std::string ticket = StringsOf(Authenticate(http))[0];
    const std::string send = QbwcEnvelope("sendRequestXML", {{"ticket", ticket}, {"strHCPResponse", ""},
                                                             {"strCompanyFileName", "C:\\a.QBW"}, {"qbXMLCountry", "US"},
                                                             {"qbXMLMajorVers", "13"}, {"qbXMLMinorVers", "0"}});
    ASSERT_EQ(qbwc.Post("sendRequestXML", send).first, 200);
    const std::string libraryTicket = begun.get();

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
        RawHttp cut(processor_->Port());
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
    service_.options.times.idle = Milliseconds(200);
    service_.options.times.closeWait = Milliseconds(200);
    Open();
    RawHttp http(processor_->Port());
    const std::vector<std::string> auth = StringsOf(Authenticate(http));
    ASSERT_EQ(auth[1], "");
    std::this_thread::sleep_for(Milliseconds(300));
    EXPECT_EQ(StringsOf(Authenticate(http))[1], "");  // the first session is gone: not busy
    const auto [status, body] = http.Call("getLastError", QbwcEnvelope("getLastError", {{"ticket", auth[0]}}));
    EXPECT_EQ(status, "HTTP/1.1 500 Internal Server Error") << body;
}

struct BadCall {
    const char* what;
    std::string body;
    int status;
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
    };
    for (const BadCall& bad : calls) {
        const auto [status, body] = qbwc.Post("x", bad.body);
        EXPECT_EQ(status, bad.status) << bad.what << "\n" << body;
        if (status == 500) {
            EXPECT_NE(body.find("<soap:Fault>"), std::string::npos) << bad.what;
        }
        EXPECT_EQ(qbwc.Post("serverVersion", QbwcEnvelope("serverVersion", {})).first, 200) << "after " << bad.what;
    }
}

TEST_F(ServiceTest, AStalledClientIsCutAndTheServiceGoesOn) {
    Open();
    RawHttp stalled(processor_->Port());
    stalled.Send("POST /qbwc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n<soap:Envelope");
    const auto started = Clock::now();
    stalled.Read();  // an error answer, or nothing
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(4));
    RawHttp next(processor_->Port());
    EXPECT_EQ(next.Call("serverVersion", QbwcEnvelope("serverVersion", {})).first, "HTTP/1.1 200 OK");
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
