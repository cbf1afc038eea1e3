// Report queries from stored results: periods, macros, columns, name
// filters, and reports run for one entity (QuickBooks' own job reports).
#include <gtest/gtest.h>

#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;

// Takes the date cells from the DataRow elements only, so text and total rows add nothing, and
// neither does a data row without a cell in that column. The result can therefore be shorter than
// the number of data rows.
std::vector<std::string> DatesOf(pugi::xml_node report, const char* dateColumn) {
    std::vector<std::string> dates;
    for (pugi::xml_node row : report.child("ReportData").children("DataRow")) {
        for (pugi::xml_node cell : row.children("ColData")) {
            if (std::string_view(cell.attribute("colID").value()) == dateColumn) dates.emplace_back(cell.attribute("value").value());
        }
    }
    return dates;
}

// The period is inclusive at both ends and compares the first ten characters of each date cell as
// text. Data rows with no date cell pass the filter, which is why the row total below exceeds the
// number of dates.
TEST(sandbox_Reports, JournalIsFilteredToItsPeriod) {
    CompanyFixture sample(testing::SampleCompany());
    auto answer = sample.Send("<GeneralDetailReportQueryRq><GeneralDetailReportType>Journal</GeneralDetailReportType>"
                              "<ReportPeriod><FromReportDate>2024-01-01</FromReportDate><ToReportDate>2024-01-31</ToReportDate></ReportPeriod>"
                              "<ReportBasis>Accrual</ReportBasis></GeneralDetailReportQueryRq>");
    ASSERT_EQ(answer->Status(), 0);
    EXPECT_STREQ(answer->Response().name(), "GeneralDetailReportQueryRs");
    pugi::xml_node report = answer->Response().child("ReportRet");
    // The request lists no IncludeColumn, so the columns keep the ids of the stored report, where
    // the date column is 3.
    const std::vector<std::string> dates = DatesOf(report, "3");
    // This count also guards the loop below, which would pass without checking anything if the
    // list were empty.
    EXPECT_EQ(dates.size(), 7u);
    for (const std::string& date : dates) EXPECT_TRUE(date.starts_with("2024-01")) << date;
    // Seven dated data rows, two lines without a date of their own, the
    // text row and the total.
    EXPECT_STREQ(report.child_value("NumRows"), "11");
    // KeepDataRows looks for rows to drop among the DataRow elements alone, so the total row
    // survives the filter and is only renumbered.
    EXPECT_TRUE(report.child("ReportData").child("TotalRow"));
}

// The columns must come back in the order of the request, whatever their order in the stored
// report. Name, Date and Amount take ids 2, 3 and 4 behind the label column, and NumColumns is the
// three requested plus one.
TEST(sandbox_Reports, IncludeColumnChoosesAndNumbersTheColumns) {
    CompanyFixture sample(testing::SampleCompany());
    auto answer = sample.Send("<PayrollDetailReportQueryRq><PayrollDetailReportType>PayrollTransactionDetail</PayrollDetailReportType>"
                              "<IncludeColumn>Name</IncludeColumn><IncludeColumn>Date</IncludeColumn><IncludeColumn>Amount</IncludeColumn>"
                              "</PayrollDetailReportQueryRq>");
    pugi::xml_node report = answer->Response().child("ReportRet");
    std::vector<std::string> types;
    for (pugi::xml_node column : report.children("ColDesc")) {
        types.emplace_back(column.child_value("ColType"));
        // The type was added just before, so the size of the list is the column's position counted
        // from 1.
        EXPECT_EQ(column.attribute("colID").as_int(), static_cast<int>(types.size()));
    }
    // QuickBooks' untitled label column first, the included ones from 2.
    EXPECT_EQ(types, (std::vector<std::string>{"Blank", "Name", "Date", "Amount"}));
    EXPECT_STREQ(report.child("ColDesc").child("ColTitle").attribute("value").value(), "");
    EXPECT_STREQ(report.child_value("NumColumns"), "4");
    pugi::xml_node row = report.child("ReportData").child("DataRow");
    // The projection adds a label column heading but never makes cells for it, so a row that
    // brought no label cell of its own has nothing under id 1.
    EXPECT_FALSE(row.find_child_by_attribute("ColData", "colID", "1"));
    // Cells are matched to columns by colID alone, so these checks show that the cells were
    // renumbered together with their headings. A cell left with its old id would appear under the
    // wrong column.
    EXPECT_STREQ(row.find_child_by_attribute("ColData", "colID", "2").attribute("value").value(), "Jane Doe");
    EXPECT_STREQ(row.find_child_by_attribute("ColData", "colID", "3").attribute("value").value(), "2024-01-31");
    // Id 3 is the date column here because Date is the second included column, not because the
    // stored report used that id.
    EXPECT_EQ(DatesOf(report, "3").size(), 5u);
}

