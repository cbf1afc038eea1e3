// Test support for the session tests.
#include "library/session/testing/SessionTestSupport.h"

#include <filesystem>

#include "library/framework/SessionState.h"
#include "library/mirror/MirrorSettings.h"
#include "platform/folders/testing/TestHome.h"
#include "platform/requestprocessor/ProcessorRegistry.h"

namespace quadrel::testing {
namespace {

// HOME, the XDG folders and QuickBooks' settings file of these tests point
// at a temporary folder.
const platform::TestHome test_home;

// The request element of a message set: the first element name after
// "<QBXMLMsgsRq ...>".
std::string FirstRequestName(const std::string& request) {
    // The search lands in the opening tag of the message set, so the next angle bracket after it
    // starts the first request and the attributes between are skipped. A text without a message
    // set, or with nothing after it, gives an empty name.
    std::size_t at = request.find("MsgsRq");
    if (at == std::string::npos) return {};
    at = request.find('<', at);
    if (at == std::string::npos) return {};
    // The name ends at a space, a closing bracket or a slash, so CustomerQueryRq is found with
    // attributes, without them, or self-closed. In an empty message set the bracket found is that
    // of the closing tag; the slash follows at once and the name comes out empty.
    const std::size_t end = request.find_first_of(" >/", at + 1);
    return request.substr(at + 1, end - at - 1);
}

}  // namespace

void ResetSession() {
    SessionState& s = Session();
    // Released before the assignment, so that if this is the last reference the connection's
    // destructor runs while the other fields still hold their old values, not midway through their
    // replacement.
    s.GlobalConnection.reset();
    s = SessionState{};
    // The mirror's settings live outside SessionState, so the assignment above does not reach
    // them.
    Mirror() = MirrorSettings{};
}

void SessionTest::SetUp() { ResetSession(); }
void SessionTest::TearDown() { ResetSession(); }

// The elements go in as they are, unescaped; an empty argument gives a response set with no
// responses.
std::string QbxmlResponse(std::string_view responses) {
    std::string text = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>";
    text.append(responses).append("</QBXMLMsgsRs></QBXML>");
    return text;
}

std::string QueryAnswer(std::string_view kind, std::string_view children) {
    const std::string k(kind);
    return QbxmlResponse("<" + k + "QueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                         "statusMessage=\"Status OK\"><" + k + "Ret>" + std::string(children) + "</" + k + "Ret></" +
                         k + "QueryRs>");
}

// Any code but 0 is an Error here, 1 included, unlike in StatusResponse. The record is written
// whatever the code, so a refusal with 3140 stays empty only because the caller passes none.
std::string CommitAnswer(std::string_view element, long request_id, int code, std::string_view record) {
    std::string text = "<" + std::string(element) + " requestID=\"" + std::to_string(request_id) +
                       "\" statusCode=\"" + std::to_string(code) + "\" statusSeverity=\"" +
                       (code == 0 ? "Info" : "Error") + "\" statusMessage=\"" + (code == 0 ? "OK" : "Refused") + "\">";
    text.append(record).append("</").append(element).append(">");
    return text;
}

std::string StatusResponse(std::string_view name, int code, std::string_view message, std::string_view body) {
    std::string text = "<";
    // Message and body are not escaped, so the caller passes text that is already valid XML.
    text.append(name)
        .append(" requestID=\"1\" statusCode=\"")
        .append(std::to_string(code))
        .append("\" statusSeverity=\"")
        .append(code == 0 || code == 1 ? "Info" : "Error")
        .append("\" statusMessage=\"")
        .append(message)
        .append("\">")
        .append(body)
        .append("</")
        .append(name)
        .append(">");
    return text;
}

ScriptedHost::ScriptedHost(FakeHost host)
    : host_(std::move(host)), processor_(std::make_shared<platform::testing::RecordingProcessor>()) {
    processor_->SetCompanyFileName("/companies/hollin.qbw");
    // The answers are built from host_ at each request, so a change made through host() shows in
    // the next answer.
    processor_->SetResponder([this](const std::string& request) { return Answer(request); });
    auto processor = processor_;
    // Each connection made under the name gets this same processor, so RequestNames covers them
    // all in one sequence.
    platform::RegisterRequestProcessor(kProgId, [processor] { return processor; });
}

ScriptedHost::~ScriptedHost() { platform::UnregisterRequestProcessor(kProgId); }

std::vector<std::string> ScriptedHost::RequestNames() const {
    std::vector<std::string> names;
    // A request without a recognisable element still adds an empty name, keeping positions in step
    // with Requests().
    for (const std::string& request : processor_->Requests()) names.push_back(FirstRequestName(request));
    return names;
}

std::string ScriptedHost::Answer(const std::string& request) const {
    // Only the first request of a message set picks the answer; others beside it go unanswered.
    const std::string name = FirstRequestName(request);
    if (name == "HostQueryRq") {
        std::string body = "<HostRet><ProductName>" + host_.product_name + "</ProductName><MajorVersion>" +
                           host_.major_version + "</MajorVersion><MinorVersion>" + host_.minor_version +
                           "</MinorVersion><Country>" + host_.country + "</Country>";
        for (const std::string& v : host_.supported_versions) {
            body += "<SupportedQBXMLVersion>" + v + "</SupportedQBXMLVersion>";
        }
        body += "<IsAutomaticLogin>false</IsAutomaticLogin><QBFileMode>SingleUser</QBFileMode></HostRet>";
        return QbxmlResponse(StatusResponse("HostQueryRs", 0, "Status OK", body));
    }
    if (name == "CompanyQueryRq") {
        // A non-zero status answers without a CompanyRet, so company_body is then ignored.
        if (host_.company_status != 0) {
            return QbxmlResponse(StatusResponse("CompanyQueryRs", host_.company_status, "The company is locked"));
        }
        return QbxmlResponse(
            StatusResponse("CompanyQueryRs", 0, "Status OK", "<CompanyRet>" + host_.company_body + "</CompanyRet>"));
    }
    if (name == "PreferencesQueryRq") {
        return QbxmlResponse(StatusResponse("PreferencesQueryRs", 0, "Status OK",
                                            "<PreferencesRet>" + host_.preferences_body + "</PreferencesRet>"));
    }
    if (name == "UnitOfMeasureSetQueryRq") {
        std::string sets;
        // Numbering starts at 1: with unit_sets at 2 the records are U-1 "Set 1" and U-2 "Set 2".
        // With 0 the loop adds nothing and the answer is status 1.
        for (int i = 1; i <= host_.unit_sets; ++i) {
            sets += "<UnitOfMeasureSetRet><ListID>U-" + std::to_string(i) + "</ListID><Name>Set " + std::to_string(i) +
                    "</Name><IsActive>false</IsActive></UnitOfMeasureSetRet>";
        }
        return QbxmlResponse(StatusResponse("UnitOfMeasureSetQueryRs", host_.unit_sets ? 0 : 1,
                                            host_.unit_sets ? "Status OK" : "No match", sets));
    }
    // Any other request succeeds without a record. Its response name swaps the final q for an s,
    // CustomerAddRq giving CustomerAddRs; an empty name has no letter to swap and gets a fixed
    // one.
    return QbxmlResponse(StatusResponse(name.empty() ? "UnknownRs" : name.substr(0, name.size() - 1) + "s", 0,
                                        "Status OK"));
}

}  // namespace quadrel::testing
