// fuzz-seeds: writes the seed corpus of every fuzz target from the tree's
// own files, at fuzz time (nothing of it is kept in the tree).
//
//   fuzz-seeds OUTPUT-FOLDER     one folder per target under it
//
// The qbXML seeds are real traffic: the library, driven as LibraryDriver
// drives it, talks to the sandbox host on the sample company and on the
// test companies of sandbox/testdata, and every request and response of
// those sessions is kept (responses for the `response_` targets of every
// family and for `recordstream`, the session's three answers for `session`,
// requests for `dispatcher`). The dispatcher also
// gets a request of every kind the sandbox knows: a query, an add made from
// a stored record, a modify, deletes, reports and subscriptions. The other
// seeds are the program's own file forms, written by the program's writers
// (map files, filter selections, settings) or taken from samples/.
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "exporter/filters/FilterLists.h"
#include "exporter/filters/FilterSelectionFile.h"
#include "exporter/grid/ExportGrid.h"
#include "exporter/grid/FieldMap.h"
#include "exporter/grid/MapFile.h"
#include "exporter/layouts/LayoutCatalogue.h"
#include "exporter/userinterface/testing/RecordingUserInterface.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LibraryDriver.h"
#include "library/framework/Errors.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "platform/settings/SettingsStore.h"
#include "sandbox/KindTable.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/testing/QbwcStandIn.h"

