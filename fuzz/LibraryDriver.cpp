// The library driven as a client drives it: the scripted host, the connect,
// the collections of the company root's table and the test invoice kind.
#include "fuzz/LibraryDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "library/engine/TxnCollection.h"
#include "library/engine/TxnObject.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/mirror/MirrorSettings.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"
#include "library/reports/Report.h"
#include "library/records/testing/TxnTestInvoice.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"
#include "platform/xml/XmlDocument.h"
#include "sandbox/Company.h"
#include "sandbox/Dispatcher.h"

namespace quadrel::fuzz {

// Plays a client of the library against a host whose answers the caller sets. FuzzResponse resets
// the session, scripts the ordinary answers, connects, and only then swaps in the input as the
// answer to the other requests. Script() and CurrentHost() hold the state that links these steps:
// the responder reads the script at each request, so answers can change under an open connection.
// The drives query a collection, walk its members, and write records out and read them back.
// Attempt lets a library error end one step alone, while a failed Require aborts the run.
void Attempt(const std::function<void()>& step) {
    try {
        step();
    } catch (const Error& e) {
        // The environment is read once, at the first error caught, so setting the variable later
        // in the run has no effect.
        static const bool verbose = std::getenv("QUADREL_FUZZ_VERBOSE") != nullptr;
        if (verbose) std::fprintf(stderr, "fuzz: %s: %s\n", e.Source().c_str(), e.Description().c_str());
    }
}

namespace {

// --- the scripted host ---------------------------------------------------------------

// The request element of a message set ("ClassQueryRq"), empty when none.
std::string_view RequestName(std::string_view request) {
    // Takes the first element opened after the message set's own tag: '<QBXMLMsgsRq
    // onError="stopOnError"><HostQueryRq requestID="1"/>' gives "HostQueryRq". The result is a
    // view into the request and must not outlive it.
    std::size_t at = request.find("MsgsRq");
    if (at == std::string_view::npos) return {};
    at = request.find('<', at);
    if (at == std::string_view::npos) return {};
    const std::size_t end = request.find_first_of(" >/", at + 1);
    if (end == std::string_view::npos) return {};
    return request.substr(at + 1, end - at - 1);
}

// The sample company's answers to the three session queries, asked of the
// sandbox host once.
const HostAnswers& SampleAnswers() {
    // The static makes the sandbox parse the company file and answer the queries on first use
    // only; later inputs reuse the texts.
    static const HostAnswers answers = [] {
        auto company = qbsandbox::Company::FromText(SourceFile("samples/sample-company.xml"), "sample-company.xml");
        qbsandbox::SessionState session;
        const auto ask = [&](std::string_view query) {
            std::string request = "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq "
                                  "onError=\"stopOnError\"><";
            request.append(query).append(" requestID=\"1\"/></QBXMLMsgsRq></QBXML>");
            return qbsandbox::ProcessMessageSet(*company, session, request);
        };
        // The fourth answer stays unset: the sample has texts for the session queries alone, and
        // ScriptHost does not copy a text for other requests from it.
        return HostAnswers{ask("HostQueryRq"), ask("CompanyQueryRq"), ask("PreferencesQueryRq"), {}};
    }();
    return answers;
}

// A request the script has no text for: QuickBooks' "no match".
std::string NoMatch(std::string_view request) {
    std::string name(RequestName(request));
    // Turns the request's name into its response's by changing the last letter: "ClassQueryRq"
    // becomes "ClassQueryRs". A name without the ending is kept as it is.
    if (name.size() > 2 && name.ends_with("Rq")) name.back() = 's';
    if (name.empty()) name = "UnknownRs";
    return "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><" + name +
           " requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"A query request did not "
           "find a matching object in QuickBooks\"/></QBXMLMsgsRs></QBXML>";
}

// What the scripted host answers now.
HostAnswers& Script() {
    static HostAnswers script;
    return script;
}

// The processor the registered factory hands out. Replacing the pointer is enough to give the next
// connect a new host, with no second registration.
std::shared_ptr<platform::testing::RecordingProcessor>& CurrentHost() {
    static std::shared_ptr<platform::testing::RecordingProcessor> host;
    return host;
}

// --- write back and read again ----------------------------------------------------------------

// The object's Ret record as the library writes it, in a response document.
std::string RecordResponse(yxBase& object) {
    xmlBldr builder;
    builder.InsertQueryRs(object, 1);
    return "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>" + builder.Text() + "</QBXMLMsgsRs></QBXML>";
}

// Writes the record and reads it into the object again as the library
// reads its record file: the text must load and read. With `same_text`,
// writing it once more must give the same text (`parse` reads a Ret record
// into the object).
void CheckRecordRoundTrip(yxBase& object, const std::function<void(platform::XmlNode)>& parse, bool same_text) {
    // Holds the text of the first writing, which is both the input of the reading below and the
    // text the second writing is compared with.
    std::string first;
    try {
        first = RecordResponse(object);
    } catch (const Error&) {
        return;  // a value the writer refuses is the writer's documented error
    }
    platform::XmlDocument document;
    Require(document.LoadXml(xmlBldr::CodePageReferencesToText(first)),
            "a record the library wrote loads as XML: " + first);
    // A library error is turned into a failed property here. DriveTestInvoices walks its new
    // invoice inside an Attempt, which would otherwise swallow the error as an ordinary refusal.
    try {
        parse(FirstRecord(document));
    } catch (const Error& e) {
        Require(false, "a record the library wrote reads again (" + e.Description() + "): " + first);
    }
    if (!same_text) return;
    // Unlike the first writing, this one has no catch: once the object has been written and read
    // back, a refusal to write it again leaves this function as an error.
    const std::string second = RecordResponse(object);
    Require(second == first, "a record read from the library's own text writes the same text:\n" + first + "\n" +
                                 second);
}

// --- list collections -----------------------------------------------------------------------------

void WalkListMember(yxListObject& member) {
    (void)member.ListID();
    (void)member.FullName();
    (void)member.Parent();
    (void)member.Sublevel();
    (void)member.CollectionKey();
    // Children are counted but not walked, so the walk does not descend however deep the answer
    // nests its entries. A member may have no child collection at all.
    if (auto children = member.Children()) (void)children->Count();
    if (auto* object = dynamic_cast<ListObjectBase*>(&member)) {
        CheckRecordRoundTrip(
            *object, [object](platform::XmlNode record) { ListObjectAccess::ParseRet(*object, record); }, true);
    }
    // Runs after the round trip, so for a member with a record it checks the object as read back
    // from the library's own text.
    Attempt([&] { member.Validate(); });
}

void WalkList(yxList& list) {
    // Positions are 1-based and Count is asked again on each pass, so the bound follows the list
    // if reading a member changes it.
    for (long position = 1; position <= list.Count(); ++position) {
        auto member = list.Item(position);
        Require(member != nullptr, "a list position up to Count holds a member");
        WalkListMember(*member);
    }
}

void DriveList(yxList& list) {
    Attempt([&] { list.GetAll(0, {}); });
    // Runs even when GetAll ended in an error: whatever members the list holds after a broken
    // answer must still read and write.
    WalkList(list);
    Attempt([&] { list.GetActive(2, {}); });
    Attempt([&] { list.GetByFullName("Fuzz:Entry"); });
    Attempt([&] { list.GetByListID("80000001-1234567890"); });
    // A changed member commits; the answer to its modify is the input too.
    Attempt([&] {
        // Loads the list in full again, because the queries by name and id came in between. The
        // first member is then marked dirty directly, as no property of it was changed; a member
        // that is no ListObjectBase is left alone and nothing is committed.
        list.GetAll(0, {});
        if (list.Count() == 0) return;
        if (auto member = std::dynamic_pointer_cast<ListObjectBase>(list.Item(1L))) {
            ListObjectAccess::SetObjectState(*member, ywObjectStateDirty);
            list.Commit();
        }
    });
    Attempt([&] { list.Validate(); });
}

// --- transaction collections -----------------------------------------------------------------------

void WalkTransactions(TxnCollectionBase& transactions) {
    for (const auto& member : transactions.MemberStore()) {
        Require(member != nullptr, "a transaction collection holds no empty member");
        (void)member->TxnId();
        (void)member->RefNumber();
        (void)member->CollectionKey();
        // A transaction's record writes its lines' quantities, rates and
        // amounts by the item's type as the company's item list gives it,
        // so only its reading is checked.
        CheckRecordRoundTrip(
            *member, [&member](platform::XmlNode record) { TxnObjectAccess::ParseRet(*member, record); }, false);
        Attempt([&] { member->Validate(); });
    }
}

void DriveTransactions(TxnCollectionBase& transactions) {
    Attempt([&] { transactions.GetAll(true); });
    WalkTransactions(transactions);
    Attempt([&] { transactions.GetByDateSpan(OleDate(45000), OleDate(45100), true, false, 3); });
    WalkTransactions(transactions);
    Attempt([&] {
        const std::string ids[] = {"1-1234567890", "2-1234567890"};
        transactions.GetMultiple(ids);
    });
    Attempt([&] {
        // Queried again so that the commit starts from a full load, whatever GetMultiple left
        // behind. An empty answer ends the step, since there is no first member to mark.
        transactions.GetAll(true);
        if (transactions.Count() == 0) return;
        TxnObjectAccess::SetObjectState(*transactions.MemberStore().Item(1L), ywObjectStateDirty);
        transactions.Commit();
    });
    Attempt([&] { transactions.Validate(); });
}

}  // namespace

// --- the scripted host ------------------------------------------------------------------------------

void ScriptHost(HostAnswers answers) {
    // The static's initializer registers the factory once per process. It captures nothing and
    // looks up CurrentHost() when called, so it returns the host of the latest ScriptHost call.
    static const bool registered = [] {
        platform::RegisterRequestProcessor(std::string(kScriptedHostProgId), [] { return CurrentHost(); });
        return true;
    }();
    (void)registered;
    const HostAnswers& sample = SampleAnswers();
    // Fills in the three session answers, which the responder dereferences without a check. The
    // fourth is left as given, and the assignment below replaces the whole script, so a text set
    // for an earlier input is dropped.
    if (!answers.host) answers.host = sample.host;
    if (!answers.company) answers.company = sample.company;
    if (!answers.preferences) answers.preferences = sample.preferences;
    Script() = std::move(answers);

    auto host = std::make_shared<platform::testing::RecordingProcessor>();
    host->SetCompanyFileName("/companies/fuzz.qbw");
    host->SetResponder([](const std::string& request) -> std::string {
        const HostAnswers& script = Script();
        const std::string_view name = RequestName(request);
        if (name == "HostQueryRq") return *script.host;
        if (name == "CompanyQueryRq") return *script.company;
        if (name == "PreferencesQueryRq") return *script.preferences;
        // Tests whether a text was set, not whether it has content: an empty input is sent as an
        // empty answer, and only an unset one becomes "no match".
        return script.other ? *script.other : NoMatch(request);
    });
    CurrentHost() = std::move(host);
}

// Has to follow ScriptHost, which would overwrite the text. The text is copied, so the caller's
// view need not live on.
void AnswerOtherRequests(std::string_view text) { Script().other = std::string(text); }

std::unique_ptr<QBConnection> Connect(std::string_view prog_id, const std::string& company_path) {
    auto connection = std::make_unique<QBConnection>();
    connection->SetRequestProcessorProgId(std::string(prog_id));
    try {
        connection->Connect("quadrel-fuzz", "Quadrel fuzz", 2, company_path);
    } catch (const Error&) {
        return nullptr;
    }
    return connection;
}

namespace {

// The getters of each family but the lists (any other collection).
struct FamilyGetters {
    CollectionFamily family;
    std::initializer_list<std::string_view> getters;
};
// The getters are matched by exact spelling; one that differs from the company table's falls to
// Lists. Reports has no row, because reports are run by DriveReports and not through a getter.
const FamilyGetters kFamilies[] = {
    {CollectionFamily::Names, {"Customers", "Vendors", "OtherNames", "Employees", "SalesReps", "Entities"}},
    {CollectionFamily::Items, {"Accounts", "Items"}},
    {CollectionFamily::Sales,
     {"SalesOrders", "Invoices", "TimeTrackings", "SalesReceipts", "CreditMemos", "Estimates", "ReceivePayments",
      "StatementCharges"}},
    {CollectionFamily::Purchases,
     {"Bills", "Checks", "PurchaseOrders", "VendorCredits", "CreditCardCharges", "CreditCardCredits", "BillPayments",
      "ItemReceipts", "SalesTaxPaymentChecks"}},
    {CollectionFamily::Ledger,
     {"JournalEntries", "UndepositedFunds", "Deposits", "InventoryAdjustments", "AssemblyBuilds"}},
};

void DriveRow(Company& company, const CompanyCollectionRow& row) {
    // Holds the collection without its type; the row's as_ functions below turn it back into the
    // kinds that can be driven. It stays null when the getter raised an error, and the row is then
    // skipped.
    std::shared_ptr<void> collection;
    Attempt([&] { collection = company.CollectionNamed(row.getter); });
    if (!collection) return;
    if (auto list = row.as_list(collection)) DriveList(*list);
    if (auto definitions = row.as_definitions(collection)) {
        Attempt([&] {
            definitions->GetByOwner("0", {});
            for (long position = 1; position <= definitions->Count(); ++position) {
                (void)definitions->AssignedObjectTypes(position);
            }
        });
    }
    if (auto values = row.as_values(collection)) {
        Attempt([&] {
            values->LoadValue("Fuzz field", "Fuzz value");
            values->Commit("80000001-1234567890", {});
        });
    }
    if (auto plain = row.as_collection(collection)) {
        // Only transaction collections are driven from here; another plain collection has been
        // opened through its getter and nothing more.
        if (auto transactions = std::dynamic_pointer_cast<TxnCollectionBase>(plain)) {
            DriveTransactions(*transactions);
        }
    }
}

}  // namespace

CollectionFamily FamilyOf(std::string_view getter) {
    for (const FamilyGetters& family : kFamilies) {
        if (std::find(family.getters.begin(), family.getters.end(), getter) != family.getters.end()) {
            return family.family;
        }
    }
    return CollectionFamily::Lists;
}

void DriveCompanyCollections(Company& company) {
    for (const CompanyCollectionRow& row : CompanyCollectionTable()) DriveRow(company, row);
}

void DriveCompanyCollections(Company& company, CollectionFamily family) {
    for (const CompanyCollectionRow& row : CompanyCollectionTable()) {
        // For Reports no row matches, since FamilyOf never returns it, so that family drives no
        // collection.
        if (FamilyOf(row.getter) == family) DriveRow(company, row);
    }
}

void DriveReports() {
    constexpr std::int32_t kReportKinds = 89;  // qbEnumReports
    // Runs kinds 1 to 89 inclusive, each on a fresh Report so that nothing read for one kind
    // reaches the next.
    for (std::int32_t kind = 1; kind <= kReportKinds; ++kind) {
        Report report;
        report.SetBaseReport(kind);
        Attempt([&] {
            report.Refresh();
            (void)report.ColumnHeaders();
            (void)report.ReportRows();
            (void)report.SaveToXml();  // the request again, from what the answer set
        });
    }
}

void FuzzResponse(std::string_view input, std::optional<CollectionFamily> family) {
    UseTemporaryHome();
    ResetLibrarySession();
    ScriptHost({});
    if (auto connection = Connect(kScriptedHostProgId)) {
        // Set only once the session is open, so that the connect meets ordinary answers and the
        // input reaches the collections' requests.
        AnswerOtherRequests(input);
        const auto company = connection->Company();
        const auto drives = [&family](CollectionFamily one) { return !family || *family == one; };
        if (company) {
            if (family) {
                DriveCompanyCollections(*company, *family);
            } else {
                DriveCompanyCollections(*company);
            }
        }
        if (drives(CollectionFamily::Sales)) DriveTestInvoices();
        if (drives(CollectionFamily::Reports)) DriveReports();
    } else {
        // The input is not in use yet at this point, so a failed connect is a fault of the setup
        // and must not pass as a rejected input.
        Require(false, "the scripted host's ordinary answers open a session");
    }
    // The connection and the company root have gone out of scope by now, so this clears what the
    // session state still holds before the next input.
    ResetLibrarySession();
}

void DriveTestInvoices() {
    // Keeps the session's company root alive and at hand while the test company is in use. It is
    // put back after the inner block has destroyed that company and its invoices.
    const std::shared_ptr<yxCompanyServices> session_company = Session().CompanyRoot;
    {
        testing::LinedInvoiceCompany company;
        const auto invoices = company.Invoices();
        Require(invoices != nullptr, "the test company serves its invoices");
        DriveTransactions(*invoices);
        for (const auto& invoice : *invoices) {
            Attempt([&] {
                const auto lines = invoice->ItemLines();  // a late load when the query had none
                for (long position = 1; position <= lines->Count(); ++position) (void)lines->Item(position);
            });
            Attempt([&] { (void)invoice->LinkedTxns()->Count(); });
            Attempt([&] { (void)invoice->CustomFields()->Count(); });
        }
        // A new invoice: the answer to its add (and to the custom-field save
        // after it) is the input.
        Attempt([&] {
            // Drops the queried invoices first, so that the commit and the walk after it deal with
            // the new invoice and not with those again.
            invoices->Clear();
            const auto invoice = invoices->Add(OleDate(45292), "Abercrombie & Kent");
            invoice->SetMemo("fuzz");
            invoice->ItemLines()->Add("Consulting", 2);
            invoices->Commit();
            WalkTransactions(*invoices);
        });
    }
    Session().CompanyRoot = session_company;
}

void ResetLibrarySession() {
    SessionState& s = Session();
    // Lets go of the connection while the other session fields still hold their values, before the
    // assignment below overwrites them. The mirror settings live outside the session state and
    // need a reset of their own.
    s.GlobalConnection.reset();
    s = SessionState{};
    Mirror() = MirrorSettings{};
}

}  // namespace quadrel::fuzz
