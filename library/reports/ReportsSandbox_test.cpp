// The report-area classes against the sandbox host: a copy of the sample
// company is open as QuickBooks would have it, every request is checked
// against the qbXML definitions of 13.0 (of the version a test sets), and
// reports, deleted entries, entry readers and subscriptions run for real.
// Every option of a report goes to QuickBooks or is refused as the
// definitions of its family's request say, and every column type of the
// definitions is one the library knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "library/framework/Catalogue.h"
#include "library/framework/CatalogueCodes.h"
#include "library/framework/ReportDescriptor.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/reports/DeletedItems.h"
#include "library/reports/EntryReaders.h"
#include "library/reports/Report.h"
#include "library/reports/SubscriptionCollections.h"
#include "library/reports/testing/ReportsTestSupport.h"
#include "library/session/Company.h"
#include "library/session/testing/SampleCompanyTest.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "sandbox/MessageDefinitions.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

using testing::ExpectRaises;

// Holds a letter outside ASCII, an ampersand, quotes and angle brackets, so a name that is not
// escaped on the way out or decoded on the way back shows up as a failed request or a mismatch.
constexpr std::string_view kZoe = "Zo\u00eb & \"Sons\" <Ltd>";
// The subscriber id the subscription tests store and expect to read back unchanged.
constexpr std::string_view kGuid = "{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}";

// Each test gets a fresh fixture object and so its own copy of the sample company. Classes, custom
// fields and subscriptions that one test adds cannot change the counts another test expects, such
// as the 7 invoices or the 9 journal rows.
class ReportsSandboxTest : public ::testing::Test {
protected:
    // The company root is built from this single row, so custom field definitions are the one
    // collection it is given. A test that needs another collection of the company must add its row
    // here.
    static constexpr CompanyCollectionRow kRows[] = {
        detail::CollectionRow<DataExtensionDefinitions>("CustomFields", CollectionMade::Owned, true, "", false,
                                                        CollectionGuard::AnyEdition,
                                                        CollectionRole::PublicDefinitions),
    };

    // The member initializers have run by now, so the processor exists before the body uses it.
    // Without a sample company the body returns early and leaves company_file empty, which is the
    // sign SetUp looks for; the session is then not connected.
    ReportsSandboxTest() {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        if (sample.empty()) return;
        company_file = folder / "company.xml";
        // Tests add and delete entries, so they work on a copy and the installed sample stays as
        // it was.
        std::filesystem::copy_file(sample, company_file);
        // Subscriptions live in the company open in QuickBooks.
        environment.Set("QBSANDBOX_COMPANY", company_file.string());
        Module();
        processor->OpenConnection("", "Quadrel report tests");
        // The connection has to be opened before a session can begin. BeginSession returns the
        // session ticket, and Connected records it for the requests that follow. Version 13.0 is
        // the default for the tests; the options test sets others.
        session.Version(13.0).Connected(processor->BeginSession(company_file.string(), 2)).ErrorMode(true);
        Session().RequestProcessor = processor;
        Session().CompanyRoot = std::make_shared<Company>(kRows);
    }

    void SetUp() override {
        // A googletest constructor cannot skip its test, so the decision made there is acted on
        // here. Skipping in SetUp keeps the test body from running against a session that was
        // never connected.
        if (company_file.empty()) GTEST_SKIP() << "the sample company is not installed";
    }

    // Sends one request of the ordinary message set; the response status.
    std::int32_t Send(std::string_view request) {
        // The request goes in as raw markup, so callers must escape names themselves, writing
        // &amp; for an ampersand. Callers compare the result with 0, the status of success, and
        // stop the test otherwise, because later steps depend on the entry just written.
        xmlBldr builder;
        builder.NewClear();
        builder.InsertRawXML(request);
        builder.NewSendRequest();
        return builder.ErrNumber();
    }

    // Members are destroyed in reverse order, so the folder declared first goes last, after the
    // processor, the session and the environment setting that refer to the company file inside it.
    // Keep it first.
    platform::TemporaryFolder folder;
    std::filesystem::path company_file;
    platform::ScopedEnvironment environment;
    ScopedSessionForTesting session;
    std::shared_ptr<testing::RecordingSandbox> processor = std::make_shared<testing::RecordingSandbox>();
};

