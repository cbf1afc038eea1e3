// The Web Connector service's reader of QBWC's calls: any bytes as the body
// of a call.
//
// A text the reader takes is a call with a method and parameters by name,
// each once; every parameter's text written into an answer of the call's
// method reads back as the same text; a text it refuses is refused as a
// SOAP fault (anything else escaping is a finding), and the fault written
// for it reads as an envelope too.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "webconnector/SoapEnvelope.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(soapenvelope) {
    webconnector::SoapCall call;
    try {
        call = webconnector::ReadSoapCall(std::string(input));
    } catch (const webconnector::SoapFault& fault) {
        Require(fault.Client(), "a call the reader refuses is the caller's fault");
        const std::string written = webconnector::WriteFault(fault);
        try {
            webconnector::ReadSoapCall(written);
            Require(false, "a fault is not read as a call of the service's namespace");
        } catch (const webconnector::SoapFault&) {
        }
        return;
    }
    Require(!call.method.empty(), "a call names its method");
    for (std::size_t i = 0; i < call.parameters.size(); ++i) {
        Require(!call.parameters[i].first.empty(), "a parameter has a name");
        for (std::size_t j = i + 1; j < call.parameters.size(); ++j) {
            Require(call.parameters[i].first != call.parameters[j].first, "a parameter is given once");
        }
    }
    for (const auto& [name, value] : call.parameters) {
        // Texts XML cannot carry (control characters) are not QBWC's; the
        // rest goes back and forth unchanged.
        bool writable = true;
        for (const unsigned char c : value) writable = writable && (c >= 0x20 || c == '\t' || c == '\n' || c == '\r');
        if (!writable) continue;
        const webconnector::SoapCall answer =
            webconnector::ReadSoapCall(webconnector::WriteStringResult(call.method, value));
        Require(answer.method == call.method + "Response", "an answer reads as the method's response");
        Require(answer.Text(call.method + "Result") == value, "a text written into an answer reads back the same");
    }
}
