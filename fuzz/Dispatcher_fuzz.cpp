// The sandbox host's request dispatcher: qbXML message sets against the
// sample company.
//
// The input holds up to three message sets separated by NUL bytes, answered
// in order in one session on a fresh copy of the sample company (so that an
// add can be queried, an iterator continued). A set that cannot be parsed
// fails with the processor's error; every other set is answered with a
// well-formed qbXML response. A company the requests changed is written as
// its file and loads again, with every record under its id, kind and full
// name: a change never leaves a company file the sandbox cannot open.
#include <pugixml.hpp>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/error/Error.h"
#include "sandbox/Company.h"
#include "sandbox/Dispatcher.h"
#include "sandbox/Handlers.h"

using namespace quadrel::fuzz;

namespace {

const std::string& SampleCompanyText() {
    static const std::string text = SourceFile("samples/sample-company.xml");
    return text;
}

}  // namespace

QUADREL_FUZZ_TARGET(dispatcher) {
    auto company = qbsandbox::Company::FromText(SampleCompanyText(), "fuzz-company.xml");
    qbsandbox::SessionState session;
    for (std::string_view request : SplitParts(input, 3)) {
        std::string response;
        try {
            response = request.find("QBXMLSubscriptionMsgsRq") != std::string_view::npos
                           ? qbsandbox::ProcessSubscriptionSet(*company, session, request)
                           : qbsandbox::ProcessMessageSet(*company, session, request);
        } catch (const quadrel::Error&) {
            continue;  // the processor's error for a set it cannot take
        }
        pugi::xml_document document;
        Require(document.load_buffer(response.data(), response.size()) && document.child("QBXML"),
                "the sandbox answers with a well-formed qbXML response:\n" + response);
    }
    if (!company->IsDirty()) return;
    const std::string file = company->Serialize();
    std::unique_ptr<qbsandbox::Company> reloaded;
    try {
        reloaded = qbsandbox::Company::FromText(file, "fuzz-company.xml");
    } catch (const quadrel::Error& e) {
        Require(false, "a changed company loads again (" + e.Description() + "):\n" + std::string(input));
    }
    Require(reloaded->RecordCount() == company->RecordCount(), "a changed company loads again with all its records");
    company->ForEachRecord([&](const qbsandbox::Record& record) {
        const qbsandbox::Record* again = reloaded->FindById(*record.kind, record.id);
        Require(again != nullptr && again->kind == record.kind && again->full_name == record.full_name,
                "the record " + record.id + " loads again as it was written");
    });
}
