// The QBWC stand-in over cpp-httplib's client.
#include "webconnector/testing/QbwcStandIn.h"

#include <csignal>

#include <httplib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/error/Error.h"
#include "platform/xml/Escaping.h"
#include "sandbox/SandboxProcessor.h"

namespace webconnector::testing {
namespace {

// Plays a whole update from the client's side: RunUpdate builds each SOAP call, posts it, picks
// the result out of the answer by element name and lets that result choose the next call. Small
// calls are built whole by QbwcEnvelope and go through Post, while QuickBooks' answers stream
// through AnswerEnvelope; both end in Send, which holds the one retry. Measured wraps the noted
// calls to apply the size and time limits and to fill the UpdateLog. A status of 0 stands for a
// call with no usable HTTP answer, its text giving the reason. Start runs the same update on a
// thread, and stop_ is what other threads use to end it.
constexpr const char* kNamespace = "http://developer.intuit.com/";

// Must agree byte for byte with WriteEscaped, since the sum becomes the declared body length. An
// ampersand grows from one byte to five and an angle bracket from one to four, hence the 4 and the
// 3: five characters with one of each come to 5 + 4 + 3 = 12.
std::size_t EscapedSize(std::string_view text) {
    // Counted apart, the comparisons go many characters at a time.
    std::size_t ampersands = 0;
    std::size_t angles = 0;
    for (const char c : text) {
        ampersands += c == '&';
        angles += (c == '<') | (c == '>');
    }
    return text.size() + 4 * ampersands + 3 * angles;
}

// Writes `text` escaped at `out`, which has room for five times its size,
// as QBWC's .NET writer escapes a text ("&", "<" and ">", by the references
// of platform/xml/Escaping.h); returns the end of what was written.
char* WriteEscaped(char* out, std::string_view text) noexcept {
    // Advances `out` itself, so the default case below and this one write to the same running
    // position.
    const auto put = [&out](std::string_view escaped) {
        std::memcpy(out, escaped.data(), escaped.size());
        out += escaped.size();
    };
    for (const char c : text) {
        switch (c) {
            case '&':
            case '<':
            case '>': put(platform::ReferenceFor(c)); break;
            default: *out++ = c;
        }
    }
    return out;
}

void AppendEscaped(std::string& out, std::string_view text) {
    const std::size_t at = out.size();
    // Grows to the worst case, five bytes for each character, so WriteEscaped needs no bounds
    // checks; the second resize trims to what was really written. Ten characters holding one
    // ampersand take 50 bytes for a moment and keep 14.
    out.resize(at + 5 * text.size());
    out.resize(static_cast<std::size_t>(WriteEscaped(out.data() + at, text) - out.data()));
}

const char* kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
const char* kTail = "</soap:Body></soap:Envelope>";

// receiveResponseXML with an answer in pieces, as QBWC posts it: its
// length counted first, then each piece escaped as it goes out and let go,
// a slice at a time, so that no whole envelope is ever built.
class AnswerEnvelope {
public:
    // The empty hresult and message elements in the tail mark this as QuickBooks' answer and not a
    // failure; failures go out through QbwcEnvelope instead.
    AnswerEnvelope(const std::string& ticket, platform::ResponsePieces pieces)
        : head_(std::string(kHead) + "<receiveResponseXML xmlns=\"" + kNamespace + "\"><ticket>" + ticket +
                "</ticket><response>"),
          tail_(std::string("</response><hresult /><message /></receiveResponseXML>") + kTail),
          pieces_(std::move(pieces)) {
        // The full size is fixed here, before a piece is let go, because the HTTP client must
        // announce it ahead of the body. It stays the full size even when the call is to be cut,
        // so the service sees a body that ends short.
        size_ = head_.size() + tail_.size();
        for (const std::string& piece : pieces_) size_ += EscapedSize(piece);
    }

    std::size_t Size() const noexcept { return size_; }
    // Only half the body goes out; then the call is cut off.
    void CutHalfWay() noexcept { cut_ = size_ / 2; }
    // Whether any of the answer has been taken to be sent (it cannot be sent again).
    bool Begun() const noexcept { return begun_; }