// Counts the rows of type qbRowTypeData and leaves out those of any other type, so the expected
// numbers stand for report lines and not for everything the answer contains.
long DataRows(Report& report) {
    long rows = 0;
    for (const auto& row : *report.ReportRows()) rows += row->RowType() == qbRowTypeData ? 1 : 0;
    return rows;
}

TEST_F(ReportsSandboxTest, TheJournalAndTransactionDetailNarrowToTheirFilters) {
    // Each case filters by one list and states the data rows that must remain. The pairs that
    // differ only in with_children show its effect: Sales alone gives 1 row and with its children
    // 2, Abercrombie & Kent gives 3 and then 6. The last case names an entity the company lacks,
    // so the request must still succeed and give 0 rows.
    const struct {
        std::int32_t report;
        bool january;
        int filter;  // 0 account, 1 entity, 2 class
        std::string_view name;
        bool with_children;
        long rows;
    } cases[] = {
        {qbRptJournal, true, 0, "Sales", false, 1},
        {qbRptJournal, true, 0, "Sales", true, 2},
        {qbRptJournal, false, 1, "Abercrombie & Kent", false, 3},
        {qbRptJournal, false, 1, "Abercrombie & Kent", true, 6},
        {qbRptCustomDetail, false, 2, "Region:South", false, 1},
        {qbRptJournal, false, 1, kZoe, false, 0},
    };
    for (const auto& c : cases) {
        Report report;
        report.SetBaseReport(c.report);
        // Drops whatever filters the report already has, so that the case's own filter is the one
        // that decides the row count.
        report.Filters()->Clear();
        const std::shared_ptr<rptFilters> filters = report.Filters();
        // The casts give all three branches the same reference type, so the conditional yields the
        // report's own filter and not a copy. The changes below therefore reach the report.
        rptListFilter& filter = c.filter == 0   ? static_cast<rptListFilter&>(*filters->AccountFilter())
                                : c.filter == 1 ? static_cast<rptListFilter&>(*filters->EntityFilter())
                                                : static_cast<rptListFilter&>(*filters->ClassFilter());
        filter.FullNames()->Add(std::string(c.name));
        filter.SetWithChildren(c.with_children);
        // These cases narrow the report to 1 to 31 January 2024; the others keep the dates the
        // report starts with.
        if (c.january) {
            report.SetDateMacro(qbRptDateCustom);
            report.SetStartDate(OleDate::FromParts(2024, 1, 1));
            report.SetEndDate(OleDate::FromParts(2024, 1, 31));
        }
        report.SetBasis("Accrual");
        // The status is checked before the rows are counted, so a refused request cannot pass as
        // the empty result the last case expects.
        ASSERT_EQ(report.Refresh(), 0) << c.name;
        EXPECT_EQ(DataRows(report), c.rows) << c.report << " " << c.name << (c.with_children ? " with children" : "");
    }
}

TEST_F(ReportsSandboxTest, TheJournalOfJanuaryIsReadAsTheExporterReadsIt) {
    Report report;
    report.SetBaseReport(qbRptJournal);
    // The order of this list fixes the column numbers checked below, because the answer keeps the
    // order asked for.
    for (std::int32_t field : {qbFldTxnNumber, qbFldTxnType, qbFldDate, qbFldRefNumber, qbFldName, qbFldMemo, qbFldClass,
                               qbFldAccount, qbFldDebit, qbFldCredit}) {
        report.ColumnHeaders()->Add(field);
    }
    report.SetDateMacro(qbRptDateCustom);
    report.SetStartDate(OleDate::FromParts(2024, 1, 1));
    report.SetEndDate(OleDate::FromParts(2024, 1, 31));
    report.SetBasis("Accrual");
    std::string markup;
    // Refresh2 loads the report as Refresh does and also hands back the answer's markup, which
    // shows that the journal is answered by the general detail family.
    ASSERT_EQ(report.Refresh2(markup), 0);
    EXPECT_NE(markup.find("GeneralDetailReportQueryRs"), std::string::npos);
    // QuickBooks' label column, then the ten asked for.
    EXPECT_EQ(report.ColumnHeaders()->Count(), 11);
    // The label column is 1, so the requested columns start at 2: transaction number 2, type 3,
    // date 4, reference number 5, name 6.
    EXPECT_EQ(report.ColumnHeaders()->Item(6)->Field(), qbFldName);
    EXPECT_EQ(DataRows(report), 9);
    // The first data row's name cell, by the column id the exporter uses.
    for (const auto& row : *report.ReportRows()) {
        if (row->RowType() != qbRowTypeData) continue;
        bool found = false;
        // Cells are matched by their column id and not by their place in the row. The flag makes
        // the test fail if the first data row has no cell for column 6, which the text comparison
        // alone would let pass.
        for (const auto& cell : *row->Columns()) {
            if (cell->ID() == 6) {
                EXPECT_EQ(cell->Text(), "Abercrombie & Kent");
                found = true;
            }
        }
        EXPECT_TRUE(found);
        break;
    }
}

