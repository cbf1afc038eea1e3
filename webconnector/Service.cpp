// The listener on libmicrohttpd (a thread per connection, GnuTLS for
// HTTPS), the deadlines of its connections and the dispatch of the eight
// methods.
#include "webconnector/Service.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/Utf8.h"
#include "webconnector/SoapCallReader.h"
#include "webconnector/SoapEnvelope.h"
#include "webconnector/TlsFiles.h"

namespace webconnector {
namespace {

constexpr const char* kSource = "QBWebConnector";
constexpr const char* kContentType = "text/xml; charset=utf-8";

// Files the process keeps for its own work beside the connections.
constexpr unsigned kSpareFiles = 256;
// Stopping waits this long at most for the answers of the calls under way
// to go out (the bridge's waits having ended, they are small and quick).
constexpr Milliseconds kAnswersOut{2000};
// The request of a call answered at once (no body read).
char kAnsweredAtOnce;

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

// A text a caller chose (UTF-8), fit for one line of a log, in quotes:
// control characters written as \xNN (no line can be forged), cut after 64
// bytes at a character's start.
std::string ForLog(std::string_view text) {
    constexpr std::size_t kLongest = 64;
    std::size_t kept = std::min(text.size(), kLongest);
    while (kept > 0 && kept < text.size() && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;
    std::string out = "\"";
    for (std::size_t i = 0; i < kept; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + (kept < text.size() ? "...\"" : "\"");
}

// The client's address, as digits.
std::string ClientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return "an unknown address";
    const sockaddr* address = info->client_addr;
    const socklen_t size = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    char host[NI_MAXHOST];
    if (::getnameinfo(address, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return "an unknown address";
    return host;
}

// The answer to one call; `refused` is told the user name of an
// authenticate the bridge refused.
std::string Answer(Bridge& bridge, SoapCall call, const std::function<void(const std::string&)>& refused) {
    const std::string& m = call.method;
    if (m == "serverVersion") return WriteStringResult(m, bridge.ServerVersion());
    if (m == "clientVersion") return WriteStringResult(m, bridge.ClientVersion(call.Text("strVersion")));
    if (m == "authenticate") {
        const std::string user = call.Text("strUserName");
        const std::vector<std::string> answer = bridge.Authenticate(user, call.Text("strPassword"));
        if (answer.size() > 1 && answer[1] == "nvu") refused(user);
        return WriteArrayResult(m, answer);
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

// The listening socket, bound here rather than by the library so that a
// port in use is told as such; SO_REUSEADDR only (a port left in TIME_WAIT
// is taken again), never SO_REUSEPORT, so no two services share a port.
struct Bound {
    int socket = -1;
    std::uint16_t port = 0;
    bool v6 = false;
};

Bound Listen(const std::string& address, std::uint16_t port) {
    const std::string where = "The Web Connector service cannot listen on " + address + " port " + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int failed = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found); failed != 0) {
        CannotListen(where + ": the address is not known (" + ::gai_strerror(failed) + ").");
    }
    int error = 0;
    Bound bound;
    for (const addrinfo* at = found; at != nullptr && bound.socket < 0; at = at->ai_next) {
        const int s = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (s < 0) {
            error = errno;
            continue;
        }
        const int yes = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Small answers (and "100 Continue") go out at once, not after the
        // client's delayed acknowledgement; accepted sockets inherit it.
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        if (::bind(s, at->ai_addr, at->ai_addrlen) != 0 || ::listen(s, SOMAXCONN) != 0) {
            error = errno;
            ::close(s);
            continue;
        }
        sockaddr_storage name{};
        socklen_t size = sizeof name;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&name), &size);
        bound.socket = s;
        bound.v6 = name.ss_family == AF_INET6;
        bound.port = ntohs(bound.v6 ? reinterpret_cast<sockaddr_in6*>(&name)->sin6_port
                                    : reinterpret_cast<sockaddr_in*>(&name)->sin_port);
    }
    ::freeaddrinfo(found);
    if (bound.socket >= 0) return bound;
    if (error == EADDRINUSE) CannotListen(where + ": another program listens on that port.");
    if (error == EADDRNOTAVAIL) CannotListen(where + ": the address is not this computer's.");
    CannotListen(where + " (" + std::strerror(error) + ").");
}

// The connections the process may hold: its soft limit of open files is
// raised towards the hard one when the service's bound needs it, and the
// bound kept within what the process may open, so that a full service
// leaves files for the program's own work.
unsigned ConnectionBound(unsigned wanted) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
    const rlim_t needed = rlim_t{wanted} + kSpareFiles;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max == RLIM_INFINITY ? needed : std::min(needed, files.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= needed) return wanted;
    return files.rlim_cur > 2 * kSpareFiles ? static_cast<unsigned>(files.rlim_cur - kSpareFiles) : kSpareFiles;
}

unsigned WholeSeconds(Milliseconds time) {
    return static_cast<unsigned>(std::max<std::int64_t>(1, (time.count() + 999) / 1000));
}

// The deadlines of the open connections. A connection past its deadline
// is shut down (its socket, not closed: the library still owns it), which
// ends its reading and writing, so that its thread closes it.
class Deadlines {
public:
    struct Connection {
        int socket = -1;
        Clock::time_point deadline;
    };