    // Writes the bytes from `offset`, the next after those written, to `sink`.
    bool Write(std::size_t offset, httplib::DataSink& sink) {
        // Only the next unwritten byte can be asked for: pieces already sent are gone, so a second
        // start from 0 is refused. Returning false at the cut makes the HTTP client cancel the
        // call.
        if (offset != written_ || written_ >= cut_) return false;
        // Set before the sink is tried, so a write that fails still counts as begun and Send does
        // not repeat the call.
        begun_ = true;
        std::string_view out;
        if (offset == 0) {
            out = head_;
        } else if (!pieces_.empty()) {
            const std::string_view piece = pieces_.front();
            // Slices are measured in unescaped text, so the escaped output may be up to five times
            // as long. A piece of 300 KiB goes out as 256 KiB and then 44 KiB of its text.
            const std::size_t take = std::min(kSlice, piece.size() - at_);
            out = std::string_view(slice_.get(),
                                   static_cast<std::size_t>(WriteEscaped(slice_.get(), piece.substr(at_, take)) - slice_.get()));
            at_ += take;
            // An empty piece gets here at once, with nothing written, and is dropped; the next
            // call then comes with the same offset. Dropping a piece frees its text, which is
            // harmless to `out`, as that points into slice_.
            if (at_ == piece.size()) {
                pieces_.pop_front();
                at_ = 0;
            }
        } else {
            out = tail_;
        }
        // Trims the write that crosses the cut. With a size of 1001 the cut is at 500: if 400
        // bytes have gone, only 100 of this slice follow. Uncut, cut_ is so large that nothing is
        // trimmed.
        out = out.substr(0, std::min(out.size(), cut_ - written_));
        written_ += out.size();
        return sink.write(out.data(), out.size());
    }

private:
    // Bounds the memory a write needs: slice_ is five times this, 1.25 MiB, whatever the size of
    // the answer.
    static constexpr std::size_t kSlice = std::size_t{256} << 10;  // of the answer's text, per write

    const std::string head_;
    const std::string tail_;
    platform::ResponsePieces pieces_;
    std::size_t size_ = 0;
    std::size_t at_ = 0;  // in the first piece
    // Counts escaped bytes of the whole envelope, as `offset` does, whereas at_ counts unescaped
    // characters of one piece.
    std::size_t written_ = 0;
    std::size_t cut_ = SIZE_MAX;
    bool begun_ = false;
    std::unique_ptr<char[]> slice_ = std::make_unique_for_overwrite<char[]>(5 * kSlice);  // a slice escaped
};

using ContentProvider = std::function<bool(std::size_t offset, std::size_t length, httplib::DataSink& sink)>;

// One call posted as the stand-in's HTTP client makes it: the status and
// body. A connection the service closed while QBWC was away (opening
// QuickBooks takes a while) is called again on a new one, as .NET does, when
// `again` says the body can still be sent whole.
std::pair<int, std::string> Send(httplib::ClientImpl& http, const std::string& path, const std::string& method,
                                 std::size_t size, const ContentProvider& provider, const std::function<bool()>& again) {
    const httplib::Headers headers{{"SOAPAction", "\"http://developer.intuit.com/" + method + "\""},
                                   {"User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0; MS Web Services Client "
                                                  "Protocol 2.0.50727.1433)"}};
    const auto post = [&] { return http.Post(path.c_str(), headers, size, provider, "text/xml; charset=utf-8"); };
    httplib::Result result = post();
    // Both errors mean the body did not go out whole: a provider that passes on a failed sink
    // write shows up as Canceled, not Write. A failure while reading the answer is not retried,
    // since the service may already have acted on the call.
    const bool unsent = !result && (result.error() == httplib::Error::Write || result.error() == httplib::Error::Canceled);
    // One retry at most, and `again` is asked only after a failed send. An answer cut on purpose
    // also ends as Canceled, but it has begun by then, so it stays cut.
    if (unsent && again()) result = post();
    if (!result) return {0, "no answer: " + httplib::to_string(result.error())};
    return {result->status, std::move(result->body)};
}

// The result text of an answer; nullopt when it holds none.
std::optional<std::string> Result(const std::string& body, const std::string& method) {
    pugi::xml_document document;
    if (!document.load_buffer(body.data(), body.size())) return std::nullopt;
    const std::string name = method + "Result";
    for (const pugi::xpath_node found : document.select_nodes("//*")) {
        const std::string_view element = found.node().name();
        const std::size_t colon = element.find(':');
        // Compares the local name, so any namespace prefix the service chooses is accepted: both
        // "sendRequestXMLResult" and "x:sendRequestXMLResult" match. The first match in document
        // order wins, and an element without text gives an empty string, not nullopt.
        if ((colon == std::string_view::npos ? element : element.substr(colon + 1)) == name) {
            return std::string(found.node().child_value());
        }
    }
    return std::nullopt;
}

// Gives the strings of authenticate's answer in order. An empty element still adds an empty
// string, so later positions do not shift; an unreadable body gives an empty list, which RunUpdate
// reads as no ticket and no second string.
std::vector<std::string> ArrayResult(const std::string& body) {
    std::vector<std::string> strings;
    pugi::xml_document document;
    if (!document.load_buffer(body.data(), body.size())) return strings;
    for (const pugi::xpath_node found : document.select_nodes("//*[local-name()='authenticateResult']/*")) {
        strings.emplace_back(found.node().child_value());
    }
    return strings;
}

// The records of an answer: the elements within its responses.
std::size_t RecordsIn(const platform::ResponsePieces& pieces) {
    // Joins the pieces into a copy and leaves them as they are, since they are still to be sent.
    // This costs the memory of the whole answer, so it is called only when a pace is set.
    const std::string text = platform::JoinPieces(pieces);
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) return 0;
    std::size_t records = 0;
    for (pugi::xml_node response : document.child("QBXML").child("QBXMLMsgsRs").children()) {
        for (pugi::xml_node record = response.first_child(); record; record = record.next_sibling()) {
            // Adds one for an element and nothing for text or comments. Two responses with three
            // and one record elements give 4; fields inside a record are not counted.
            records += record.type() == pugi::node_element;
        }
    }
    return records;
}

// Pads to eight digits, so 255 becomes 0x000000FF. With the prefix and the ending zero that is 11
// characters, within the buffer.
std::string Hex(std::uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", number);
    return text;
}

}  // namespace