TEST_F(ReportsSandboxTest, ADeletedClassComesBackWithItsFullName) {
    // The class is placed under Region so that its full name, Region:Short Lived, differs from its
    // own name. The check on the deleted entry can then tell the two apart.
    ASSERT_EQ(Send("<ClassAddRq><ClassAdd><Name>Short Lived</Name><ParentRef><FullName>Region</FullName></ParentRef>"
                   "</ClassAdd></ClassAddRq>"),
              0);
    ListEntries classes;
    // List types and deleted types are numbered separately: a class is 10 here and 13 for
    // DeletedItems below, while 13 as a transaction type elsewhere in these tests is an invoice.
    classes.SetListType(10);
    classes.SetFields({1, 2});
    classes.GetByActiveStatus(3);
    std::string id;
    // Entries are counted from 1, so the loop runs up to and including Count. Value takes the
    // position in the SetFields list first and the entry second; here position 1 is the full name
    // and position 2 the list id.
    for (long entry = 1; entry <= classes.Count(); ++entry) {
        if (classes.FieldValueStrings().Value(1, entry) == "Region:Short Lived") id = classes.FieldValueStrings().Value(2, entry);
    }
    // Stops here if the class was not found, since the delete request below would otherwise go out
    // with an empty id.
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(Send("<ListDelRq><ListDelType>Class</ListDelType><ListID>" + id + "</ListID></ListDelRq>"), 0);

    DeletedItems deleted;
    // GetAll returns the number of entries loaded, not a status. Exactly 1 also shows that the
    // sample company has no deleted classes of its own in the answer.
    ASSERT_EQ(deleted.GetAll(13), 1);
    EXPECT_EQ(deleted.Errors()->Count(), 0);
    EXPECT_EQ(deleted.Item(1)->DeletedObjectType(), 13);
    EXPECT_EQ(deleted.Item(1)->ListOrTxnId(), id);
    EXPECT_EQ(deleted.Item(1)->FullNameOrRefNumber(), "Region:Short Lived");
    EXPECT_FALSE(deleted.Item(1)->TimeDeleted().IsNone());

    // Every type at once is a request QuickBooks takes; the class is among them.
    EXPECT_GE(deleted.GetAll(), 1);
    EXPECT_EQ(deleted.Errors()->Count(), 0);
    // The class was deleted a moment ago, so a span that ends in 2001 cannot contain it. Finding
    // nothing gives a count of 0 and records no error.
    EXPECT_EQ(deleted.GetByDateSpan(OleDate::FromParts(2000, 1, 1), OleDate::FromParts(2001, 1, 1), 13), 0);
    EXPECT_EQ(deleted.Errors()->Count(), 0);
}