// Counts DataRow elements only, unlike the report's own NumRows, which also covers text and total
// rows.
std::size_t DataRows(pugi::xml_node report) {
    std::size_t rows = 0;
    for (pugi::xml_node row : report.child("ReportData").children("DataRow")) {
        (void)row;
        ++rows;
    }
    return rows;
}

// The filter is pasted in as markup, so callers must escape names themselves, as in "Abercrombie
// &amp; Kent". With `january` false the period is left out altogether, and the name filter then
// works on every row of the stored journal.
std::string JournalRequest(std::string_view filter, bool january = true) {
    return "<GeneralDetailReportQueryRq><GeneralDetailReportType>Journal</GeneralDetailReportType>" +
           std::string(january ? "<ReportPeriod><FromReportDate>2024-01-01</FromReportDate>"
                                 "<ToReportDate>2024-01-31</ToReportDate></ReportPeriod>"
                               : "") +
           std::string(filter) + "</GeneralDetailReportQueryRq>";
}

// Several names in one filter add up: a row stays if it matches any of them. Names are compared
// with case folded, so "sales" with children keeps "Sales" itself and whatever starts with
// "sales:", two rows where the plain name keeps one.
TEST(sandbox_Reports, NameFiltersKeepTheRowsTheyNameAndTheirSubEntries) {
    CompanyFixture sample(testing::SampleCompany());
    // An unknown list id still counts as naming something, so it matches no row and gives 0. A
    // filter by entity type alone names nothing and is not applied, which leaves January's 9 data
    // rows: seven dated and two undated. The class case includes only Date and Debit, yet still
    // filters by class, because the name filters run before the columns are projected.
    const struct {
        std::string request;
        // Expected number of DataRow elements, without text and total rows.
        std::size_t rows;
    } cases[] = {
        {JournalRequest("<ReportAccountFilter><FullName>Sales</FullName></ReportAccountFilter>"), 1},
        {JournalRequest("<ReportAccountFilter><FullNameWithChildren>sales</FullNameWithChildren></ReportAccountFilter>"), 2},
        {JournalRequest("<ReportEntityFilter><ListID>8000002F-1698938100</ListID></ReportEntityFilter>", false), 3},
        {JournalRequest("<ReportEntityFilter><ListIDWithChildren>8000002F-1698938100</ListIDWithChildren>"
                        "</ReportEntityFilter>", false), 6},
        {JournalRequest("<ReportEntityFilter><FullName>Abercrombie &amp; Kent</FullName>"
                        "<FullName>Owner Draw</FullName></ReportEntityFilter>"), 4},
        {JournalRequest("<ReportEntityFilter><FullName>Zo&#235; &amp; &quot;Sons&quot; &lt;Ltd&gt;</FullName>"
                        "</ReportEntityFilter>", false), 0},
        {JournalRequest("<ReportEntityFilter><ListID>80000999-1</ListID></ReportEntityFilter>", false), 0},
        {JournalRequest("<ReportEntityFilter><EntityTypeFilter>Customer</EntityTypeFilter></ReportEntityFilter>"), 9},
        {"<CustomDetailReportQueryRq><CustomDetailReportType>CustomTxnDetail</CustomDetailReportType>"
         "<ReportClassFilter><FullName>Region:South</FullName></ReportClassFilter><SummarizeRowsBy>TotalOnly"
         "</SummarizeRowsBy><IncludeColumn>Date</IncludeColumn><IncludeColumn>Debit</IncludeColumn>"
         "</CustomDetailReportQueryRq>", 1},
    };
    for (const auto& c : cases) {
        auto answer = sample.Send(c.request);
        ASSERT_EQ(answer->Status(), 0) << c.request;
        pugi::xml_node report = answer->Response().child("ReportRet");
        EXPECT_EQ(DataRows(report), c.rows) << c.request;
        // Rows are numbered again; the total row stays.
        int number = 0;
        // Walks all children, not just data rows, because text and total rows share the same
        // numbering. After the loop `number` is the count of all rows, which NumRows must equal.
        for (pugi::xml_node row : report.child("ReportData").children()) {
            EXPECT_EQ(row.attribute("rowNumber").as_int(), ++number) << c.request;
        }
        EXPECT_EQ(report.child("NumRows").text().as_int(), number) << c.request;
    }
}

