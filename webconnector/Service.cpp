// The listener on cpp-httplib and the dispatch of the eight methods.
#include "webconnector/Service.h"

#include <httplib.h>

#include <cstdlib>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "webconnector/SoapCallReader.h"
#include "webconnector/SoapEnvelope.h"

namespace webconnector {
namespace {

constexpr const char* kSource = "QBWebConnector";
constexpr const char* kContentType = "text/xml; charset=utf-8";

[[noreturn]] void CannotListen(const std::string& detail) {
    platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, kSource, detail);
}

std::int32_t Integer(const SoapCall& call, std::string_view name) {
    const std::string* text = call.Find(name);
    if (text == nullptr) throw SoapFault(true, "The call " + call.method + " lacks its parameter " + std::string(name) + ".");
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    if (text->empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        throw SoapFault(true, "The parameter " + std::string(name) + " of " + call.method + " is not a number.");
    }
    return static_cast<std::int32_t>(value);
}

// The answer to one call.
std::string Answer(Bridge& bridge, SoapCall call) {
    const std::string& m = call.method;
    if (m == "serverVersion") return WriteStringResult(m, bridge.ServerVersion());
    if (m == "clientVersion") return WriteStringResult(m, bridge.ClientVersion(call.Text("strVersion")));
    if (m == "authenticate") {
        return WriteArrayResult(m, bridge.Authenticate(call.Text("strUserName"), call.Text("strPassword")));
    }
    if (m == "sendRequestXML") {
        const std::int32_t major = Integer(call, "qbXMLMajorVers");
        const std::int32_t minor = Integer(call, "qbXMLMinorVers");
        return WriteStringResult(m, bridge.SendRequestXml(call.Text("ticket"), call.Take("strHCPResponse"),
                                                         call.Take("strCompanyFileName"), call.Take("qbXMLCountry"),
                                                         major, minor));
    }
    if (m == "receiveResponseXML") {
        const std::string ticket = call.Text("ticket");
        return WriteIntResult(m, bridge.ReceiveResponseXml(ticket, call.TakePieces("response"), call.Text("hresult"),
                                                          call.Text("message")));
    }
    if (m == "connectionError") {
        return WriteStringResult(m, bridge.ConnectionError(call.Text("ticket"), call.Text("hresult"), call.Text("message")));
    }
    if (m == "getLastError") return WriteStringResult(m, bridge.GetLastError(call.Text("ticket")));
    if (m == "closeConnection") return WriteStringResult(m, bridge.CloseConnection(call.Text("ticket")));
    throw SoapFault(true, "The service has no method " + m + ".");
}

}  // namespace

struct Service::Listener {
    std::unique_ptr<httplib::Server> server;
};

Service::Service(const Settings& settings, Bridge& bridge, ServiceLimits limits) : listener_(new Listener) {
    if (!settings.IsLoopback() && !settings.UsesTls()) {
        CannotListen("The Web Connector service listens on " + settings.address +
                     " only over HTTPS: set Certificate and PrivateKey (or listen on 127.0.0.1).");
    }
    if (settings.UsesTls()) {
        for (const std::filesystem::path* file : {&settings.certificate, &settings.privateKey}) {
            if (!platform::FileExists(*file)) CannotListen("The file " + file->string() + " does not exist.");
        }
        auto server = std::make_unique<httplib::SSLServer>(settings.certificate.c_str(), settings.privateKey.c_str());
        if (!server->is_valid()) {
            CannotListen("The certificate " + settings.certificate.string() + " or the key " +
                         settings.privateKey.string() + " cannot be used (PEM files of one key pair are needed).");
        }
        listener_->server = std::move(server);
    } else {
        listener_->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *listener_->server;
    const auto read = std::chrono::duration_cast<std::chrono::microseconds>(limits.readTimeout);
    server.set_read_timeout(read.count() / 1000000, read.count() % 1000000);
    server.set_write_timeout(60, 0);
    // Longer than QBWC's pause after "NoOp", so that it calls again on the
    // same connection.
    server.set_keep_alive_timeout(6);
    server.set_keep_alive_max_count(100000);
    server.set_payload_max_length(limits.bodyLimit);
    // Small answers (and "100 Continue") go out at once, not after the
    // client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    server.Post(settings.path, [&bridge, limit = limits.bodyLimit](const httplib::Request& request,
                                                                   httplib::Response& response,
                                                                   const httplib::ContentReader& content) {
        // Read as it arrives: a large answer is unescaped into the pieces
        // the library reads, which it reads while the rest arrives; never
        // held whole.
        const std::string length = request.get_header_value("Content-Length");
        SoapCallReader reader(limit, length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10));
        reader.HandPiecesOver([&bridge](const std::string& ticket) { return bridge.StreamAnswer(ticket); },
                              [&bridge](std::string&& piece) { bridge.StreamPiece(std::move(piece)); });
        const auto unread = [&](const std::string& why) { bridge.BreakAnswer(why, reader.HandedOver()); };
        try {
            bool tooLarge = false;
            const bool read = content([&reader, &tooLarge](const char* data, std::size_t size) {
                tooLarge = !reader.Add(std::string_view(data, size));
                return !tooLarge;
            });
            if (!read) {
                unread(tooLarge ? "the call was larger than the service takes." : "the call broke off before its end.");
                response.status = 413;
                return;
            }
            response.set_content(Answer(bridge, reader.Finish()), kContentType);
        } catch (const SoapFault& fault) {
            unread(fault.what());
            response.status = 500;
            response.set_content(WriteFault(fault), kContentType);
        } catch (const RefusedCall& refused) {
            unread(refused.what());
            response.status = 500;
            response.set_content(WriteFault(SoapFault(true, refused.what())), kContentType);
        } catch (const std::exception&) {
            unread("the service failed to read the call.");
            response.status = 500;
            response.set_content(WriteFault(SoapFault(false, "The service failed to answer the call.")), kContentType);
        }
    });
    // QBWC asks the AppSupport page, which must answer 200.
    server.Get(settings.path, [appName = settings.appName](const httplib::Request&, httplib::Response& response) {
        response.set_content(appName + ": the QuickBooks Web Connector service of this computer.\n", "text/plain");
    });
    int port = settings.port;
    if (port == 0) {
        port = server.bind_to_any_port(settings.address);
        if (port <= 0) CannotListen("The Web Connector service cannot listen on " + settings.address + ".");
    } else if (!server.bind_to_port(settings.address, port)) {
        CannotListen("The Web Connector service cannot listen on " + settings.address + " port " +
                     std::to_string(port) + " (is it in use, or the address not this computer's?).");
    }
    port_ = static_cast<std::uint16_t>(port);
    thread_ = std::thread([this] { listener_->server->listen_after_bind(); });
}

Service::~Service() { Stop(); }

void Service::Stop() {
    if (listener_ && listener_->server) listener_->server->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace webconnector