namespace quadrel::fuzz {
namespace {

namespace fs = std::filesystem;

// LibraryTraffic registers the recorder under this id, connects by it and unregisters it again.
// All three uses must agree, or the library would not reach the recorder and no exchange would be
// kept.
constexpr std::string_view kRecorderProgId = "QuadrelFuzz.SandboxRecorder";

// The seeds of one target (or of several that read the same texts), each
// text once.
class SeedFolder {
public:
    // Makes the folder of each target at once, parents included, so a target has its folder even
    // when no seed is added later. A folder that already exists is accepted, and the files in it
    // are left there.
    SeedFolder(const fs::path& top, std::initializer_list<std::string_view> targets) {
        for (std::string_view target : targets) {
            folders_.push_back(top / target);
            fs::create_directories(folders_.back());
        }
    }
    SeedFolder(const fs::path& top, std::string_view target) : SeedFolder(top, {target}) {}
    // Writes the text under a number and the given name into every folder of the set. A text seen
    // before is dropped whatever its name, so callers may offer the same request many times. The
    // number is the count of distinct texts so far, which keeps equal names apart: two different
    // deletes both named ListDelRq.xml become two files.
    void Add(std::string_view name, const std::string& text) {
        if (!written_.insert(text).second) return;
        std::string file = std::to_string(written_.size());
        // Pads the number to four digits, so that name order is also the order of writing: "7"
        // gets three zeros and becomes "0007". The std::min keeps the subtraction from wrapping
        // below zero once the number has more than four digits, as with "12345", which stays as it
        // is.
        file.insert(0, 4 - std::min<std::size_t>(4, file.size()), '0');
        file.append("-").append(name);
        // Binary mode keeps line ends, NUL separators and bytes outside ASCII exactly as the
        // writer made them.
        for (const fs::path& folder : folders_) std::ofstream(folder / file, std::ios::binary) << text;
    }
    std::size_t Count() const { return written_.size(); }

private:
    std::vector<fs::path> folders_;
    // Holds whole texts, not names: it decides what is a duplicate and also supplies the running
    // number and Count.
    std::set<std::string> written_;
};

// --- the library's traffic with the sandbox host --------------------------------------------

struct Exchange {
    std::string request;
    std::string response;
};

// The sandbox host, with every message set it answers kept.
class RecordingSandbox : public platform::RequestProcessor {
public:
    // Keeps only a reference to the caller's log, which must therefore outlive every recorder made
    // for it.
    explicit RecordingSandbox(std::vector<Exchange>& log) : log_(log) {}
    using platform::RequestProcessor::OpenConnection;
    void OpenConnection(const std::string& id, const std::string& name) override { host_.OpenConnection(id, name); }
    void OpenConnection(const std::string& id, const std::string& name, const std::string& remote) override {
        host_.OpenConnection(id, name, remote);
    }
    void OpenConnection2(const std::string& id, const std::string& name, std::int32_t type) override {
        host_.OpenConnection2(id, name, type);
    }
    std::string BeginSession(const std::string& path, std::int32_t mode) override {
        return host_.BeginSession(path, mode);
    }
    void EndSession(const std::string& ticket) override { host_.EndSession(ticket); }
    void CloseConnection() override { host_.CloseConnection(); }
    std::string GetCurrentCompanyFileName(const std::string& ticket) override {
        return host_.GetCurrentCompanyFileName(ticket);
    }
    std::vector<std::string> QBXMLVersionsForSession(const std::string& ticket) override {
        return host_.QBXMLVersionsForSession(ticket);
    }
    // The exchange is kept after the host has answered, so a request on which the host throws
    // leaves nothing in the log. The response goes back to the library unchanged.
    std::string ProcessRequest(const std::string& ticket, const std::string& request) override {
        std::string response = host_.ProcessRequest(ticket, request);
        log_.push_back({request, response});
        return response;
    }
    // Subscriptions arrive by a call of their own, without a ticket, but go into the same log in
    // the order they happen.
    std::string ProcessSubscription(const std::string& request) override {
        std::string response = host_.ProcessSubscription(request);
        log_.push_back({request, response});
        return response;
    }
    std::int16_t MajorVersion() override { return host_.MajorVersion(); }
    std::int16_t MinorVersion() override { return host_.MinorVersion(); }
    // Hands out the host's own object, so whatever the library sets on it reaches the host without
    // a copy here.
    platform::AuthPreferences& AuthPreferences() override { return host_.AuthPreferences(); }

private:
    qbsandbox::SandboxProcessor host_;
    // Owned by LibraryTraffic. The recorders made for one session all append to this one list.
    std::vector<Exchange>& log_;
};

// The first element name after the message set's opening tag.
std::string RequestName(std::string_view request) {
    // Searches for the common ending of the set's name, so it finds both QBXMLMsgsRq and
    // QBXMLSubscriptionMsgsRq. From there the next "<" opens the first request: in <QBXMLMsgsRq
    // onError="continueOnError"><ItemQueryRq requestID="1"> the result is ItemQueryRq.
    std::size_t at = request.find("MsgsRq");
    if (at == std::string_view::npos) return "request";
    at = request.find('<', at);
    // A space, ">" or "/" ends the name, which covers attributes, a plain tag and an empty
    // element. When no "<" was found, at + 1 wraps round to 0 and the search is merely wasted,
    // because the check below looks at both positions before they are used.
    const std::size_t end = request.find_first_of(" >/", at + 1);
    if (at == std::string_view::npos || end == std::string_view::npos) return "request";
    return std::string(request.substr(at + 1, end - at - 1));
}

// One session of the library on a copy of `company`, every exchange kept.
std::vector<Exchange> LibraryTraffic(const fs::path& company) {
    std::vector<Exchange> log;
    // The factory captures the local log by reference, so the id has to be unregistered before
    // this function returns. Each call of the factory makes a new recorder, with its own host, on
    // the same log.
    platform::RegisterRequestProcessor(std::string(kRecorderProgId),
                                       [&log] { return std::make_shared<RecordingSandbox>(log); });
    platform::TemporaryFolder folder;
    const fs::path copy = folder / company.filename();
    // The session works on a copy in a temporary folder, so nothing it stores can change the
    // company file in the source tree, which later runs read again.
    fs::copy_file(company, copy);
    ResetLibrarySession();
    if (auto connection = Connect(kRecorderProgId, copy.string())) {
        // Without a company root only the collections are skipped; the test invoices and the
        // reports are still driven. A failed connection is reported and the function returns what
        // was logged until then, so the other companies still give their seeds.
        if (auto root = connection->Company()) DriveCompanyCollections(*root);
        DriveTestInvoices();
        DriveReports();
    } else {
        std::fprintf(stderr, "fuzz-seeds: the library could not connect to %s\n", company.c_str());
    }
    // The session is reset and the id freed while the log still exists, since recorders write to
    // it by reference. Freeing the id also lets the next company register it with a log of its
    // own.
    ResetLibrarySession();
    platform::UnregisterRequestProcessor(std::string(kRecorderProgId));
    return log;
}

// Runs one session per company and sorts its exchanges: each request and response becomes a seed
// of its own, and three chosen answers are also joined into one session seed. Texts that repeat
// within a session or between companies are written once.
void WriteTrafficSeeds(SeedFolder& responses, SeedFolder& sessions, SeedFolder& requests) {
    for (const char* company : {"samples/sample-company.xml", "sandbox/testdata/us-13.xml", "sandbox/testdata/ca-3.xml"}) {
        std::string host, record, preferences;
        for (const Exchange& exchange : LibraryTraffic(SourcePath(company))) {
            const std::string name = RequestName(exchange.request);
            requests.Add(name + ".xml", exchange.request);
            responses.Add(name + ".xml", exchange.response);
            // A later answer of the same name replaces the earlier one, so the session seed holds
            // the last of each kind that the library received.
            if (name == "HostQueryRq") host = exchange.response;
            if (name == "CompanyQueryRq") record = exchange.response;
            if (name == "PreferencesQueryRq") preferences = exchange.response;
        }
        // Built by count, because a "\0" literal would be taken as an empty string and the
        // separators would vanish.
        const std::string nul(1, '\0');
        // The order is host, company, preferences, with a NUL between them. An answer that never
        // came leaves its part empty, but both separators stay, so the other parts keep their
        // places.
        sessions.Add("session.xml", host + nul + record + nul + preferences);
        sessions.Add("host.xml", host);
    }
}

// --- requests of every kind ------------------------------------------------------------------

std::string Envelope(std::string_view requests, std::string_view set = "QBXMLMsgsRq") {
    // Wraps request markup, placed as given, in a complete message set. The set name is used for
    // both the opening and the closing tag, so a subscription only has to pass another name.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<?qbxml version=\"13.0\"?>\n<QBXML><";
    text.append(set).append(" onError=\"continueOnError\">").append(requests).append("</").append(set).append(
        "></QBXML>");
    return text;
}

// Puts the text in verbatim, which lets calls be nested: the result of one Element or of AddBody
// can be the content of the next.
std::string Element(std::string_view name, std::string_view text) {
    return "<" + std::string(name) + ">" + std::string(text) + "</" + std::string(name) + ">";
}

// A stored record's children as the body of an add: ids, times and
// computed totals left out, lines renamed from their record form.
std::string AddBody(pugi::xml_node record) {
    // Matched against the record's direct children by exact name. The custom field values in
    // DataExtRet are left out here too.
    static const std::set<std::string> kComputed = {"ListID", "TxnID", "TimeCreated", "TimeModified", "EditSequence",
                                                    "FullName", "Sublevel", "Balance", "TotalBalance", "TxnNumber",
                                                    "TxnLineID", "DataExtRet"};
    std::string body;
    for (pugi::xml_node child : record.children()) {
        if (child.type() != pugi::node_element || kComputed.count(child.name()) != 0) continue;
        std::string name = child.name();
        // Only the last three letters change: InvoiceLineRet becomes InvoiceLineAdd. Children with
        // other endings keep their names.
        if (name.ends_with("LineRet")) name.replace(name.size() - 3, 3, "Add");
        // The child is renamed and stripped in a document of its own. The loaded sample has to
        // stay as it was, since WriteKindSeeds goes on to read the id and edit sequence from the
        // same record.
        pugi::xml_document copy;
        pugi::xml_node node = copy.append_copy(child);
        node.set_name(name.c_str());
        while (pugi::xml_node id = node.child("TxnLineID")) node.remove_child(id);
        // Lets pugixml print straight into the body string, so the children of the record follow
        // one another in their stored order.
        struct Writer : pugi::xml_writer {
            std::string* out;
            void write(const void* data, std::size_t size) override {
                out->append(static_cast<const char*>(data), size);
            }
        } writer;
        writer.out = &body;
        // Raw format adds no indentation or line breaks between elements.
        node.print(writer, "", pugi::format_raw);
    }
    return body;
}

void WriteKindSeeds(SeedFolder& requests) {
    pugi::xml_document sample;
    const std::string text = SourceFile("samples/sample-company.xml");
    sample.load_buffer(text.data(), text.size());
    const pugi::xml_node root = sample.child("QBSandboxCompany");

    // Every kind gets a query. The add, modify, query by id and delete need a real record, so they
    // are made from the first one of that kind in the sample company, and a kind without one stops
    // after its query.
    for (const qbsandbox::KindInfo& kind : qbsandbox::AllKinds()) {
        // Asks for an iterator with two records at a time, so the seed shows the paged form of a
        // query and not only the plain one.
        requests.Add(kind.query_rq + ".xml",
                     Envelope("<" + kind.query_rq + " requestID=\"1\" iterator=\"Start\">" +
                              Element("MaxReturned", "2") + "</" + kind.query_rq + ">"));
        const pugi::xml_node stored = root.child(kind.IsList() ? "Lists" : "Transactions").child(kind.ret.c_str());
        if (!stored) continue;
        const std::string id = stored.child_value(kind.id_element.c_str());
        requests.Add(kind.add_rq + ".xml", Envelope("<" + kind.add_rq + " requestID=\"1\">" +
                                                    Element(kind.add_body, AddBody(stored)) + "</" + kind.add_rq + ">"));
        // The id and edit sequence come from the same stored record, so the modify names a record
        // the sample company really holds, at the sequence stored with it.
        std::string mod = Element(kind.id_element, id) + Element("EditSequence", stored.child_value("EditSequence"));
        if (kind.IsList()) mod += Element("Name", "Renamed & <new>");
        else mod += Element("Memo", "Changed memo");
        requests.Add(kind.mod_rq + ".xml",
                     Envelope("<" + kind.mod_rq + " requestID=\"1\">" + Element(kind.mod_body, mod) + "</" +
                              kind.mod_rq + ">"));
        requests.Add(kind.query_rq + "-id.xml",
                     Envelope("<" + kind.query_rq + " requestID=\"1\">" + Element(kind.id_element, id) + "</" +
                              kind.query_rq + ">"));
        if (kind.IsList()) {
            requests.Add("ListDelRq.xml", Envelope("<ListDelRq requestID=\"1\">" + Element("ListDelType", kind.name) +
                                                   Element("ListID", id) + "</ListDelRq>"));
        } else {
            // One loop makes both the delete and the void, which differ only in the request's name
            // and the name of its type element. The string_view in the comparison compares the
            // characters; two const char pointers would be compared by address.
            for (const char* request : {"TxnDelRq", "TxnVoidRq"}) {
                requests.Add(std::string(request) + ".xml",
                             Envelope(std::string("<") + request + " requestID=\"1\">" +
                                      Element(std::string_view(request) == "TxnDelRq" ? "TxnDelType" : "TxnVoidType",
                                              kind.name) +
                                      Element("TxnID", id) + "</" + request + ">"));
            }
        }
    }
    for (pugi::xml_node report : root.child("Reports").children("StoredReport")) {
        const std::string request = report.attribute("request").value();
        // The type element takes the request's name with the ending QueryRq exchanged for Type:
        // GeneralDetailReportQueryRq gives GeneralDetailReportType.
        const std::string type = request.substr(0, request.size() - std::string_view("QueryRq").size()) + "Type";
        requests.Add(request + ".xml",
                     Envelope("<" + request + " requestID=\"1\">" + Element(type, report.attribute("reportType").value()) +
                              "<ReportPeriod><FromReportDate>2023-01-01</FromReportDate><ToReportDate>2024-06-30"
                              "</ToReportDate></ReportPeriod></" + request + ">"));
    }
    // These names are fixed and need no stored record, so they are sent without a body. One that
    // matches a recorded or generated request to the letter is dropped by SeedFolder.
    for (const char* request : {"ItemQueryRq", "EntityQueryRq", "TermsQueryRq", "ListDeletedQueryRq",
                                "TxnDeletedQueryRq", "DataExtDefQueryRq", "BillToPayQueryRq",
                                "ReceivePaymentToDepositQueryRq", "CompanyActivityQueryRq", "HostQueryRq"}) {
        requests.Add(std::string(request) + ".xml",
                     Envelope(std::string("<") + request + " requestID=\"1\"></" + request + ">"));
    }
    requests.Add("DataExtDefAddRq.xml",
                 Envelope("<DataExtDefAddRq requestID=\"1\"><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>Region"
                          "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject>"
                          "</DataExtDefAdd></DataExtDefAddRq>"));
    // Subscription requests travel in a message set with another name, hence the second argument
    // to Envelope.
    requests.Add("DataEventSubscriptionQueryRq.xml",
                 Envelope("<DataEventSubscriptionQueryRq requestID=\"1\"></DataEventSubscriptionQueryRq>",
                          "QBXMLSubscriptionMsgsRq"));
    // Written out by hand because Envelope always gives continueOnError and version 13.0. With an
    // add ahead of a query in the same set, the seed shows two requests whose fates are linked by
    // the error mode.
    requests.Add("stopOnError.xml",
                 "<?xml version=\"1.0\"?><?qbxml version=\"2.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                 "<CustomerAddRq requestID=\"1\"><CustomerAdd><Name>Abercrombie</Name></CustomerAdd></CustomerAddRq>"
                 "<CustomerQueryRq requestID=\"2\"><NameFilter><MatchCriterion>StartsWith</MatchCriterion>"
                 "<Name>A</Name></NameFilter></CustomerQueryRq></QBXMLMsgsRq></QBXML>");
    const std::string nul(1, '\0');
    // Two complete message sets in one text with a NUL between them: the first adds the class
    // North under East, the second asks for all classes.
    requests.Add("add-then-query.xml",
                 Envelope("<ClassAddRq requestID=\"1\"><ClassAdd><Name>North</Name><ParentRef><FullName>East</FullName>"
                          "</ParentRef></ClassAdd></ClassAddRq>") +
                     nul + Envelope("<ClassQueryRq requestID=\"1\"><ActiveStatus>All</ActiveStatus></ClassQueryRq>"));
}

// --- the program's own files ----------------------------------------------------------------------

tessaly::ExportGrid GridOf(const tessaly::layouts::ExportLayout& layout) {
    // Leaves out the rows that stand for custom fields, which have no fixed title. The columns are
    // keyed last, once every title is in place.
    std::vector<std::string> titles;
    for (const auto& row : layout.columns) {
        if (!row.customFields) titles.emplace_back(row.title);
    }
    tessaly::ExportGrid grid;
    grid.SetColumnCount(titles.size());
    for (std::size_t c = 0; c < titles.size(); ++c) grid.SetTitle(c, titles[c]);
    grid.KeyColumnsByTitle();
    return grid;
}

void WriteMapSeeds(SeedFolder& maps) {
    const auto& layout = tessaly::layouts::Catalogue().front();
    tessaly::FieldMap map = tessaly::FieldMap::FromGrid(GridOf(layout), std::string(layout.exportType));
    // The untouched map of the layout, as the program's own writer gives it.
    maps.Add("default.dat", tessaly::MapFileText(map) + "\r\n");
    // The changes below index rows 0 to 2, so a shorter map is left alone. They cover what the
    // file form must quote or tell apart: a comma, quotation marks, a line break, an excluded row
    // and an explicit order.
    if (map.rows.size() >= 3) {
        map.rows[0].label = "Note, short";
        map.rows[0].staticValue = "Say \"hi\"";
        map.rows[1].include = "False";
        map.rows[2].label = "Two\r\nlines";
        map.rows[2].order = "1";
    }
    std::string text = tessaly::MapFileText(map) + "\r\n";
    maps.Add("quoted.dat", text);
    // Exchanges the version 5 header for the version 3 one and keeps the rows, so the same content
    // is read by the older form's rules. The header must be present in the text, as replace throws
    // on a position that was not found.
    text.replace(text.find(tessaly::kMapHeader5), tessaly::kMapHeader5.size(), tessaly::kMapHeader3);
    maps.Add("version3.dat", text);
    std::string positional;
    // Builds the form without a header from at most twelve rows: include, label, order, and on
    // every third row a static value. Row index 3 gives "False,", its label, ",4" and ",fixed".
    for (std::size_t r = 0; r < map.rows.size() && r < 12; ++r) {
        positional += (r % 2 == 0 ? "True," : "False,") + map.rows[r].label + "," + std::to_string(r + 1) +
                      (r % 3 == 0 ? ",fixed" : "") + "\r\n";
    }
    maps.Add("positional.dat", positional + "\r\n");
}

class SeedCompany : public tessaly::FilterSource {
public:
    // "Acme" is both a customer and a vendor, so the kind has to tell the two apart. The other
    // names bring in a job after a colon, an ampersand and a letter outside ASCII.
    std::vector<std::string> ActiveNames(tessaly::NameKind kind) override {
        if (kind == tessaly::NameKind::Customer) return {"Acme", "Beta:Job 1", "Müller GmbH"};
        if (kind == tessaly::NameKind::Vendor) return {"Acme", "Supplies & Co."};
        return {"Ann Lee"};
    }
    // Accounts and classes are deliberately given out of order, 1200 before 1000 and West before
    // East.
    std::vector<Account> Accounts() override { return {{"1200", "Receivables"}, {"1000", "Checking"}}; }
    bool UsesAccountNumbers() override { return true; }
    std::vector<std::string> Classes() override { return {"West", "East"}; }
};

void WriteFilterSeeds(SeedFolder& filters) {
    tessaly::RecordingUserInterface ui;
    SeedCompany company;
    tessaly::FilterLists lists;
    tessaly::FillNames(lists.names, company, ui);
    tessaly::FillAccounts(lists.accounts, company, ui);
    tessaly::FillClasses(lists.classes, company, ui);
    // Checks every second entry, at 0, 2, 4 and so on, so that a list of two or more entries has
    // both checked and unchecked ones. The lists must be filled first, since the loop runs over
    // their counts.
    for (tessaly::FilterList* list : {&lists.names, &lists.accounts, &lists.classes}) {
        for (std::size_t i = 0; i < list->Count(); i += 2) list->SetChecked(i, true);
    }
    filters.Add("selections.txt", tessaly::FilterSelectionText(lists) + "\r\n");
    // A selection written by hand, whose names carry their kind in brackets.
    filters.Add("names.txt", "[TSY 5.0 Filter]\r\nName\tAcme [C]\r\nName\tAnn Lee [E]\r\nClass\tEast\r\n");
}

// QBWC's calls of every method, in its own form, prefixed as other stacks
// write them, and with a qbXML answer inside.
void WriteSoapSeeds(SeedFolder& soap) {
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    const std::string answer = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><HostQueryRs requestID=\"0\" "
                               "statusCode=\"0\"><HostRet><ProductName>QuickBooks &amp; Co</ProductName></HostRet>"
                               "</HostQueryRs></QBXMLMsgsRs></QBXML>";
    // A vector of pairs keeps the methods and their parameters in the order given here, which is
    // the order they take in the envelope.
    const std::vector<std::pair<std::string, Parameters>> calls = {
        {"serverVersion", {}},
        {"clientVersion", {{"strVersion", "2.0.0.116"}}},
        {"authenticate", {{"strUserName", "user"}, {"strPassword", "secret"}}},
        {"sendRequestXML", {{"ticket", "0123456789abcdef0123456789abcdef"}, {"strHCPResponse", answer},
                            {"strCompanyFileName", "C:\\Company.QBW"}, {"qbXMLCountry", "US"},
                            {"qbXMLMajorVers", "13"}, {"qbXMLMinorVers", "0"}}},
        {"receiveResponseXML", {{"ticket", "t"}, {"response", answer}, {"hresult", ""}, {"message", ""}}},
        {"connectionError", {{"ticket", "t"}, {"hresult", "0x80040408"}, {"message", "Could not start QuickBooks."}}},
        {"getLastError", {{"ticket", "t"}}},
        {"closeConnection", {{"ticket", "t"}}},
    };
    for (const auto& [method, parameters] : calls) {
        const std::string envelope = webconnector::testing::QbwcEnvelope(method, parameters);
        soap.Add(method, envelope);
        std::string prefixed = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                               "xmlns:ns1=\"http://developer.intuit.com/\"><SOAP-ENV:Body><ns1:" + method + ">";
        for (const auto& [name, value] : parameters) prefixed += "<ns1:" + name + ">" + value + "</ns1:" + name + ">";
        soap.Add(method + "-prefixed", prefixed + "</ns1:" + method + "></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    }
}

void WriteIniSeeds(SeedFolder& ini) {
    ini.Add("qbw.ini", "[PREFS]\r\nDataFile=/home/ann/Companies/Hollin & Rowe.qbw\r\n; last one\r\nOther=1\r\n");
    platform::SettingsDocument document;
    document.Set("Settings", "TxnType", "Invoice w/ Payments");
    document.Set("Settings", "DateTo", "2024-06-30");
    document.Set("MapFiles", "Invoice w/ Payments", "/home/ann/Documents/Tessaly/Invoice w Payments map.dat");
    // The key holds the characters that mark sections, values and comments in an ini file, and the
    // value holds backslashes and a line break, so the writer has to deal with all of them.
    document.Set("MapFiles", "[odd]=key;", "C:\\Maps\\old\r\nline");
    ini.Add("settings.ini", document.Text());
}

void WriteFileSeeds(SeedFolder& fieldTypes, SeedFolder& textFiles, SeedFolder& commandLines) {
    const std::string fields = SourceFile("samples/fields.tsy");
    fieldTypes.Add("fields.tsy", fields);
    // Cuts after the first line end at or beyond byte 2000, so the last row kept is whole: a line
    // end at 2040 keeps 2041 bytes. If there is none, npos + 1 is 0 and only the handwritten rows
    // remain. Those have three fields, two empty ones and four.
    fieldTypes.Add("short.tsy", fields.substr(0, fields.find('\n', 2000) + 1) + "Invoice,Amount,x5\r\n,\r\nA,B,1,2\r\n");
    textFiles.Add("utf8.txt", fields.substr(0, 1500) + "Müller, Zoë, 5 €\r\n");
    // Starts with the UTF-8 byte order mark, followed by a two-byte letter in UTF-8.
    textFiles.Add("bom.txt", "\xEF\xBB\xBF[TSY 5.0 Map]\r\nMemo,True,Caf\xC3\xA9,,1\r\n");
    // The single bytes above 7F are not valid UTF-8 here, so the text can only be read as a
    // one-byte code page. It also ends in a carriage return without a line feed.
    textFiles.Add("cp1252.txt", "[TSY 5.0 Map]\r\nMemo,True,Caf\xE9 \x80 5 \x93quoted\x94,,1\r\nlast\r");
    const std::string nul(1, '\0');
    // One text holds a whole argument list, with a NUL between arguments so that spaces inside
    // them survive. The two seeds mix switches without a value, values after "=", one after a
    // space, and a path with spaces around it.
    commandLines.Add("autorun.txt", "/AUTORUN 1" + nul + "/TXN=Invoice w/ Payments" + nul + "/FILTER=DATE" + nul +
                                        "/RANGEFROM=01/01/2024" + nul + "/RANGETO=12/31/2024" + nul +
                                        "/EXPORTFORMAT=CSV" + nul + "/FILENAME=/home/ann/out.csv" + nul + "/NOEXCEL");
    commandLines.Add("switches.txt", "/USER_FIELDS=5.5" + nul + "/SHOW_EMAIL" + nul + "/MULTICURRENCY" + nul +
                                         "/INCLUDE_INACTIVE" + nul + "/MAP_FILE= /tmp/my map.dat " + nul +
                                         "/PAIDSTATUS=UNPAID" + nul + "/FILTER=REFNO" + nul + "/RANGEFROM=100" + nul +
                                         "/SUPPRESS" + nul + "/LOG_ERROR");
}

}  // namespace
}  // namespace quadrel::fuzz

int main(int argc, char** argv) {
    using namespace quadrel::fuzz;
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds OUTPUT-FOLDER\n");
        return 2;
    }
    const std::filesystem::path top = argv[1];
    // The home folder is replaced and the sandbox registered before any writer runs, because the
    // library sessions and the program's writers come after this point.
    UseTemporaryHome();
    qbsandbox::RegisterSandboxProcessors();