TEST_F(ReportsSandboxTest, ListEntriesReadNamesIdsCustomFieldsAndItemTypes) {
    ListEntries customers;
    customers.SetListType(5);
    // The fields are deliberately out of numerical order: values come back in the order asked for,
    // so position 2 holds field 8 and position 3 holds field 7.
    customers.SetFields({1, 8, 7});
    customers.GetByActiveStatus(1);
    ASSERT_GT(customers.Count(), 0);
    EXPECT_EQ(customers.Errors()->Count(), 0);
    bool abercrombie = false;
    for (long entry = 1; entry <= customers.Count(); ++entry) {
        if (customers.FieldValueStrings().Value(1, entry) != "Abercrombie & Kent") continue;
        abercrombie = true;
        // A custom field that is defined but has no value for this customer reads as an empty
        // string and still keeps its position, so the field after it does not move up.
        EXPECT_EQ(customers.FieldValueStrings().Value(2, entry), "");  // Spouse's Name
        EXPECT_EQ(customers.FieldValueStrings().Value(3, entry), "NW-1");  // Region Code
    }
    EXPECT_TRUE(abercrombie);

    ListEntries items;
    items.SetListType(4);
    items.SetFields({4, 1, 203});
    items.GetByActiveStatus(3);
    std::set<std::string> types;
    // Position 1 is field 4, the item type, because that field was asked for first. The set folds
    // the many items into the distinct types present.
    for (long entry = 1; entry <= items.Count(); ++entry) types.insert(items.FieldValueStrings().Value(1, entry));
    EXPECT_TRUE(types.contains("Service"));
    EXPECT_TRUE(types.contains("InventoryAssembly"));

    // Send takes raw markup, so the name is escaped by hand here. Reading it back must give kZoe
    // with the characters decoded.
    ASSERT_EQ(Send("<ClassAddRq><ClassAdd><Name>Zo&#235; &amp; &quot;Sons&quot; &lt;Ltd&gt;</Name></ClassAdd>"
                   "</ClassAddRq>"),
              0);
    ListEntries classes;
    classes.SetListType(10);
    // No fields are set on this reader, so the check also depends on the name being the first
    // field read by default.
    classes.GetByActiveStatus(1);
    bool zoe = false;
    for (long entry = 1; entry <= classes.Count(); ++entry) zoe = zoe || classes.FieldValueStrings().Value(1, entry) == kZoe;
    EXPECT_TRUE(zoe);
}

TEST_F(ReportsSandboxTest, ListEntriesTakeAnyNumberOfCustomFields) {
    // Seven more customer fields: nine count for customers, the seventh is F5.
    for (int i = 1; i <= 7; ++i) {
        // Each definition is added on its own, in the order F1 to F7, because custom fields are
        // addressed by number and the order decides which number each one gets.
        ASSERT_EQ(Send("<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>F" + std::to_string(i) +
                       "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject>"
                       "</DataExtDefAdd></DataExtDefAddRq>"),
                  0);
    }
    // Only F5 of Abercrombie & Kent is given a value, so reading any other of the new fields by
    // mistake yields something different from the expected text.
    ASSERT_EQ(Send("<DataExtAddRq><DataExtAdd><OwnerID>0</OwnerID><DataExtName>F5</DataExtName>"
                   "<ListDataExtType>Customer</ListDataExtType><ListObjRef><FullName>Abercrombie &amp; Kent</FullName>"
                   "</ListObjRef><DataExtValue>fifth &amp; last</DataExtValue></DataExtAdd></DataExtAddRq>"),
              0);
    ListEntries customers;
    customers.SetListType(5);
    // Custom fields of customers start at number 7: Region Code is 7, Spouse's Name is 8, and F1
    // to F7 follow as 9 to 15. F5 is therefore 13, the seventh custom field. Asking for 7 after it
    // shows that the earlier fields keep their numbers.
    customers.SetFields({1, 13, 7});
    customers.GetByActiveStatus(1);
    EXPECT_EQ(customers.Errors()->Count(), 0);
    bool found = false;
    for (long entry = 1; entry <= customers.Count(); ++entry) {
        if (customers.FieldValueStrings().Value(1, entry) != "Abercrombie & Kent") continue;
        found = true;
        EXPECT_EQ(customers.FieldValueStrings().Value(2, entry), "fifth & last");
        EXPECT_EQ(customers.FieldValueStrings().Value(3, entry), "NW-1");
    }
    EXPECT_TRUE(found);
}

TEST_F(ReportsSandboxTest, TxnEntriesReadEveryInvoiceId) {
    TxnEntries invoices;
    invoices.SetTxnType(13);
    invoices.GetAll();
    EXPECT_EQ(invoices.Errors()->Count(), 0);
    ASSERT_EQ(invoices.Count(), 7);
    std::set<std::string> ids;
    for (long entry = 1; entry <= invoices.Count(); ++entry) ids.insert(invoices.FieldValueStrings().Value(1, entry));
    // Seven entries giving seven different ids, none of them empty, means that no invoice was read
    // twice or left without its id.
    EXPECT_EQ(ids.size(), 7u);
    EXPECT_FALSE(ids.contains(""));
    // The argument limits how many entries are read. The count is 2 and not 9, so a second read on
    // the same object replaces the first result.
    invoices.GetAll(2);
    EXPECT_EQ(invoices.Count(), 2);
}