// Values are escaped here, so callers pass plain text; the method and parameter names go in as
// they are. An empty value, or an empty parameter list, becomes a self-closing element.
std::string QbwcEnvelope(const std::string& method, const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string body = kHead;
    body += "<" + method + " xmlns=\"" + kNamespace + "\"";
    if (parameters.empty()) return body + " />" + kTail;
    body += ">";
    for (const auto& [name, value] : parameters) {
        if (value.empty()) {
            body += "<" + name + " />";
            continue;
        }
        body += "<" + name + ">";
        AppendEscaped(body, value);
        body += "</" + name + ">";
    }
    return body + "</" + method + ">" + kTail;
}

struct QbwcStandIn::Client {
    std::unique_ptr<httplib::ClientImpl> http;
};

QbwcStandIn::QbwcStandIn(StandInOptions options) : options_(std::move(options)), client_(new Client) {
    // A call the service has cut (an answer cut off, an update given up)
    // fails the stand-in's write: the write's error says so, the signal
    // must not end the test program.
    static const bool pipeIgnored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)pipeIgnored;
    // The certificate path and verification are set before the client is stored as its base type,
    // which the rest of the code uses for both HTTPS and HTTP.
    if (options_.https) {
        auto client = std::make_unique<httplib::SSLClient>(options_.host, options_.port);
        client->set_ca_cert_path(options_.trustedCertificate.c_str());
        client->enable_server_certificate_verification(true);
        client_->http = std::move(client);
    } else {
        client_->http = std::make_unique<httplib::ClientImpl>(options_.host, options_.port);
    }
    client_->http->set_keep_alive(true);
    client_->http->set_tcp_nodelay(true);
    // QBWC's HTTP client gives up on a call that takes longer than its limit.
    const long long limit = options_.longestCall.count() > 0 ? options_.longestCall.count() : 300000;
    client_->http->set_read_timeout(static_cast<time_t>(limit / 1000), static_cast<time_t>(limit % 1000 * 1000));
    client_->http->set_write_timeout(static_cast<time_t>(limit / 1000), static_cast<time_t>(limit % 1000 * 1000));
    client_->http->set_connection_timeout(10, 0);
}

