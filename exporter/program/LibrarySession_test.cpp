// The program against the sandbox host: it starts on the sample company
// and on a Canadian "CA3.0" host through the library's connection, turns
// the unit column on for an active unit-of-measure set, reads the
// company's custom-field definitions (and shows a refused read), and ends
// with its message when QuickBooks refuses the session.
#include "exporter/program/LibrarySession.h"

#include <fstream>
#include <sstream>

#include "exporter/program/testing/ProgramTestSupport.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/SandboxProcessor.h"

namespace tessaly {
namespace {

// QuickBooks is not running: every session is refused.
class RefusingProcessor : public qbsandbox::SandboxProcessor {
public:
    // The refusal comes when a session is begun, not when the processor is created, so the library
    // gets as far as a real start would.
    std::string BeginSession(const std::string&, std::int32_t) override {
        platform::RaiseProcessorError(platform::processor_errors::kQuickBooksNotRunning, "QBXMLRP2.RequestProcessor");
    }
};

// QuickBooks as the sandbox host answers, with every request kept; it
// refuses the custom-field definition queries by kind when told to.
class RecordingSandbox : public qbsandbox::SandboxProcessor {
public:
    // The list of requests is shared because the registered factory makes a new processor on each
    // call, while the fixture counts the requests of them all.
    explicit RecordingSandbox(std::shared_ptr<std::vector<std::string>> requests, bool refuse_definitions)
        : requests_(std::move(requests)), refuse_definitions_(refuse_definitions) {}
    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        // Kept before the refusal is decided, so refused queries are counted as well.
        requests_->push_back(request);
        // Only requests that name a kind of record are refused; the others go to the sandbox, so
        // the connection and the company's features work as usual.
        if (refuse_definitions_ && request.find("<AssignToObject>") != std::string::npos) {
            // The refusal is a well-formed answer with an error status, not a thrown error. It
            // reaches the program only because CustomFieldDefinitions checks the Errors of each
            // query.
            return {"<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><DataExtDefQueryRs requestID=\"1\" "
                    "statusCode=\"3250\" statusSeverity=\"Error\" statusMessage=\"This feature is not enabled "
                    "or not available in this version of QuickBooks.\"/></QBXMLMsgsRs></QBXML>"};
        }
        return qbsandbox::SandboxProcessor::Answer(ticket, request, pieces);
    }

private:
    std::shared_ptr<std::vector<std::string>> requests_;
    bool refuse_definitions_;
};

// A definition of the public custom fields (owner id "0").
std::string Definition(std::string_view id, std::string_view name, std::vector<std::string_view> objects) {
    std::string text = "<DataExtDefRet><OwnerID>0</OwnerID><DataExtID>" + std::string(id) +
                       "</DataExtID><DataExtName>" + std::string(name) + "</DataExtName><DataExtType>STR255TYPE"
                       "</DataExtType>";
    for (std::string_view object : objects) text += "<AssignToObject>" + std::string(object) + "</AssignToObject>";
    return text + "</DataExtDefRet>";
}

class LibrarySessionTest : public testing::ProgramTest {
protected:
    LibrarySessionTest() {
        env_.Set("QBSANDBOX_QBW_INI", (home_ / "qbw.ini").string());
        // Without a value the host opens its sample company; tests that need another one set the
        // variable before Init.
        env_.Set("QBSANDBOX_COMPANY", std::nullopt);
        qbsandbox::RegisterSandboxProcessors();
    }
    // The global connection outlives the fixture, so it is closed here. The plain processors are
    // registered again because the recording factories capture this fixture and must not be called
    // once it is gone.
    ~LibrarySessionTest() override {
        quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
        qbsandbox::RegisterSandboxProcessors();
    }
    void MakeOnLibrary(std::vector<std::string> arguments) {
        commandLine_ = CommandLine(std::move(arguments));
        folders_ = ProgramFolders::Find(ProgramEdition{});
        CheckUserFolders(folders_, ui_);
        // Init loads the field-type table from the shipped folder and ends the program when the
        // table is missing, so the folder is set before the model is made.
        folders_.shipped = std::filesystem::path(QUADREL_SOURCE_DIR) / "samples";
        model_ = std::make_unique<MainWindowModel>(MainWindowModel::Services{
            commandLine_, ProgramEdition{}, folders_, ui_, library_, driver_, store_, opener_});
    }