    Deadlines() : thread_([this] { Watch(); }) {}
    ~Deadlines() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    Connection* Add(int socket, Clock::time_point deadline) {
        auto* connection = new Connection{socket, deadline};
        {
            std::lock_guard lock(mutex_);
            open_.insert(connection);
        }
        changed_.notify_all();
        return connection;
    }
    void Set(Connection* connection, Clock::time_point deadline) {
        if (connection == nullptr) return;
        {
            std::lock_guard lock(mutex_);
            connection->deadline = deadline;
        }
        changed_.notify_all();
    }
    // Called before the library closes the socket.
    void Remove(Connection* connection) {
        if (connection == nullptr) return;
        {
            std::lock_guard lock(mutex_);
            open_.erase(connection);
        }
        delete connection;
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = now + std::chrono::seconds(60);
            for (Connection* connection : open_) {
                if (connection->deadline <= now) {
                    ::shutdown(connection->socket, SHUT_RDWR);
                    connection->deadline = Clock::time_point::max();  // shut once
                } else {
                    next = std::min(next, connection->deadline);
                }
            }
            changed_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_set<Connection*> open_;
    bool stop_ = false;
    std::thread thread_;
};

// One POST as it is read.
struct Call {
    Call(std::size_t limit, std::size_t expected, Clock::time_point at) : reader(limit, expected), headers(at) {}
    SoapCallReader reader;
    platform::Utf8Validator text;
    Clock::time_point headers;               // when its headers were in
    std::optional<SoapFault> fault;          // the body cannot be a call: the rest is passed over, then this answered
    bool settled = false;                    // the bridge knows how the call ended
};

MHD_Result Reply(MHD_Connection* connection, unsigned status, const std::string& body, const char* type) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    if (status == MHD_HTTP_METHOD_NOT_ALLOWED) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD, POST");
    }
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

}  // namespace

class Service::Listener {
public:
    Listener(const Settings& settings, Bridge& bridge, const ServiceLimits& limits, ServiceLog log)
        : bridge_(bridge), limits_(limits), log_(std::move(log)), path_(settings.path),
          appSupport_(settings.appName + ": the QuickBooks Web Connector service of this computer.\n") {
        if (settings.UsesTls()) {
            certificate_ = platform::ReadFileBytes(settings.certificate);
            key_ = platform::ReadFileBytes(settings.privateKey);
        }
    }

    void Start(Bound bound, const Settings& settings) {
        unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL |
                         MHD_USE_ERROR_LOG;
        if (bound.v6) flags |= MHD_USE_IPv6;
        std::vector<MHD_OptionItem> options = {
            {MHD_OPTION_LISTEN_SOCKET, bound.socket, nullptr},
            {MHD_OPTION_CONNECTION_LIMIT, ConnectionBound(limits_.connections), nullptr},
            {MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.connectionsPerAddress, nullptr},
            {MHD_OPTION_CONNECTION_TIMEOUT, WholeSeconds(limits_.readTimeout), nullptr},
            {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Listener::Connected), this},
            {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Listener::Completed), this},
            {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&Listener::Log), this},
        };
        if (settings.UsesTls()) {
            flags |= MHD_USE_TLS;
            options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, certificate_.data()});
            options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, key_.data()});
            options.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(kTlsPriorities)});
        }
        options.push_back({MHD_OPTION_END, 0, nullptr});
        // The library takes the socket over, closing it when it stops or fails to start.
        daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &Listener::Access, this, MHD_OPTION_ARRAY,
                                   options.data(), MHD_OPTION_END);
        std::string why;
        {
            std::lock_guard lock(log_mutex_);
            starting_ = false;
            why.swap(start_log_);
        }
        if (daemon_ != nullptr) return;
        if (settings.UsesTls()) {
            CannotListen("The certificate " + settings.certificate.string() + " or the key " +
                         settings.privateKey.string() + " cannot be used (PEM files of one key pair are needed)" +
                         (why.empty() ? "." : ": " + why));
        }
        CannotListen("The Web Connector service cannot start on " + settings.address + ": " +
                     (why.empty() ? "the HTTP server did not start." : why));
    }

    void Stop() {
        if (daemon_ == nullptr) return;
        {
            std::unique_lock lock(calls_mutex_);
            calls_ended_.wait_for(lock, kAnswersOut, [this] { return calls_ == 0; });
        }
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
    }

