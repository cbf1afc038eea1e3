// QBWC's methods answered through the bridge.
#include "webconnector/ServiceCalls.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace webconnector {
namespace {

// Reads a required decimal parameter strictly: strtol must stop at the text's end, so "13" gives
// 13 while "13.0" stops at the point and is a fault, as is a missing parameter.
std::int32_t Integer(const SoapCall& call, std::string_view name) {
    const std::string* text = call.Find(name);
    if (text == nullptr) throw SoapFault(true, "The call " + call.method + " lacks its parameter " + std::string(name) + ".");
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    // Empty text needs its own test, because strtol then leaves `end` on the terminator and
    // returns 0, which would pass as a number.
    if (text->empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        throw SoapFault(true, "The parameter " + std::string(name) + " of " + call.method + " is not a number.");
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

// Makes text a client sent fit for one line of log: quoted, cut to 64 bytes, control characters
// escaped.
std::string ForLog(std::string_view text) {
    constexpr std::size_t kLongest = 64;
    // The cut steps back over UTF-8 continuation bytes so that no character is split: with a
    // two-byte character at bytes 63 and 64, `kept` goes from 64 to 63 and the character is
    // dropped whole.
    std::size_t kept = std::min(text.size(), kLongest);
    while (kept > 0 && kept < text.size() && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;
    std::string out = "\"";
    for (std::size_t i = 0; i < kept; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A line feed becomes \x0A, and a quote or backslash is escaped too, so the text can
        // neither end its quotes nor imitate an escape. Bytes from 0x80 up pass unchanged.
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

std::string AnswerCall(Bridge& bridge, SoapCall call, const std::string& address,
                       const std::function<void(const std::string& user)>& refused) {
    const std::string& m = call.method;
    if (m == "serverVersion") return WriteStringResult(m, bridge.ServerVersion());
    if (m == "clientVersion") return WriteStringResult(m, bridge.ClientVersion(call.Text("strVersion")));
    if (m == "authenticate") {
        const std::string user = call.Text("strUserName");
        const std::vector<std::string> answer = bridge.Authenticate(user, call.Text("strPassword"), address);
        // "nvu" in the second element is QBWC's code for a refused user; only then is the callback
        // told, with the name and not the password.
        if (answer.size() > 1 && answer[1] == "nvu") refused(user);
        return WriteArrayResult(m, answer);
    }
    if (m == "sendRequestXML") {
        // Both versions are parsed before the bridge is called, so a malformed one faults without
        // reaching the session.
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
    // The listener's Serve catches this, tells the bridge the call failed and answers with a SOAP
    // fault.
    throw SoapFault(true, "The service has no method " + m + ".");
}

}  // namespace webconnector