    // The small US company with an active unit-of-measure set and the
    // definitions A (customers, vendors) and B (items), opened in QuickBooks
    // through a recording host.
    void OpenUnitsAndDefinitions(bool refuse_definitions) {
        std::ifstream in(std::filesystem::path(TESSALY_SANDBOX_TESTDATA) / "us-13.xml");
        std::stringstream text;
        text << in.rdbuf();
        std::string company = text.str();
        // The 7 is the length of "<Lists>", which puts the set first inside the element. The test
        // data must hold that tag: with npos the sum would wrap to 6 and the text would land near
        // the start of the file.
        company.insert(company.find("<Lists>") + 7,
                       "<UnitOfMeasureSetRet><ListID>U-1</ListID><EditSequence>1</EditSequence><Name>Count</Name>"
                       "<IsActive>true</IsActive><UnitOfMeasureType>Count</UnitOfMeasureType><BaseUnit><Name>Each"
                       "</Name><Abbreviation>ea</Abbreviation></BaseUnit></UnitOfMeasureSetRet>");
        company.insert(company.rfind("</QBSandboxCompany>"),
                       "<DataExtDefs>" + Definition("1", "A", {"Customer", "Vendor"}) +
                           Definition("2", "B", {"Item"}) + "</DataExtDefs>");
        const auto path = home_ / "units-and-fields.xml";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the host opens it.
        std::ofstream(path) << company;
        env_.Set("QBSANDBOX_COMPANY", path.string());
        // Both names get the recording host, so the requests are kept whichever of the two the
        // library creates.
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [this, refuse_definitions] {
                return std::make_shared<RecordingSandbox>(requests_, refuse_definitions);
            });
        }
    }
    long RequestsWith(std::string_view a, std::string_view b) const {
        long n = 0;
        // Each request adds 1 at most, when it holds both texts, however often they occur in it.
        for (const std::string& r : *requests_) n += r.find(a) != std::string::npos && r.find(b) != std::string::npos;
        return n;
    }

    platform::ScopedEnvironment env_;
    // This member is built before the constructor's body registers the sandbox, so constructing a
    // session must not need a processor yet.
    LibrarySession library_;
    std::shared_ptr<std::vector<std::string>> requests_ = std::make_shared<std::vector<std::string>>();
};

TEST_F(LibrarySessionTest, AnActiveUnitSetAndTheCustomFieldDefinitionsShapeTheStart) {
    OpenUnitsAndDefinitions(false);
    MakeOnLibrary({});
    ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    // The first box is read only when the check fails, that is, when there is one.
    EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes.front().text;
    EXPECT_TRUE(model_->options.UnitsOfMeasureOn);
    EXPECT_EQ(RequestsWith("<UnitOfMeasureSetQueryRq", "<ActiveStatus>ActiveOnly</ActiveStatus>"), 1);
    EXPECT_TRUE(quadrel::QuadrelGlobals::Company()->Preferences()->IsUOMEnabled());

    EXPECT_TRUE(model_->options.CustomFieldsEnabled);
    std::vector<std::pair<std::string, std::string>> table;
    for (const CustomFieldEntry& e : model_->customFields.Entries()) table.emplace_back(e.ownerWord, e.name);
    // The entries keep the order of the queries: "A" for customers, then for vendors, then "B" for
    // items. The employees' query finds nothing and adds no entry.
    EXPECT_EQ(table, (std::vector<std::pair<std::string, std::string>>{{"Customer", "A"}, {"Vendor", "A"}, {"Item", "B"}}));
    for (const char* kind : {"Customer", "Vendor", "Employee", "Item"}) {
        // The closing "<" makes the kind match to its end. Employees must be asked too, though no
        // definition is assigned to them.
        EXPECT_EQ(RequestsWith("<DataExtDefQueryRq>", std::string("<AssignToObject>") + kind + "<"), 1) << kind;
    }
}

