// The listener on libmicrohttpd (a thread per connection, GnuTLS for
// HTTPS): the socket it listens on, the bounds of its connections, and each
// call read as it arrives and answered (ServiceCalls.h).
//
// Threads: the library calls the listener's callbacks on its threads, one
// per connection; what they share (the calls under way, what the library
// logs as it starts) is guarded by the listener's mutexes below, and the
// connections' deadlines by ConnectionDeadlines.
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
#include <optional>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/Utf8.h"
#include "webconnector/ConnectionDeadlines.h"
#include "webconnector/ServiceCalls.h"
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

// One POST as it is read.
struct Call {
    Call(std::size_t limit, std::size_t expected, Clock::time_point at, std::size_t piece)
        : reader(limit, expected, piece), headers(at) {}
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

    void Start(Bound bound, const Settings& settings) REQUIRES(!log_mutex_) {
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
            Lock lock(log_mutex_);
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

    void Stop() REQUIRES(!calls_mutex_) {
        if (daemon_ == nullptr) return;
        {
            Lock lock(calls_mutex_);
            const Clock::time_point deadline = Clock::now() + kAnswersOut;
            while (calls_ > 0 && Clock::now() < deadline) calls_ended_.wait_until(calls_mutex_, deadline);
        }
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
    }

private:
    static ConnectionDeadlines::Connection* ConnectionOf(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info == nullptr ? nullptr : static_cast<ConnectionDeadlines::Connection*>(info->socket_context);
    }

    static void Connected(void* self, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
        Listener& listener = *static_cast<Listener*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (info != nullptr) {
                *context = listener.deadlines_.Add(info->connect_fd, Clock::now() + listener.limits_.headerTimeout);
            }
        } else {
            listener.deadlines_.Remove(static_cast<ConnectionDeadlines::Connection*>(*context));
            *context = nullptr;
        }
    }

    // The bridge is told how a call it may have begun to take ended.
    void Settle(Call& call, const std::string& why) {
        if (call.settled) return;
        call.settled = true;
        bridge_.BreakAnswer(why);
    }

    // The body cannot be a call: the exchange it may carry fails at once,
    // and the fault is answered once the rest has been passed over.
    void Fail(Call& call, const SoapFault& fault) {
        call.fault = fault;
        Settle(call, fault.what());
    }

    // A call begins when its headers are in and ends when its answer is out.
    void CallBegins() REQUIRES(!calls_mutex_) {
        Lock lock(calls_mutex_);
        ++calls_;
    }
    void CallEnds() REQUIRES(!calls_mutex_) {
        {
            Lock lock(calls_mutex_);
            --calls_;
        }
        calls_ended_.notify_all();
    }

    // The library's callbacks: it calls them holding none of the
    // listener's mutexes, which the analysis cannot see through the C
    // interface.
    static void Completed(void* self, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code)
        NO_THREAD_SAFETY_ANALYSIS {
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

    static void Log(void* self, const char* format, va_list arguments) NO_THREAD_SAFETY_ANALYSIS {
        static_cast<Listener*>(self)->Logged(format, arguments);
    }
    void Logged(const char* format, va_list arguments) REQUIRES(!log_mutex_) {
        Lock lock(log_mutex_);
        if (!starting_) return;  // nothing of a call is logged
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        std::string line = text;
        while (!line.empty() && (line.back() == '\n' || line.back() == '.')) line.pop_back();
        if (!line.empty()) start_log_ = line + ".";
    }

    static MHD_Result Access(void* self, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* upload, std::size_t* size, void** context)
        NO_THREAD_SAFETY_ANALYSIS {
        return static_cast<Listener*>(self)->Serve(connection, url, method, upload, size, context);
    }

    MHD_Result Serve(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                     std::size_t* size, void** context) REQUIRES(!calls_mutex_) {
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
            const std::string address = ClientAddress(connection);
            std::string answer = AnswerCall(bridge_, call.reader.Finish(), address, [this, &address](const std::string& user) {
                if (log_) {
                    log_("refused an authenticate from " + address + " as " + ForLog(user) +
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
        auto* call = new Call(limits_.ticketlessBody, expected, now, limits_.answerPiece);
        *context = call;
        // Past the small limit only with a ticket the service gave; a
        // page's worth only for an answer the update awaits.
        call->reader.LimitByTicket([this](std::string_view method, const std::string& ticket) {
            switch (bridge_.RoomFor(method, ticket)) {
                case TicketRoom::kNone: return limits_.ticketlessBody;
                case TicketRoom::kCall: return limits_.ticketBody;
                case TicketRoom::kAnswer: return limits_.answerBody;
            }
            return limits_.ticketlessBody;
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
    ConnectionDeadlines deadlines_;
    Mutex calls_mutex_;
    std::condition_variable_any calls_ended_;
    int calls_ GUARDED_BY(calls_mutex_) = 0;  // under way
    MHD_Daemon* daemon_ = nullptr;            // the thread that starts and stops the listener's
    Mutex log_mutex_;
    bool starting_ GUARDED_BY(log_mutex_) = true;
    std::string start_log_ GUARDED_BY(log_mutex_);  // what the library said while it started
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
