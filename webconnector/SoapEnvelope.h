// The SOAP 1.1 envelopes of the Web Connector's calls and of the service's
// answers, in the document/literal form of Intuit's WSDL.
//
// A call is an Envelope (SOAP 1.1 namespace) whose Body holds one element in
// the namespace http://developer.intuit.com/: the method, its children the
// parameters. Prefixes are resolved as XML namespaces say, so a prefixed
// or a default namespace reads alike; an empty element is an empty text; a
// Header is passed over. The largest parameter's text (a receiveResponseXML
// answer of many megabytes) is handed over in the call's own buffer,
// without a second copy; the service reads that answer as it arrives
// (SoapCallReader.h).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"

namespace webconnector {

inline constexpr std::string_view kQbwcNamespace = "http://developer.intuit.com/";
inline constexpr std::string_view kSoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

// A call the service cannot take: answered with a SOAP fault. `client`
// tells whose fault it is (soap:Client: the call; soap:Server: the service).
class SoapFault : public std::runtime_error {
public:
    SoapFault(bool client, const std::string& text) : std::runtime_error(text), client_(client) {}
    bool Client() const noexcept { return client_; }

private:
    bool client_;
};

struct SoapCall {
    std::string method;  // the body element's local name
    std::vector<std::pair<std::string, std::string>> parameters;  // by local name, in order
    // A parameter read in pieces as it arrived (SoapCallReader): its name
    // and its text; its entry in `parameters` is then empty.
    std::string inPieces;
    platform::ResponsePieces pieces;

    // The parameter's text; nullptr when the call does not carry it. A
    // parameter read in pieces is found with an empty text: its text is
    // read with Text, Take or TakePieces.
    const std::string* Find(std::string_view name) const;
    // The parameter's text (a parameter read in pieces joined), empty when
    // absent.
    std::string Text(std::string_view name) const;
    // The parameter's text (a parameter read in pieces joined), moved out
    // of the call.
    std::string Take(std::string_view name);
    // The parameter's text in pieces (one piece when it was read whole),
    // moved out of the call.
    platform::ResponsePieces TakePieces(std::string_view name);
};

// Reads the envelope in `body`, whose buffer it reuses. Raises SoapFault
// (client) when the text is not such a call.
SoapCall ReadSoapCall(std::string body);

// The answers: <method>Response holding <method>Result.
std::string WriteStringResult(std::string_view method, std::string_view result);
std::string WriteIntResult(std::string_view method, int result);
std::string WriteArrayResult(std::string_view method, const std::vector<std::string>& result);
// A fault in SOAP 1.1's form for a call's body, as ASP.NET writes it
// (faultcode, faultstring, an empty detail), which a .NET client raises as a
// plain SoapException.
std::string WriteFault(const SoapFault& fault);

}  // namespace webconnector