QbwcStandIn::~QbwcStandIn() {
    // The flag comes before the join so that a running update leaves its loop. The join must end
    // before the members go, as the thread uses the client, the options and log_, and destroying a
    // joinable std::thread ends the program.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::pair<int, std::string> QbwcStandIn::Post(const std::string& method, const std::string& body) {
    // The body is written from where it lies.
    return Send(
        *client_->http, options_.path, method, body.size(),
        [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // Hands over at most 1 MiB a time straight from `body`. The reference holds because
            // the post is synchronous, and since the body stays whole it can be sent again from
            // the start.
            return sink.write(body.data() + offset, std::min<std::size_t>(length, std::size_t{1} << 20));
        },
        [] { return true; });
}

std::pair<int, std::string> QbwcStandIn::PostAnswer(const std::string& ticket, platform::ResponsePieces pieces,
                                                    bool cut, UpdateLog& log) {
    AnswerEnvelope envelope(ticket, std::move(pieces));
    if (cut) envelope.CutHalfWay();
    return Measured(
        envelope.Size(),
        [&] {
            // The envelope outlives both lambdas, as Send returns before it does. Resending is
            // allowed only while nothing has been taken from it.
            return Send(
                *client_->http, options_.path, "receiveResponseXML", envelope.Size(),
                [&envelope](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    return envelope.Write(offset, sink);
                },
                [&envelope] { return !envelope.Begun(); });
        },
        log);
}

std::pair<int, std::string> QbwcStandIn::Measured(std::size_t size,
                                                  const std::function<std::pair<int, std::string>()>& post,
                                                  UpdateLog& log) {
    // Refused before posting, so such a call reaches neither the service nor the largestBody
    // figure in the log.
    if (options_.largestBody > 0 && size > options_.largestBody) {
        return {0, "the body of " + std::to_string(size) + " bytes is over the Web Connector's limit of " +
                       std::to_string(options_.largestBody) + " bytes"};
    }
    const auto start = std::chrono::steady_clock::now();
    std::pair<int, std::string> answer = post();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    log.longestCall = std::max(log.longestCall, took);
    log.largestBody = std::max({log.largestBody, size, answer.second.size()});
    // The socket time-outs bound single waits, not the whole call, so the total is checked here
    // and a late answer is thrown away. A call that already failed keeps its own reason.
    if (options_.longestCall.count() > 0 && took > options_.longestCall && answer.first != 0) {
        return {0, "no answer: the call took " + std::to_string(took.count()) + " ms, over the Web Connector's limit of " +
                       std::to_string(options_.longestCall.count()) + " ms"};
    }
    return answer;
}

void QbwcStandIn::Start() {
    // log_ needs no lock: the thread writes it and Wait reads it only after the join. Start must
    // not be called again before Wait, since assigning over a joinable thread ends the program.
    thread_ = std::thread([this] { log_ = RunUpdate(); });
}

UpdateLog QbwcStandIn::Wait() {
    if (thread_.joinable()) thread_.join();
    return log_;
}

std::vector<UpdateLog> QbwcStandIn::RunUpdates(int count, std::chrono::milliseconds every) {
    std::vector<UpdateLog> logs;
    // The pause comes between updates, not before the first or after the last. Nothing clears
    // stop_, so once Stop is called no further update begins here.
    for (int i = 0; i < count && !stop_; ++i) {
        if (i > 0) std::this_thread::sleep_for(every);
        logs.push_back(RunUpdate());
    }
    return logs;
}