// --- report options and column types ---------------------------------------------------

// A report of each family.
constexpr std::int32_t kFamilyReports[] = {
    qbRptARAgingSummary,               qbRptProfitAndLossBudgetOverview, qbRptCustomSummary,
    qbRptCustomDetail,                 qbRptProfitAndLossStandard,       qbRptJournal,
    qbRptJobEstimatesVsActualsSummary, qbRptTimeByItem,                  qbRptPayrollTransactionDetail,
    qbRptPayrollSummary,
};

// Every option of a report, with the element of the request it writes.
struct ReportOptionCase {
    // The bare element name, used both to look the option up in the definitions and, with angle
    // brackets added, to search the request that was sent.
    std::string_view element;
    // Changes the one option on a new report. It may raise an error itself when the session's
    // version is too old for the option.
    std::function<void(Report&)> set;
};
// A new option of Report needs a line here, otherwise the walk over families and versions below
// does not cover it.
const ReportOptionCase kReportOptionCases[] = {
    {"DisplayReport", [](Report& r) { r.SetDisplayReport(true); }},
    {"FiscalYear", [](Report& r) { r.SetBudgetFiscalYear(2024); }},
    {"BudgetCriterion", [](Report& r) { r.SetBudgetCriterion(1); }},
    {"ReportDateMacro", [](Report& r) { r.SetDateMacro(qbRptDateThisMonth); }},
    {"ReportPeriod",
     [](Report& r) {
         // A period is written from the two dates under the custom macro, so this option needs all
         // three calls, while the macro case above needs just one.
         r.SetDateMacro(qbRptDateCustom);
         r.SetStartDate(OleDate::FromParts(2024, 1, 1));
         r.SetEndDate(OleDate::FromParts(2024, 3, 31));
     }},
    {"ReportAccountFilter", [](Report& r) { r.Filters()->AccountFilter()->FullNames()->Add("Sales"); }},
    {"ReportEntityFilter", [](Report& r) { r.Filters()->EntityFilter()->FullNames()->Add("Abercrombie & Kent"); }},
    {"ReportItemFilter", [](Report& r) { r.Filters()->ItemFilter()->SetTypeFilter(1); }},
    {"ReportClassFilter", [](Report& r) { r.Filters()->ClassFilter()->FullNames()->Add("Region"); }},
    {"ReportTxnTypeFilter", [](Report& r) { r.Filters()->TxnTypes()->Add(13); }},
    {"ReportDetailLevelFilter", [](Report& r) { r.SetDetailLevelFilter(2); }},
    {"ReportPostingStatusFilter", [](Report& r) { r.SetPostingStatusFilter(3); }},
    {"SummarizeColumnsBy", [](Report& r) { r.SetSummarizeColumnsBy(18); }},
    {"SummarizeRowsBy", [](Report& r) { r.SetSummarizeRowsBy(1); }},
    {"IncludeColumn", [](Report& r) { r.ColumnHeaders()->Add(qbFldDate); }},
    {"IncludeAccounts", [](Report& r) { r.SetInUseAccountsOnly(true); }},
    {"ReportOpenBalanceAsOf", [](Report& r) { r.SetBalanceAsOfReportEndDate(true); }},
    {"IncludeSubcolumns", [](Report& r) { r.SetIncludeSubColumns(true); }},
    {"ReportCalendar", [](Report& r) { r.SetReportCalendar(2); }},
    {"ReturnRows", [](Report& r) { r.SetReturnRows(3); }},
    {"ReturnColumns", [](Report& r) { r.SetReturnColumns(3); }},
    {"ReportBasis", [](Report& r) { r.SetBasis("Cash"); }},
    {"SummarizeBudgetColumnsBy", [](Report& r) { r.SetBudgetSummarizeColumnsBy(1); }},
    {"SummarizeBudgetRowsBy", [](Report& r) { r.SetBudgetSummarizeRowsBy(1); }},
};

