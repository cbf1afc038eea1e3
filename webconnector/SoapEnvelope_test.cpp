// Reading QBWC's calls in the forms SOAP stacks write them, and the forms
// the service answers in.
#include "webconnector/SoapEnvelope.h"

#include <gtest/gtest.h>

namespace webconnector {
namespace {

struct ReadCase {
    const char* what;
    std::string body;
    const char* method;
    std::vector<std::pair<std::string, std::string>> parameters;
};

const std::string kOpen = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
const std::string kClose = "</soap:Body></soap:Envelope>";

TEST(SoapEnvelope, ReadsTheFormsOfSoapStacks) {
    const std::vector<ReadCase> cases = {
        {"a default namespace and empty elements",
         kOpen + "<receiveResponseXML xmlns=\"http://developer.intuit.com/\"><ticket>t</ticket><response>&lt;QBXML"
                 "&gt;a &amp; b&lt;/QBXML&gt;</response><hresult /><message /></receiveResponseXML>" + kClose,
         "receiveResponseXML", {{"ticket", "t"}, {"response", "<QBXML>a & b</QBXML>"}, {"hresult", ""}, {"message", ""}}},
        {"prefixes of the caller's own, a header passed over",
         "<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:q=\"http://developer.intuit.com/\"><S:Header><x/></S:Header><S:Body>\n  <q:getLastError>"
         "<q:ticket>abc</q:ticket></q:getLastError>\n</S:Body></S:Envelope>",
         "getLastError", {{"ticket", "abc"}}},
        {"CDATA and white space kept",
         kOpen + "<clientVersion xmlns=\"http://developer.intuit.com/\"><strVersion><![CDATA[ <2.0> ]]></strVersion>"
                 "</clientVersion>" + kClose,
         "clientVersion", {{"strVersion", " <2.0> "}}},
        {"no parameters", kOpen + "<serverVersion xmlns=\"http://developer.intuit.com/\" />" + kClose, "serverVersion", {}},
    };
    for (const ReadCase& c : cases) {
        const SoapCall call = ReadSoapCall(c.body);
        EXPECT_EQ(call.method, c.method) << c.what;
        EXPECT_EQ(call.parameters, c.parameters) << c.what;
    }
}

TEST(SoapEnvelope, RefusesWhatIsNotACallOfTheService) {
    for (const std::string& body : {
             std::string("not xml"),
             kOpen + kClose,
             std::string("<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body><serverVersion/></Body></Envelope>"),
             kOpen + "<q:serverVersion xmlns:q=\"http://developer.intuit.com\"/>" + kClose,
             kOpen + "<authenticate xmlns=\"http://developer.intuit.com/\"><strUserName>a</strUserName><strUserName>b"
                     "</strUserName></authenticate>" + kClose,
             kOpen + "<authenticate xmlns=\"http://developer.intuit.com/\"><strUserName xmlns=\"urn:other\">a"
                     "</strUserName></authenticate>" + kClose,
         }) {
        try {
            ReadSoapCall(body);
            ADD_FAILURE() << "taken: " << body;
        } catch (const SoapFault& fault) {
            EXPECT_TRUE(fault.Client()) << body;
        }
    }
}

TEST(SoapEnvelope, AnswersInTheWsdlsForm) {
    EXPECT_EQ(WriteArrayResult("authenticate", {"t", ""}),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
              "envelope/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/"
              "XMLSchema\"><soap:Body><authenticateResponse xmlns=\"http://developer.intuit.com/\"><authenticateResult>"
              "<string>t</string><string></string></authenticateResult></authenticateResponse></soap:Body></soap:Envelope>");
    const SoapCall answer = ReadSoapCall(WriteStringResult("sendRequestXML", "<?xml version=\"1.0\"?><QBXML>&</QBXML>"));
    EXPECT_EQ(answer.method, "sendRequestXMLResponse");
    EXPECT_EQ(answer.Text("sendRequestXMLResult"), "<?xml version=\"1.0\"?><QBXML>&</QBXML>");
    EXPECT_EQ(ReadSoapCall(WriteIntResult("receiveResponseXML", -101)).Text("receiveResponseXMLResult"), "-101");
}

// A .NET client reads a fault without a detail element as a header's
// (SoapHeaderException): every fault carries one, empty, its other
// children unqualified.
TEST(SoapEnvelope, FaultsAreOfTheBodyInSoap11sForm) {
    EXPECT_EQ(WriteFault(SoapFault(true, "The call <x> is wrong.")),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
              "envelope/\"><soap:Body><soap:Fault><faultcode>soap:Client</faultcode><faultstring>The call &lt;x&gt; is "
              "wrong.</faultstring><detail/></soap:Fault></soap:Body></soap:Envelope>");
    EXPECT_NE(WriteFault(SoapFault(false, "x")).find("<faultcode>soap:Server</faultcode>"), std::string::npos);
}

}  // namespace
}  // namespace webconnector