UpdateLog QbwcStandIn::RunUpdate() {
    UpdateLog log;
    // One call; its answer's body, or nullopt (noted as the failure).
    const auto noted = [&](const std::string& method, std::pair<int, std::string> posted) -> std::optional<std::string> {
        // Noted before the status is looked at, so a failed call is also in the list, as its last
        // entry if the update ends there.
        log.calls.push_back(method);
        auto& [status, answer] = posted;
        if (status != 200) {
            log.failure = method + ": " + std::to_string(status) + " " + answer;
            return std::nullopt;
        }
        // Reached only for status 200 and before the result is read; a test's callback therefore
        // runs between the answer and the next call, and holds the update up while it runs.
        if (options_.answered) options_.answered(method);
        return std::move(answer);
    };
    const auto call = [&](const std::string& method, const std::vector<std::pair<std::string, std::string>>& parameters) {
        const std::string body = QbwcEnvelope(method, parameters);
        return noted(method, Measured(body.size(), [&] { return Post(method, body); }, log));
    };
    const auto close = [&] {
        if (auto answer = call("closeConnection", {{"ticket", log.ticket}})) {
            log.closeAnswer = Result(*answer, "closeConnection").value_or("");
        }
        client_->http->stop();  // the update is over: its connection goes too
    };

    const auto awaitUntil = std::chrono::steady_clock::now() + options_.awaitService;
    // With awaitService at zero the time is already up and no probe is sent. Probes go through
    // Post directly, so they appear in neither the calls nor the measurements. Any HTTP status
    // ends the wait, even an error; if time runs out, the noted serverVersion call below records
    // the failure.
    while (!stop_ && std::chrono::steady_clock::now() < awaitUntil &&
           Post("serverVersion", QbwcEnvelope("serverVersion", {})).first == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The second call is made only if the first was answered. There is no ticket yet, so a failure
    // returns without closeConnection.
    if (!call("serverVersion", {}) || !call("clientVersion", {{"strVersion", options_.clientVersion}})) return log;
    const std::optional<std::string> authenticated =
        call("authenticate", {{"strUserName", options_.userName}, {"strPassword", options_.password}});
    if (!authenticated) return log;
    const std::vector<std::string> auth = ArrayResult(*authenticated);
    log.ticket = auth.empty() ? "" : auth[0];
    log.authenticateAnswer = auth.size() > 1 ? auth[1] : "";
    // These three answers end the update before QuickBooks is opened. Any other text is passed on
    // to BeginSession as the company file.
    if (log.authenticateAnswer == "nvu" || log.authenticateAnswer == "none" || log.authenticateAnswer == "busy") {
        close();
        return log;
    }

    // Opening QuickBooks.
    std::shared_ptr<platform::RequestProcessor> quickBooks =
        options_.quickBooks ? options_.quickBooks() : std::make_shared<qbsandbox::SandboxProcessor>();
    std::string qbTicket;
    // A failure set by the test takes the place of opening QuickBooks; a real one caught below
    // ends in the same connectionError call.
    std::optional<QuickBooksFailure> failure = options_.connectionFailure;
    if (!failure) {
        try {
            quickBooks->OpenConnection("", "QuickBooks Web Connector");
            qbTicket = quickBooks->BeginSession(log.authenticateAnswer, platform::kOpenModeDontCare);
        } catch (const quadrel::Error& error) {
            failure = QuickBooksFailure{Hex(error.Number()), error.Description()};
        }
    }
    if (failure) {
        if (auto answer = call("connectionError", {{"ticket", log.ticket}, {"hresult", failure->hresult},
                                                   {"message", failure->message}})) {
            log.connectionErrorAnswer = Result(*answer, "connectionError").value_or("");
        }
        close();
        return log;
    }
    // Ends the session and then the connection on each way out from here on, including the early
    // returns. It is declared after quickBooks, so it runs while the processor still exists, and
    // it swallows exceptions because one leaving a destructor would end the program.
    struct EndQuickBooks {
        platform::RequestProcessor& processor;
        std::string ticket;
        ~EndQuickBooks() {
            try {
                processor.EndSession(ticket);
                processor.CloseConnection();
            } catch (...) {
            }
        }
    } end{*quickBooks, qbTicket};

    const std::vector<std::string> versions = quickBooks->QBXMLVersionsForSession(qbTicket);
    std::string hcp = quickBooks->ProcessRequest(
        qbTicket, "<?xml version=\"1.0\"?><?qbxml version=\"" + versions.back() +
                      "\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\"><HostQueryRq requestID=\"0\"/>"
                      "<CompanyQueryRq requestID=\"1\"/><PreferencesQueryRq requestID=\"2\"/></QBXMLMsgsRq></QBXML>");
    std::string country = "US";
    {
        pugi::xml_document document;
        if (document.load_string(hcp.c_str())) {
            // A missing node gives an empty string, not null, in pugixml, so the test on the first
            // character keeps "US" when no country is found.
            if (const char* value = document.select_node("//HostRet/Country").node().child_value(); *value) country = value;
        }
    }
    const std::string companyFile = quickBooks->GetCurrentCompanyFileName(qbTicket);
    const std::string major = std::to_string(quickBooks->MajorVersion());
    const std::string minor = std::to_string(quickBooks->MinorVersion());

    while (!stop_) {
        const std::optional<std::string> sent =
            call("sendRequestXML", {{"ticket", log.ticket}, {"strHCPResponse", hcp}, {"strCompanyFileName", companyFile},
                                    {"qbXMLCountry", country}, {"qbXMLMajorVers", major}, {"qbXMLMinorVers", minor}});
        // The host, company and preferences answer goes with the first sendRequestXML only; later
        // ones, also those after a NoOp or askAgain, carry an empty value.
        hcp.clear();
        if (!sent) return log;
        const std::string request = Result(*sent, "sendRequestXML").value_or("");
        // No work: getLastError decides between waiting and ending. "NoOp" there pauses and asks
        // again, and any other text ends the update with closeConnection. An answer lacking its
        // result element is taken as empty.
        if (request.empty() || request == "NoOp") {
            const std::optional<std::string> error = call("getLastError", {{"ticket", log.ticket}});
            if (!error) return log;
            log.lastError = Result(*error, "getLastError").value_or("");
            if (log.lastError == "NoOp") {
                std::this_thread::sleep_for(options_.noOpPause);
                continue;
            }
            break;
        }
        // Noted before the hooks below, so a request that is then dropped, asked again or failed
        // is in the log too.
        log.requests.push_back(request);
        if (options_.vanishAfter && options_.vanishAfter(request)) {
            log.vanished = true;
            // Drops the connection and returns without closeConnection, so the service is left
            // with an open session, while the QuickBooks side is still ended by the guard above.
            client_->http->stop();
            return log;
        }
        if (options_.askAgain && options_.askAgain(request)) continue;
        // When the test supplies a failure, QuickBooks is not asked at all; otherwise an error it
        // throws is turned into the same form.
        std::optional<QuickBooksFailure> failed = options_.failRequest ? options_.failRequest(request) : std::nullopt;
        platform::ResponsePieces pieces;
        if (!failed) {
            try {
                pieces = quickBooks->ProcessRequestInPieces(qbTicket, request);
            } catch (const quadrel::Error& error) {
                failed = QuickBooksFailure{Hex(error.Number()), error.Description()};
            }
        }
        if (!failed && options_.pacePerRecord.count() > 0) {
            // Sleeps before the answer is posted, so the pace is not counted in longestCall. At
            // 200 us a record, 50 records take 10 ms.
            std::this_thread::sleep_for(options_.pacePerRecord * static_cast<long>(RecordsIn(pieces)));
        }
        // Only a real answer can be cut; a failure is posted whole.
        const bool cut = !failed && options_.cutAnswer && options_.cutAnswer(request);
        const std::optional<std::string> received =
            failed ? call("receiveResponseXML", {{"ticket", log.ticket}, {"response", ""}, {"hresult", failed->hresult},
                                                 {"message", failed->message}})
                   : noted("receiveResponseXML", PostAnswer(log.ticket, std::move(pieces), cut, log));
        if (!received) return log;
        // An answer without the result element counts as -1 and so takes the error path below.
        const int result = std::atoi(Result(*received, "receiveResponseXML").value_or("-1").c_str());
        log.results.push_back(result);
        // From 100 up the work is done; 0 to 99 falls through and asks for the next request. A
        // negative number fetches the error text first, and both ways then close the connection.
        if (result >= 100) break;
        if (result < 0) {
            if (const std::optional<std::string> error = call("getLastError", {{"ticket", log.ticket}})) {
                log.lastError = Result(*error, "getLastError").value_or("");
            }
            break;
        }
    }
    // Reached by a break or by stop_; a call that was not answered has already returned without
    // closing.
    close();
    return log;
}

}  // namespace webconnector::testing