TEST_F(ReportsSandboxTest, EveryOptionOfEveryFamilyReachesQuickBooksOrIsRefusedAsTheDefinitionsSay) {
    if (const std::string problem = qbsandbox::DefinitionsProblem(); !problem.empty()) {
        GTEST_SKIP() << "the qbXML definitions this test walks are missing: " << problem;
    }
    for (const double version : {2.0, 3.0, 8.0, 10.0, 11.0, 12.0, 13.0}) {
        // The definitions are looked up by the session's own version text, so the rules the test
        // expects and those the library applies are for the same version.
        session.Version(version);
        const qbsandbox::MessageDefinitions* definitions = qbsandbox::DefinitionsFor(Session().VersionText, "US");
        ASSERT_NE(definitions, nullptr);
        for (const std::int32_t base : kFamilyReports) {
            for (const ReportOptionCase& option : kReportOptionCases) {
                SCOPED_TRACE(::testing::Message() << "report " << base << " " << option.element << " at " << version);
                // A new report for each option, so that a refusal or an element in the request can
                // be traced to that option alone.
                Report report;
                report.SetBaseReport(base);
                const auto& descriptor = static_cast<const rptDescriptor&>(*CatalogueEnum(yweReport).Item(base));
                // The request name is the family's name with a fixed ending. The journal belongs
                // to GeneralDetail, which gives GeneralDetailReportQueryRq.
                const std::string request = std::string(ReportRequestFamily(descriptor.ReportType())) + "ReportQueryRq";
                const qbsandbox::ElementDefinition* definition = definitions->Request(request);
                if (definition == nullptr) continue;  // a family QuickBooks has not yet
                // The definitions decide the expected outcome: an element among the request's
                // children must be sent, and any other must be refused.
                const bool taken = definition->content.ChildNamed(option.element) != nullptr;
                // An option whose setter knows its first version refuses
                // there already.
                try {
                    option.set(report);
                } catch (const Error& set) {
                    // A refusal by the setter must carry the same error number as a refusal by
                    // Refresh and is right only where the definitions lack the element. There is
                    // nothing left to refresh, so the loop moves on.
                    EXPECT_EQ(set.Number(), 0x800403EDu) << set.Description();
                    EXPECT_FALSE(taken);
                    continue;
                }
                // Remembered before Refresh so that the count afterwards tells whether a request
                // went out: one more when the option is taken, the same when it is refused.
                const std::size_t sent = processor->requests.size();
                if (taken) {
                    ASSERT_EQ(report.Refresh(), 0);
                    ASSERT_EQ(processor->requests.size(), sent + 1);
                    // Searching with both brackets matches the whole tag, so an element whose name
                    // merely begins or ends with the option's name does not count.
                    EXPECT_NE(processor->requests.back().find("<" + std::string(option.element) + ">"),
                              std::string::npos)
                        << processor->requests.back();
                } else {
                    // The refusal has to come from the library before anything is sent, and its
                    // message must name the request that cannot take the option.
                    const Error e = testing::RaisedBy([&] { report.Refresh(); });
                    EXPECT_EQ(e.Number(), 0x800403EDu) << e.Description();
                    EXPECT_NE(e.Description().find(" cannot be sent: QuickBooks' " + request), std::string::npos)
                        << e.Description();
                    EXPECT_EQ(processor->requests.size(), sent);
                }
            }
        }
    }
}

TEST_F(ReportsSandboxTest, APostingStatusReachesAGeneralSummaryReport) {
    Report report;
    report.SetBaseReport(qbRptProfitAndLossStandard);
    report.SetPostingStatusFilter(2);
    ASSERT_EQ(report.Refresh(), 0);
    // The text spans two neighbouring elements, so it also checks that the filter directly follows
    // the report type and that the value 2 is written as NonPosting.
    EXPECT_NE(processor->requests.back().find("<GeneralSummaryReportQueryRq><GeneralSummaryReportType>"
                                              "ProfitAndLossStandard</GeneralSummaryReportType>"
                                              "<ReportPostingStatusFilter>NonPosting</ReportPostingStatusFilter>"),
              std::string::npos)
        << processor->requests.back();
}