    // Every response target reads the same responses, and so does the
    // record stream.
    SeedFolder responses(top, {"response_names", "response_items", "response_lists", "response_sales",
                               "response_purchases", "response_ledger", "response_reports", "recordstream"});
    // Shared by the recorded and the generated requests, so duplicates between the two are also
    // dropped and the numbering runs on.
    SeedFolder sessions(top, "session"), requests(top, "dispatcher");
    SeedFolder maps(top, "mapfile"), filters(top, "filterfile"), fieldTypes(top, "fieldtypes");
    SeedFolder ini(top, "ini"), textFiles(top, "textfile"), commandLines(top, "commandline");
    SeedFolder soap(top, "soapenvelope");
    try {
        WriteTrafficSeeds(responses, sessions, requests);
        WriteKindSeeds(requests);
        WriteMapSeeds(maps);
        WriteFilterSeeds(filters);
        WriteIniSeeds(ini);
        WriteSoapSeeds(soap);
        WriteFileSeeds(fieldTypes, textFiles, commandLines);
    } catch (const quadrel::Error& e) {
        std::fprintf(stderr, "fuzz-seeds: %s\n", e.Description().c_str());
        return 1;
    }
    // The counts are of distinct texts, not files: a response is counted once although it is
    // written to eight folders.
    std::printf("fuzz-seeds: %zu responses, %zu session answers, %zu requests, %zu other files in %s\n",
                responses.Count(), sessions.Count(), requests.Count(),
                maps.Count() + filters.Count() + fieldTypes.Count() + ini.Count() + textFiles.Count() +
                    commandLines.Count() + soap.Count(),
                top.c_str());
    return 0;
}