TEST_F(LibrarySessionTest, ARefusedDefinitionQueryIsShownAndLeavesTheCustomFieldsOff) {
    OpenUnitsAndDefinitions(true);
    MakeOnLibrary({});
    // A refused read does not stop the start: GetCustomFields shows the error and returns false,
    // and Init goes on.
    ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    // There is one box, not four, because the first refusal is raised out of the loop over the
    // kinds and the remaining kinds are not asked.
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].title, "Error in frmMain: Function GetCustomFields");
    EXPECT_NE(ui_.boxes[0].text.find("This feature is not enabled"), std::string::npos) << ui_.boxes[0].text;
    EXPECT_FALSE(model_->options.CustomFieldsEnabled);
    EXPECT_EQ(ui_.LastStatus(), "Idle");
}

TEST_F(LibrarySessionTest, StartsOnTheSampleCompany) {
    MakeOnLibrary({});
    ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes.front().text;
    const SessionInfo info = model_->Session();
    EXPECT_EQ(info.qbxmlVersion, "13.0");
    EXPECT_DOUBLE_EQ(info.versionNumber, 13.0);
    EXPECT_EQ(info.country, "US");
    EXPECT_FALSE(IsNonUsEdition(info));
    const auto preferences = quadrel::QuadrelGlobals::Company()->Preferences();
    // The options are compared with what the library reads from the same company, so the test does
    // not depend on how the sample has these features set.
    EXPECT_EQ(model_->options.MultiCurrencyOn, preferences->IsMultiCurrencyOn());
    EXPECT_EQ(model_->options.MultiLocationInventoryOn,
              preferences->IsMultiLocationInventoryAvailable() && preferences->IsMultiLocationInventoryEnabled());
    EXPECT_EQ(ui_.LastStatus(), "Idle");

    // A retrieval reconnects on the same object; the unload closes it.
    driver_.records = 1;
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_TRUE(model_->Connection().RetrievalConnected());
    model_->Unload();
    // Asking for the company after the unload must fail, which shows that the global connection
    // itself was closed and not just the model.
    EXPECT_THROW(quadrel::QuadrelGlobals::Company(), quadrel::Error);
}

TEST_F(LibrarySessionTest, StartsOnACanadianHost) {
    const auto company = home_ / "ca-3.xml";
    // The host opens a copy in the test's own folder, which leaves the shared test data as it is.
    std::filesystem::copy_file(std::filesystem::path(TESSALY_SANDBOX_TESTDATA) / "ca-3.xml", company);
    env_.Set("QBSANDBOX_COMPANY", company.string());
    MakeOnLibrary({"/TXN=Check"});
    ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    const SessionInfo info = model_->Session();
    EXPECT_EQ(info.qbxmlVersion, "CA3.0");
    EXPECT_EQ(GetCountry(info), "CA");
    EXPECT_TRUE(IsEarlyForeignEdition(info));
    EXPECT_TRUE(IsNonUsEdition(info));
    // Init first selects the first type of the list and reads the saved settings; the switch is
    // applied after both and must win.
    EXPECT_EQ(model_->choices.ExportType(), "Check");
}

TEST_F(LibrarySessionTest, RefusedSessionShowsTheMessageAndEnds) {
    // Both names must refuse: the constructor registered working processors, and one left in place
    // could still give a session.
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(name, [] { return std::make_shared<RefusingProcessor>(); });
    }
    MakeOnLibrary({});
    // Init ends at its IsQuickBooksRunning check, before it reads the session's information or
    // loads a table.
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "Please start Quickbooks and open your company file before continuing.");
}

}  // namespace
}  // namespace tessaly