TEST_F(ReportsSandboxTest, AJournalWithANameAccountNumberColumnLoadsItAsText) {
    Report report;
    report.SetBaseReport(qbRptJournal);
    report.ColumnHeaders()->Add(qbFldDate);
    report.ColumnHeaders()->Add(qbFldNameAccountNumber);
    ASSERT_EQ(report.Refresh(), 0);
    EXPECT_NE(processor->requests.back().find("<IncludeColumn>NameAccountNumber</IncludeColumn>"), std::string::npos);
    // QuickBooks' label column, the date, the name's account number.
    ASSERT_EQ(report.ColumnHeaders()->Count(), 3);
    const auto column = report.ColumnHeaders()->Item(3);
    // The field code the answer was loaded into is turned back into its tag, which shows that the
    // column was recognised by its own type and not just counted.
    EXPECT_EQ(EnumCodeToXmlTag(column->Field(), yweReportField), "NameAccountNumber");
    EXPECT_EQ(column->DataType(), 8);
    EXPECT_GT(DataRows(report), 0);
}

TEST_F(ReportsSandboxTest, EveryColumnTypeOfTheDefinitionsIsOneTheLibraryKnows) {
    if (const std::string problem = qbsandbox::DefinitionsProblem(); !problem.empty()) {
        GTEST_SKIP() << "the qbXML definitions this test walks are missing: " << problem;
    }
    const YXEnum& fields = CatalogueEnum(yweReportField);
    std::set<std::string> missing;
    // Counts the types examined, so that definitions read as empty cannot make the test pass with
    // nothing checked.
    std::size_t seen = 0;
    for (std::string_view version : {"2.0", "3.0", "4.0", "4.1", "5.0", "6.0", "7.0", "8.0", "10.0", "11.0", "12.0",
                                     "13.0", "14.0", "CA3.0"}) {
        const qbsandbox::MessageDefinitions* definitions = qbsandbox::DefinitionsFor(version, "US");
        ASSERT_NE(definitions, nullptr) << version;
        // A null element is passed over because not every request has an IncludeColumn list. Each
        // unknown type is noted with its version, so a type missing in two versions is listed
        // twice.
        const auto check = [&](const qbsandbox::ElementDefinition* element) {
            if (element == nullptr) return;
            for (std::string_view type : element->values) {
                ++seen;
                if (fields.FindKey(type) == nullptr) missing.insert(std::string(version) + " " + std::string(type));
            }
        };
        // The column types of the answers.
        const qbsandbox::ElementDefinition* report = definitions->Record("ReportRet");
        // Unlike the request columns, the answer's column description must exist in each version,
        // and its absence stops the test.
        ASSERT_NE(report, nullptr) << version;
        const qbsandbox::ElementDefinition* column = report->content.ChildNamed("ColDesc");
        ASSERT_NE(column, nullptr) << version;
        check(column->content.ChildNamed("ColType"));
        // The columns a request may ask for.
        for (std::int32_t type = ReportTypeAging; type <= ReportTypePayrollSummary; ++type) {
            // The loop counts through the family codes from the first to the last, so a new family
            // outside that range is not covered. A family the version does not have gives a null
            // request.
            const qbsandbox::ElementDefinition* request =
                definitions->Request(std::string(ReportRequestFamily(type)) + "ReportQueryRq");
            if (request != nullptr) check(request->content.ChildNamed("IncludeColumn"));
        }
    }
    EXPECT_GT(seen, 1000u);
    // googletest evaluates the streamed message only when the check fails, so the first element is
    // not read from an empty set.
    EXPECT_TRUE(missing.empty()) << *missing.begin() << " and " << missing.size() - 1 << " more";
}

// --- subscriptions -------------------------------------------------------------------------

