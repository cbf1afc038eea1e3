// The Web Connector service's reader of QBWC's calls: any bytes as the body
// of a call.
//
// A text the reader takes is a call with a method and parameters by name,
// each once; every parameter's text written into an answer of the call's
// method reads back as the same text; a text it refuses is refused as a
// SOAP fault (anything else escaping is a finding), and the fault written
// for it reads as an envelope too.
//
// The same bytes read as the service reads them, as they arrive in parts
// (in one, and in parts of a size the text gives), into small pieces: a
// call read so is the call read whole, and a call refused whole is refused
// so. Read as it arrives, an answer's text is only the stricter about
// references: one naming no character XML can carry is refused there.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/requestprocessor/RequestProcessor.h"
#include "webconnector/SoapCallReader.h"
#include "webconnector/SoapEnvelope.h"

using namespace quadrel::fuzz;

namespace {

// `input` read by the service's reader in parts of `part` bytes, the
// answer's pieces handed over as they are made: with the call's rest they
// are the text the whole call reads.
void RequireReadAsArriving(std::string_view input, std::size_t part, const webconnector::SoapCall* whole) {
    webconnector::SoapCallReader reader(input.size() + 1, 0, 3);
    std::string handed;
    reader.HandPiecesOver([](const std::string&) { return true; },
                          [&handed](std::string&& piece) { handed += piece; });
    for (std::size_t at = 0; at < input.size(); at += part) {
        Require(reader.Add(input.substr(at, part)), "a body within the limit is taken");
    }
    webconnector::SoapCall call;
    try {
        call = reader.Finish();
    } catch (const webconnector::SoapFault& fault) {
        Require(fault.Client(), "a call the reader refuses is the caller's fault");
        Require(whole == nullptr || std::string_view(fault.what()).find("reference") != std::string_view::npos,
                "a call read whole is refused as it arrives only for a reference");
        return;
    }
    Require(whole != nullptr, "a call refused whole is refused as it arrives");
    Require(call.method == whole->method, "a call reads its method alike");
    Require(call.parameters.size() == whole->parameters.size(), "a call reads its parameters alike");
    for (std::size_t i = 0; i < call.parameters.size(); ++i) {
        const auto& [name, text] = call.parameters[i];
        Require(name == whole->parameters[i].first, "a call reads its parameters' names alike");
        const std::string read = name == call.inPieces ? handed + platform::JoinPieces(call.pieces) : text;
        Require(read == whole->parameters[i].second, "a call reads its parameters' texts alike");
    }
}

void RequireReadAlikeAsArriving(std::string_view input, const webconnector::SoapCall* whole) {
    RequireReadAsArriving(input, input.size() + 1, whole);
    RequireReadAsArriving(input, 1 + input.size() % 11, whole);
}

}  // namespace

QUADREL_FUZZ_TARGET(soapenvelope) {
    webconnector::SoapCall call;
    try {
        call = webconnector::ReadSoapCall(std::string(input));
    } catch (const webconnector::SoapFault& fault) {
        RequireReadAlikeAsArriving(input, nullptr);
        Require(fault.Client(), "a call the reader refuses is the caller's fault");
        const std::string written = webconnector::WriteFault(fault);
        try {
            webconnector::ReadSoapCall(written);
            Require(false, "a fault is not read as a call of the service's namespace");
        } catch (const webconnector::SoapFault&) {
        }
        return;
    }
    RequireReadAlikeAsArriving(input, &call);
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
