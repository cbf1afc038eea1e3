// Report queries from stored results: periods, macros and columns.
#include <gtest/gtest.h>

#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;

std::vector<std::string> DatesOf(pugi::xml_node report, const char* dateColumn) {
    std::vector<std::string> dates;
    for (pugi::xml_node row : report.child("ReportData").children("DataRow")) {
        for (pugi::xml_node cell : row.children("ColData")) {
            if (std::string_view(cell.attribute("colID").value()) == dateColumn) dates.emplace_back(cell.attribute("value").value());
        }
    }
    return dates;
}

TEST(sandbox_Reports, JournalIsFilteredToItsPeriod) {
    CompanyFixture sample(testing::SampleCompany());
    auto answer = sample.Send("<GeneralDetailReportQueryRq><GeneralDetailReportType>Journal</GeneralDetailReportType>"
                              "<ReportPeriod><FromReportDate>2024-01-01</FromReportDate><ToReportDate>2024-01-31</ToReportDate></ReportPeriod>"
                              "<ReportBasis>Accrual</ReportBasis></GeneralDetailReportQueryRq>");
    ASSERT_EQ(answer->Status(), 0);
    EXPECT_STREQ(answer->Response().name(), "GeneralDetailReportQueryRs");
    pugi::xml_node report = answer->Response().child("ReportRet");
    const std::vector<std::string> dates = DatesOf(report, "3");
    EXPECT_EQ(dates.size(), 7u);
    for (const std::string& date : dates) EXPECT_TRUE(date.starts_with("2024-01")) << date;
    // Seven dated data rows, two lines without a date of their own, the
    // text row and the total.
    EXPECT_STREQ(report.child_value("NumRows"), "11");
    EXPECT_TRUE(report.child("ReportData").child("TotalRow"));
}

TEST(sandbox_Reports, IncludeColumnChoosesAndNumbersTheColumns) {
    CompanyFixture sample(testing::SampleCompany());
    auto answer = sample.Send("<PayrollDetailReportQueryRq><PayrollDetailReportType>PayrollTransactionDetail</PayrollDetailReportType>"
                              "<IncludeColumn>Name</IncludeColumn><IncludeColumn>Date</IncludeColumn><IncludeColumn>Amount</IncludeColumn>"
                              "</PayrollDetailReportQueryRq>");
    pugi::xml_node report = answer->Response().child("ReportRet");
    std::vector<std::string> types;
    for (pugi::xml_node column : report.children("ColDesc")) {
        types.emplace_back(column.child_value("ColType"));
        EXPECT_EQ(column.attribute("colID").as_int(), static_cast<int>(types.size()));
    }
    // QuickBooks' untitled label column first, the included ones from 2.
    EXPECT_EQ(types, (std::vector<std::string>{"Blank", "Name", "Date", "Amount"}));
    EXPECT_STREQ(report.child("ColDesc").child("ColTitle").attribute("value").value(), "");
    EXPECT_STREQ(report.child_value("NumColumns"), "4");
    pugi::xml_node row = report.child("ReportData").child("DataRow");
    EXPECT_FALSE(row.find_child_by_attribute("ColData", "colID", "1"));
    EXPECT_STREQ(row.find_child_by_attribute("ColData", "colID", "2").attribute("value").value(), "Jane Doe");
    EXPECT_STREQ(row.find_child_by_attribute("ColData", "colID", "3").attribute("value").value(), "2024-01-31");
    EXPECT_EQ(DatesOf(report, "3").size(), 5u);
}

std::size_t DataRows(pugi::xml_node report) {
    std::size_t rows = 0;
    for (pugi::xml_node row : report.child("ReportData").children("DataRow")) {
        (void)row;
        ++rows;
    }
    return rows;
}

std::string JournalRequest(std::string_view filter, bool january = true) {
    return "<GeneralDetailReportQueryRq><GeneralDetailReportType>Journal</GeneralDetailReportType>" +
           std::string(january ? "<ReportPeriod><FromReportDate>2024-01-01</FromReportDate>"
                                 "<ToReportDate>2024-01-31</ToReportDate></ReportPeriod>"
                               : "") +
           std::string(filter) + "</GeneralDetailReportQueryRq>";
}

TEST(sandbox_Reports, NameFiltersKeepTheRowsTheyNameAndTheirSubEntries) {
    CompanyFixture sample(testing::SampleCompany());
    const struct {
        std::string request;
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
        for (pugi::xml_node row : report.child("ReportData").children()) {
            EXPECT_EQ(row.attribute("rowNumber").as_int(), ++number) << c.request;
        }
        EXPECT_EQ(report.child("NumRows").text().as_int(), number) << c.request;
    }
}

TEST(sandbox_Reports, ReportWithoutStoredResultIsEmpty) {
    CompanyFixture tiny(testing::TestData("us-13.xml"));
    auto answer = tiny.Send("<CustomDetailReportQueryRq><CustomDetailReportType>CustomTxnDetail</CustomDetailReportType>"
                            "<ReportDateMacro>ThisYear</ReportDateMacro><SummarizeRowsBy>TotalOnly</SummarizeRowsBy>"
                            "<IncludeColumn>Date</IncludeColumn><IncludeColumn>Amount</IncludeColumn></CustomDetailReportQueryRq>");
    EXPECT_EQ(answer->Status(), 0);
    EXPECT_STREQ(answer->Response().child("ReportRet").child_value("NumRows"), "0");
}

}  // namespace
}  // namespace qbsandbox