// A ReportRet as raw markup, for comparing reports whatever their layout.
std::string Markup(pugi::xml_node node) {
    struct Writer : pugi::xml_writer {
        std::string text;
        // The printer may hand over its output in several pieces, so each call appends to the
        // text.
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    // Raw format leaves out indentation and line breaks, so two reports nested at different depths
    // print alike. The order of elements and attributes still counts.
    node.print(writer, "", pugi::format_raw);
    return writer.text;
}

// The ReportRet of a response QuickBooks gave, as raw markup; empty when
// the file is missing.
std::string RealReport(const std::string& file) {
    const std::filesystem::path path = testing::RealData() / "responses" / file;
    pugi::xml_document response;
    // A file that does not parse is treated like a missing one, and the caller then skips its
    // test.
    if (!std::filesystem::exists(path) || !response.load_file(path.c_str())) return {};
    // The search finds the first ReportRet at any depth. If there is none, the null node prints
    // nothing and the result is empty as well. Taking only this element leaves out the response
    // around it, so the text can be placed inside a StoredReport.
    return Markup(response.select_node("//ReportRet").node());
}

// A job's full name is its customer's name, a colon and its own name. The same text serves as the
// stored report's entity attribute and as the filter value.
constexpr const char* kJob = "Abercrombie, Kristy:Remodel Bathroom";

// The period is wide on purpose: dates from 2000 to 2030 stay inside it, so no row is dropped or
// renumbered and the answer can be compared with the stored report as a whole.
std::string JobReportRequest(std::string_view type, std::string_view entityFilter) {
    return "<JobReportQueryRq><JobReportType>" + std::string(type) + "</JobReportType><ReportPeriod><FromReportDate>"
           "2000-01-01</FromReportDate><ToReportDate>2030-12-31</ToReportDate></ReportPeriod>" +
           std::string(entityFilter) + "</JobReportQueryRq>";
}

// Each answer is compared in full, so a row lost to the entity filter would show. For a report run
// for the named entity QueryReport skips that filter.
TEST(sandbox_Reports, AReportRunForAnEntityAnswersThatEntitysFilterWithAllItsRows) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    // QuickBooks' job detail reports of one Rock Castle job, asked with that
    // job as the entity filter; they have no "Name" column.
    const std::string profitability = RealReport("qbmcp-JobReportQueryRs-profitability-detail-rockcastle.xml");
    const std::string estimates = RealReport("qbmcp-JobReportQueryRs-estimates-vs-actuals-detail-rockcastle.xml");
    if (profitability.empty() || estimates.empty()) {
        GTEST_SKIP() << "QUADREL_REALDATA_DIR does not name the folder of real qbXML traffic with QuickBooks' job "
                        "reports (responses/qbmcp-JobReportQueryRs-*.xml); CTest points it at ../shared/realdata";
    }
    // A company holding the job and its customer, the two reports run for
    // the job, a profitability report run for another customer before them
    // and an estimates report run for no entity.
    const auto small = [](std::string_view title) {
        // These small reports differ only in their title, which tells which stored result was
        // chosen. They have no Date or Name column, so neither the period nor an entity filter can
        // remove their row.
        return "<ReportRet><ReportTitle>" + std::string(title) + "</ReportTitle><ReportBasis>Accrual</ReportBasis>"
               "<NumRows>2</NumRows><NumColumns>2</NumColumns><NumColTitleRows>1</NumColTitleRows>"
               "<ColDesc colID=\"1\" dataType=\"STRTYPE\"><ColTitle titleRow=\"1\"/><ColType>Label</ColType></ColDesc>"
               "<ColDesc colID=\"2\" dataType=\"AMTTYPE\"><ColTitle titleRow=\"1\" value=\"Act. Cost\"/>"
               "<ColType>Amount</ColType></ColDesc><ReportData><DataRow rowNumber=\"1\"><ColData colID=\"1\" "
               "value=\"Framing\"/><ColData colID=\"2\" value=\"10.00\"/></DataRow><TotalRow rowNumber=\"2\">"
               "<ColData colID=\"1\" value=\"TOTAL\"/><ColData colID=\"2\" value=\"10.00\"/></TotalRow>"
               "</ReportData></ReportRet>";
    };
    std::string text = platform::ReadFileBytes(testing::TestData("us-13.xml"));
    const auto insertBefore = [&text](std::string_view at, const std::string& what) {
        const std::size_t where = text.find(at);
        // Inserting at npos would throw, so a missing marker has to stop here. ASSERT_NE needs a
        // function that returns void, which this lambda does.
        ASSERT_NE(where, std::string::npos) << at;
        text.insert(where, what);
    };
    // The job's record lets the filter by list id 8000AB02-1 work: the id is resolved to the
    // folded full name of the job, built from its parent's name and its own, and that is compared
    // with the entity attribute.
    insertBefore("</Lists>",
                 "<CustomerRet><ListID>8000AB01-1</ListID><TimeCreated>2024-01-02T10:00:00-05:00</TimeCreated>"
                 "<TimeModified>2024-01-02T10:00:00-05:00</TimeModified><EditSequence>1</EditSequence>"
                 "<Name>Abercrombie, Kristy</Name><IsActive>true</IsActive></CustomerRet>"
                 "<CustomerRet><ListID>8000AB02-1</ListID><TimeCreated>2024-01-02T10:00:00-05:00</TimeCreated>"
                 "<TimeModified>2024-01-02T10:00:00-05:00</TimeModified><EditSequence>1</EditSequence>"
                 "<Name>Remodel Bathroom</Name><IsActive>true</IsActive><ParentRef><ListID>8000AB01-1</ListID>"
                 "<FullName>Abercrombie, Kristy</FullName></ParentRef></CustomerRet>");
    // The order tests the choice. The profitability report for Alder Works comes first, so taking
    // the first of a type would give the wrong one to the job. No profitability report is run for
    // no entity, so that type has nothing to fall back on, while the estimates type does.
    insertBefore("</QBSandboxCompany>",
                 "<Reports>"
                 "<StoredReport request=\"JobReportQueryRq\" reportType=\"JobProfitabilityDetail\" entity=\"Alder "
                 "Works\">" + small("Job Profitability Detail for Alder Works") + "</StoredReport>"
                 "<StoredReport request=\"JobReportQueryRq\" reportType=\"JobProfitabilityDetail\" entity=\"" +
                 std::string(kJob) + "\">" + profitability + "</StoredReport>"
                 "<StoredReport request=\"JobReportQueryRq\" reportType=\"JobEstimatesVsActualsDetail\" entity=\"" +
                 std::string(kJob) + "\">" + estimates + "</StoredReport>"
                 "<StoredReport request=\"JobReportQueryRq\" reportType=\"JobEstimatesVsActualsDetail\">" +
                 small("Job Estimates vs. Actuals Detail") + "</StoredReport></Reports>");
    // Declared before the company, so it is destroyed after it.
    platform::TemporaryFolder folder;
    platform::WriteFileAtomically(folder / "jobs.xml", text);
    CompanyFixture company(folder / "jobs.xml");

    // An entity picks a stored report only when the filter yields exactly one distinct name. Two
    // names, the job and Cedar Ltd, fall back to the report run for no entity. A full name needs
    // no record in the company, and the WithChildren form chooses by the name itself, ignoring its
    // sub-entries.
    const struct {
        std::string request;
        std::string report;  // the answer's ReportRet; empty: a report without rows
    } cases[] = {
        {JobReportRequest("JobProfitabilityDetail", "<ReportEntityFilter><FullName>" + std::string(kJob) +
                                                        "</FullName></ReportEntityFilter>"), profitability},
        {JobReportRequest("JobEstimatesVsActualsDetail",
                          "<ReportEntityFilter><ListID>8000AB02-1</ListID></ReportEntityFilter>"), estimates},
        {JobReportRequest("JobProfitabilityDetail", "<ReportEntityFilter><FullNameWithChildren>abercrombie, "
                                                    "KRISTY:remodel bathroom</FullNameWithChildren></ReportEntityFilter>"),
         profitability},
        // The report of the entity named, not the first of its type.
        {JobReportRequest("JobProfitabilityDetail", "<ReportEntityFilter><FullName>Alder Works</FullName>"
                                                    "</ReportEntityFilter>"), small("Job Profitability Detail for Alder Works")},
        // Another entity, several, or none: the report run for no entity,
        // whose rows a filter by a column it lacks keeps; else none.
        {JobReportRequest("JobProfitabilityDetail", "<ReportEntityFilter><FullName>Cedar Ltd</FullName>"
                                                    "</ReportEntityFilter>"), ""},
        {JobReportRequest("JobProfitabilityDetail", ""), ""},
        {JobReportRequest("JobEstimatesVsActualsDetail", "<ReportEntityFilter><FullName>" + std::string(kJob) +
                                                        "</FullName><FullName>Cedar Ltd</FullName></ReportEntityFilter>"),
         small("Job Estimates vs. Actuals Detail")},
        {JobReportRequest("JobEstimatesVsActualsDetail", "<ReportEntityFilter><FullName>Cedar Ltd</FullName>"
                                                         "</ReportEntityFilter>"), small("Job Estimates vs. Actuals Detail")},
    };
    for (const auto& c : cases) {
        auto answer = company.Send(c.request);
        ASSERT_EQ(answer->Status(), 0) << c.request;
        const pugi::xml_node report = answer->Response().child("ReportRet");
        // An empty expectation stands for the report QueryReport builds itself when nothing is
        // stored: status 0 and NumRows 0, not an error.
        if (c.report.empty()) {
            EXPECT_STREQ(report.child_value("NumRows"), "0") << c.request;
            continue;
        }
        // The expected text is parsed and printed again so that both sides go through the same
        // writer. Otherwise differences in escaping or in how empty elements are written could
        // fail the comparison.
        pugi::xml_document expected;
        ASSERT_TRUE(expected.load_string(c.report.c_str()));
        EXPECT_EQ(Markup(report), Markup(expected.first_child())) << c.request;
    }
}

// A request without a stored result must still pass through the period and column steps. The built
// report has no Date column, so the period changes nothing, and the included columns are then
// added as empty ones.
TEST(sandbox_Reports, ReportWithoutStoredResultIsEmpty) {
    CompanyFixture tiny(testing::TestData("us-13.xml"));
    auto answer = tiny.Send("<CustomDetailReportQueryRq><CustomDetailReportType>CustomTxnDetail</CustomDetailReportType>"
                            "<ReportDateMacro>ThisYear</ReportDateMacro><SummarizeRowsBy>TotalOnly</SummarizeRowsBy>"
                            "<IncludeColumn>Date</IncludeColumn><IncludeColumn>Amount</IncludeColumn></CustomDetailReportQueryRq>");
    // An unrecognised date macro would be answered with an invalid value status, so 0 also shows
    // that ThisYear was understood.
    EXPECT_EQ(answer->Status(), 0);
    EXPECT_STREQ(answer->Response().child("ReportRet").child_value("NumRows"), "0");
}

}  // namespace
}  // namespace qbsandbox