private:
    static Deadlines::Connection* ConnectionOf(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info == nullptr ? nullptr : static_cast<Deadlines::Connection*>(info->socket_context);
    }

    static void Connected(void* self, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
        Listener& listener = *static_cast<Listener*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (info != nullptr) {
                *context = listener.deadlines_.Add(info->connect_fd, Clock::now() + listener.limits_.headerTimeout);
            }
        } else {
            listener.deadlines_.Remove(static_cast<Deadlines::Connection*>(*context));
            *context = nullptr;
        }
    }

    // The bridge is told how a call it may have begun to take ended.
    void Settle(Call& call, const std::string& why) {
        if (call.settled) return;
        call.settled = true;
        bridge_.BreakAnswer(why, call.reader.HandedOver());
    }

    // The body cannot be a call: the exchange it may carry fails at once,
    // and the fault is answered once the rest has been passed over.
    void Fail(Call& call, const SoapFault& fault) {
        call.fault = fault;
        Settle(call, fault.what());
    }

    // A call begins when its headers are in and ends when its answer is out.
    void CallBegins() {
        std::lock_guard lock(calls_mutex_);
        ++calls_;
    }
    void CallEnds() {
        {
            std::lock_guard lock(calls_mutex_);
            --calls_;
        }
        calls_ended_.notify_all();
    }

    static void Completed(void* self, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code) {
        Listener& listener = *static_cast<Listener*>(self);
        if (*context != nullptr) {
            if (*context != &kAnsweredAtOnce) {
                auto* call = static_cast<Call*>(*context);
                if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK) {
                    listener.Settle(*call, "the call broke off before its end.");
                }
                delete call;
            }
            *context = nullptr;
            listener.CallEnds();
        }
        // The next request's headers are awaited from now.
        listener.deadlines_.Set(ConnectionOf(connection), Clock::now() + listener.limits_.headerTimeout);
    }

    static void Log(void* self, const char* format, va_list arguments) {
        Listener& listener = *static_cast<Listener*>(self);
        std::lock_guard lock(listener.log_mutex_);
        if (!listener.starting_) return;  // nothing of a call is logged
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        std::string line = text;
        while (!line.empty() && (line.back() == '\n' || line.back() == '.')) line.pop_back();
        if (!line.empty()) listener.start_log_ = line + ".";
    }

    static MHD_Result Access(void* self, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* upload, std::size_t* size, void** context) {
        return static_cast<Listener*>(self)->Serve(connection, url, method, upload, size, context);
    }

    MHD_Result Serve(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                     std::size_t* size, void** context) {
        if (*context == nullptr) {
            CallBegins();
            *context = &kAnsweredAtOnce;
            return Begin(connection, url, method, context);
        }
        if (*context == &kAnsweredAtOnce) {
            *size = 0;
            return MHD_YES;
        }
        Call& call = *static_cast<Call*>(*context);
        if (*size > 0) {
            // Read as it arrives: a large answer is unescaped into the pieces
            // the library reads, which it reads while the rest arrives; never
            // held whole.
            const std::string_view bytes(upload, *size);
            *size = 0;
            if (call.fault) return MHD_YES;
            if (!call.text.Add(bytes)) {
                Fail(call, SoapFault(true, "The call is not UTF-8 text (byte " + std::to_string(call.text.FailedAt()) +
                                               " of its body is not)."));
                return MHD_YES;
            }
            try {
                if (!call.reader.Add(bytes)) {
                    // Past the limit without a Content-Length that told it.
                    Settle(call, "the call was larger than the service takes.");
                    return MHD_NO;
                }
            } catch (const SoapFault& fault) {
                Fail(call, fault);
            }
            return MHD_YES;
        }
        // The body is in: the call is answered within its limit.
        deadlines_.Set(ConnectionOf(connection), call.headers + limits_.callLimit);
        if (!call.fault && !call.text.Finish()) {
            Fail(call, SoapFault(true, "The call is not UTF-8 text (it ends inside a character)."));
        }
        try {
            if (call.fault) throw *call.fault;
            std::string answer = Answer(bridge_, call.reader.Finish(), [this, connection](const std::string& user) {
                if (log_) {
                    log_("refused an authenticate from " + ClientAddress(connection) + " as " + ForLog(user) +
                         ": the user name or password is not the stored one.");
                }
            });
            call.settled = true;
            return Reply(connection, MHD_HTTP_OK, answer, kContentType);
        } catch (const SoapFault& fault) {
            Settle(call, fault.what());
            return Reply(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, WriteFault(fault), kContentType);
        } catch (const RefusedCall& refused) {
            Settle(call, refused.what());
            return Reply(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, WriteFault(SoapFault(true, refused.what())),
                         kContentType);
        } catch (const std::exception&) {
            Settle(call, "the service failed to read the call.");
            return Reply(connection, MHD_HTTP_INTERNAL_SERVER_ERROR,
                         WriteFault(SoapFault(false, "The service failed to answer the call.")), kContentType);
        }
    }

    // A request whose headers are in.
    MHD_Result Begin(MHD_Connection* connection, const char* url, const char* method, void** context) {
        if (path_ != url) return Reply(connection, MHD_HTTP_NOT_FOUND, "Not found.\n", "text/plain");
        // QBWC asks the AppSupport page, which must answer 200.
        if (std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 || std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0) {
            return Reply(connection, MHD_HTTP_OK, appSupport_, "text/plain");
        }
        if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0) {
            return Reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Method not allowed.\n", "text/plain");
        }
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        const std::size_t expected = length == nullptr ? 0 : std::strtoull(length, nullptr, 10);
        if (expected > std::max({limits_.ticketlessBody, limits_.ticketBody, limits_.answerBody})) {
            return Reply(connection, MHD_HTTP_CONTENT_TOO_LARGE, "The call is larger than the service takes.\n",
                         "text/plain");
        }
        const Clock::time_point now = Clock::now();
        auto* call = new Call(limits_.ticketlessBody, expected, now);
        *context = call;
        // Past the small limit only with a ticket the service gave.
        call->reader.LimitByTicket([this](std::string_view method, const std::string& ticket) {
            if (!bridge_.KnowsTicket(ticket)) return limits_.ticketlessBody;
            return method == "receiveResponseXML" ? limits_.answerBody : limits_.ticketBody;
        });
        call->reader.HandPiecesOver([this](const std::string& ticket) { return bridge_.StreamAnswer(ticket); },
                                    [this](std::string&& piece) { bridge_.StreamPiece(std::move(piece)); });
        deadlines_.Set(ConnectionOf(connection), std::min(now + limits_.bodyTimeout, now + limits_.callLimit));
        return MHD_YES;  // "100 Continue" goes out when the client waits for it
    }

    Bridge& bridge_;
    const ServiceLimits limits_;
    const ServiceLog log_;
    const std::string path_;
    const std::string appSupport_;
    std::string certificate_, key_;  // PEM, as the library takes them
    Deadlines deadlines_;
    std::mutex calls_mutex_;
    std::condition_variable calls_ended_;
    int calls_ = 0;  // under way
    MHD_Daemon* daemon_ = nullptr;
    std::mutex log_mutex_;
    bool starting_ = true;
    std::string start_log_;  // what the library said while it started
};