// Commit, read back, delete, read back empty.
template <class Collection, class Fill>
void RoundTrip(Collection& collection, Fill fill) {
    // Fill must add exactly one record. Commit and Delete return a status, where 0 is success,
    // while GetAll returns a count, hence 1 before the delete and 0 after it. A failed ASSERT
    // leaves only this helper, so the other kinds of subscription are still tried.
    fill(collection);
    ASSERT_EQ(collection.Commit(), 0);
    EXPECT_EQ(collection.Item(1)->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(collection.GetAll(), 1);
    EXPECT_EQ(collection.Errors()->Count(), 0);
    // Item 1 now comes from the second read, so this checks the stored id and not the one set in
    // memory.
    EXPECT_EQ(collection.Item(1)->SubscriberId(), kGuid);
    EXPECT_EQ(collection.Delete(), 0);
    EXPECT_EQ(collection.GetAll(), 0);
    EXPECT_EQ(collection.Errors()->Count(), 0);
}

TEST_F(ReportsSandboxTest, EachKindOfSubscriptionIsStoredListedAndRemoved) {
    // The interface and menu records below set no subscriber id of their own, yet must come back
    // with this one; it is taken from the session. The data event record sets its id itself.
    Session().EventSubscriberID = std::string(kGuid);
    UISubscriptions ui;
    RoundTrip(ui, [](UISubscriptions& c) {
        auto record = c.Add("Ledger Sync", "Ledger.Callback");
        record->SetCompanyFileOpenEvent(true);
        record->SetCompanyFileCloseEvent(true);
    });
    UIExtensionSubscriptions menus;
    RoundTrip(menus, [](UIExtensionSubscriptions& c) {
        auto record = c.Add("Ledger Sync", qbMnuCustomers, "Ledger.Callback");
        // Conditions are set at both levels, visibility on the whole menu here and enabling on the
        // second item below, so the request has to nest each under its own owner.
        record->DisplayConditions()->VisibleIfs()->Add(2);
        auto sync = record->MenuItems()->Add();
        sync->SetText("Sync now");
        sync->SetEventTag("SYNC");
        auto settings = record->MenuItems()->Add();
        settings->SetText("Settings");
        settings->SetEventTag("SETTINGS");
        settings->DisplayConditions()->EnabledIfs()->Add(12);
    });
    auto data = std::make_shared<DataEventSubcriptions>();
    testing::MakeMaster(*data);
    RoundTrip(*data, [](DataEventSubcriptions& c) {
        auto record = c.Add("Ledger Sync", "Ledger.Callback");
        record->SetSubscriberId(std::string(kGuid));
        // Three event types with different combinations of flags go into one record, which still
        // counts as a single subscription.
        record->EventDescriptors()->Add(36, false, true, false);
        record->EventDescriptors()->Add(14, true, true, true);
        record->EventDescriptors()->Add(42, true, false, false);
    });
}

TEST_F(ReportsSandboxTest, ASecondDataEventSubscriptionOfTheSubscriberIsRefused) {
    auto data = std::make_shared<DataEventSubcriptions>();
    testing::MakeMaster(*data);
    // Both records carry the same subscriber id. The first is accepted and the second refused
    // within one Commit.
    for (int i = 0; i < 2; ++i) {
        auto record = data->Add("Ledger Sync", "Ledger.Callback");
        record->SetSubscriberId(std::string(kGuid));
        record->EventDescriptors()->Add(14, true, false, false);
    }
    ExpectRaises([&] { data->Commit(); }, 0x800403FF, "DataEventSubscription");
    // One refused record leaves two errors: the first has the record's position, 2, as its field
    // and the second has Name.
    ASSERT_EQ(data->Errors()->Count(), 2);
    EXPECT_EQ(data->Errors()->Item(1)->Number(), 0x800403FAu);
    EXPECT_EQ(data->Errors()->Item(1)->Field(), "2");
    EXPECT_EQ(data->Errors()->Item(2)->Number(), 0x800403F9u);
    EXPECT_EQ(data->Errors()->Item(2)->Field(), "Name");
    // The commit is not undone as a whole: the first record stays stored and clean, while the
    // refused one keeps the state of a new record.
    EXPECT_EQ(data->Item(1)->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(data->Item(2)->ObjectState(), ywObjectStateNew);

    // An event type QuickBooks does not have stops the commit before it sends.
    auto mileage = data->Add("Ledger Sync");
    // Only this record is handed to Commit, so the refused one above is not tried again and the
    // error raised belongs to the event type.
    mileage->EventDescriptors()->Add(68, true, false, false);
    ExpectRaises([&] { data->Commit(mileage); }, 0x800403EF);
}

}  // namespace
}  // namespace quadrel