std::size_t AnswerLimit(std::uint32_t pageSize) {
    constexpr std::size_t kRecord = std::size_t{1} << 20;
    constexpr std::size_t kLeast = std::size_t{64} << 20;
    constexpr std::size_t kMost = std::size_t{2} << 30;
    if (pageSize == 0) return kMost;
    return std::clamp(std::size_t{pageSize} * kRecord, kLeast, kMost);
}

Service::Service(const Settings& settings, Bridge& bridge, ServiceLimits limits, ServiceLog log) {
    if (!settings.IsLoopback() && !settings.UsesTls()) {
        CannotListen("The Web Connector service listens on " + settings.address +
                     " only over HTTPS: set Certificate and PrivateKey (or listen on 127.0.0.1).");
    }
    if (settings.UsesTls()) {
        for (const std::filesystem::path* file : {&settings.certificate, &settings.privateKey}) {
            if (!platform::FileExists(*file)) CannotListen("The file " + file->string() + " does not exist.");
        }
        const TlsFilesCheck check = CheckTlsFiles(settings);
        if (!check.problems.empty()) {
            std::string why = "The Web Connector service does not serve HTTPS with these files:";
            for (const std::string& problem : check.problems) why += " " + problem;
            CannotListen(why);
        }
    }
    listener_ = std::make_unique<Listener>(settings, bridge, limits, std::move(log));
    const Bound bound = Listen(settings.address, settings.port);
    port_ = bound.port;
    listener_->Start(bound, settings);
}

Service::~Service() { Stop(); }

void Service::Stop() {
    if (listener_) listener_->Stop();
}

}  // namespace webconnector
