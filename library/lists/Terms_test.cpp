// Payment terms: the due and discount dates of both kinds, queries by kind,
// the typed adds and the cast, the delete by kind, and what a stored term
// refuses.
#include "library/lists/Terms.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "library/framework/Errors.h"
#include "library/lists/ShipMethods.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/error/testing/RaisedError.h"

namespace quadrel {
namespace {

using testing::RaisedBy;
using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

OleDate Day(int year, int month, int day, int hour = 0, int minute = 0) {
    return OleDate::FromParts(year, month, day, hour, minute);
}

class TermsTest : public ::testing::Test {
protected:
    TermsTest() { testing::MakeMaster(*terms); }

    // A term of either kind parsed from its record (Clean).
    template <class T>
    static std::shared_ptr<T> Parsed(std::string_view kind, std::string_view more) {
        platform::XmlDocument d;
        EXPECT_TRUE(d.LoadXml(Ret(kind, "1-1", "T", more)));
        auto term = std::make_shared<T>();
        term->FromDom(d.RootElement());
        return term;
    }

    ScriptedQuickBooks qb;
    std::shared_ptr<Terms> terms = std::make_shared<Terms>();
};

// --- dates -------------------------------------------------------------------------------

TEST_F(TermsTest, StandardDatesCountDaysFromThePostingDateAndKeepItsTime) {
    const struct {
        const char* days;
        const char* discount_days;
        OleDate posted, due, discount;
    } cases[] = {
        {"30", "10", Day(2024, 1, 15), Day(2024, 2, 14), Day(2024, 1, 25)},
        {"0", "0", Day(2024, 1, 15), Day(2024, 1, 15), OleDate{}},
        {"30", "10", Day(2024, 1, 15, 9, 30), Day(2024, 2, 14, 9, 30), Day(2024, 1, 25, 9, 30)},
        {"-5", "0", Day(2024, 3, 2), Day(2024, 2, 26), OleDate{}},
    };
    for (const auto& c : cases) {
        StandardTerm term;
        term.SetDueDays(c.days);
        term.SetDiscountDays(c.discount_days);
        yxTerm& as_term = term;
        EXPECT_EQ(as_term.CalculateDueDate(c.posted), c.due) << c.days;
        EXPECT_EQ(as_term.CalculateDiscountDate(c.posted), c.discount) << c.discount_days;
        EXPECT_FALSE(as_term.IsDateDriven());
    }
}

TEST_F(TermsTest, DateDrivenDueDatesMoveToTheNextMonthAndStopAtItsLastDay) {
    const struct {
        std::int16_t day, next_month_days;
        OleDate posted, due;
    } cases[] = {
        {10, 5, Day(2024, 1, 3), Day(2024, 1, 10)},
        {10, 5, Day(2024, 1, 6), Day(2024, 2, 10)},
        {10, 5, Day(2024, 1, 10), Day(2024, 2, 10)},
        {10, 5, Day(2024, 12, 20), Day(2025, 1, 10)},
        {10, 3, Day(2024, 1, 7), Day(2024, 1, 10)},  // exactly 3 days left
        {31, 0, Day(2024, 2, 10), Day(2024, 2, 29)},
        {31, 0, Day(2023, 2, 10), Day(2023, 2, 28)},
        {31, 0, Day(2024, 4, 5), Day(2024, 4, 30)},
        {31, 0, Day(2024, 1, 15), Day(2024, 1, 31)},
        {31, 0, Day(2024, 1, 31, 17, 45), Day(2024, 1, 31)},  // no time of day in the result
        {31, 3, Day(2024, 1, 29), Day(2024, 2, 29)},
        {15, 5, Day(2024, 4, 1), Day(2024, 4, 15)},
    };
    for (const auto& c : cases) {
        DateDrivenTerm term;
        term.SetDayOfMonthDue(c.day);
        term.SetDueNextMonthDays(c.next_month_days);
        EXPECT_EQ(term.CalculateDueDate(c.posted), c.due) << c.day << "/" << c.next_month_days << " posted "
                                                          << c.posted.Days();
        EXPECT_EQ(term.DayOfMonthDue(), c.day);
        EXPECT_TRUE(static_cast<yxTerm&>(term).IsDateDriven());
    }
}

// The discount day of the posting month while it has not passed, else of
// the next month, at most the month's last day; no discount date without a
// discount day.
TEST_F(TermsTest, DateDrivenDiscountDatesFallOnTheNextDiscountDay) {
    const struct {
        std::int16_t discount_day;
        OleDate posted, discount;
    } cases[] = {
        {5, Day(2024, 1, 3, 8), Day(2024, 1, 5)},
        {5, Day(2024, 1, 5), Day(2024, 1, 5)},
        {5, Day(2024, 1, 6), Day(2024, 2, 5)},
        {5, Day(2024, 12, 28), Day(2025, 1, 5)},
        {31, Day(2024, 4, 5), Day(2024, 4, 30)},
        {31, Day(2024, 1, 31, 12), Day(2024, 1, 31)},
        {30, Day(2024, 2, 29, 9), Day(2024, 2, 29)},
        {29, Day(2023, 3, 1), Day(2023, 3, 29)},
        {30, Day(2024, 1, 31), Day(2024, 2, 29)},
        {0, Day(2024, 1, 3), OleDate{}},
    };
    for (const auto& c : cases) {
        DateDrivenTerm term;
        term.SetDiscountDayOfMonth(c.discount_day);
        term.SetDiscountPercent(Amount::FromWhole(2));
        EXPECT_EQ(term.CalculateDiscountDate(c.posted), c.discount) << c.discount_day << " " << c.posted.Days();
        EXPECT_EQ(term.DiscountPercent(), Amount::FromWhole(2));
    }
}

TEST_F(TermsTest, ADateBeyondTheCalendarIsAnOverflow) {
    StandardTerm term;
    term.SetDueDays("30");
    EXPECT_EQ(RaisedBy([&] { term.CalculateDueDate(Day(9999, 12, 15)); }).Number(), platform_errors::kOverflow);
}

// --- queries and loading ---------------------------------------------------------------------

TEST_F(TermsTest, QueriesAskForOneKindOrBoth) {
    const struct {
        std::int32_t type;
        bool active;
        const char* body;
    } cases[] = {
        {qbTerms, false, "<TermsQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></TermsQueryRq>"},
        {qbStandardTerms, false,
         "<StandardTermsQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></StandardTermsQueryRq>"},
        {qbDateDrivenTerms, true,
         "<DateDrivenTermsQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly</ActiveStatus>"
         "</DateDrivenTermsQueryRq>"},
    };
    for (const auto& c : cases) {
        qb.Answer(Response(Rs("TermsQueryRs", "")));
        c.active ? terms->GetActive(c.type) : terms->GetAll(c.type);
        EXPECT_EQ(qb.LastBody(), c.body);
    }

    qb.Answer(Response(Rs("DateDrivenTermsQueryRs", "", 0, "Status OK", "")));
    terms->GetByNameRange("A", "M", qbDateDrivenTerms, 10);
    EXPECT_EQ(qb.LastBody(), "<DateDrivenTermsQueryRq><MaxReturned>10</MaxReturned><NameRangeFilter><FromName>A"
                             "</FromName><ToName>M</ToName></NameRangeFilter></DateDrivenTermsQueryRq>");
    // A modified-date query is over both kinds, whatever kind is named.
    qb.Answer(Response(Rs("TermsQueryRs", "", 0, "Status OK", "")));
    terms->GetByDateSpan(Day(2024, 1, 1), Day(2024, 2, 1), 0, {}, qbStandardTerms);
    EXPECT_EQ(qb.LastBody().substr(0, 32), "<TermsQueryRq><FromModifiedDate>");
}

TEST_F(TermsTest, AnUnknownKindRaisesBeforeAnythingIsSent) {
    qb.Answer(Response(Rs("TermsQueryRs", Ret("StandardTerms", "1-1", "Net 30"))));
    terms->GetAll();
    ASSERT_EQ(terms->Count(), 1);

    const Error e = RaisedBy([&] { terms->GetAll(3); });
    EXPECT_EQ(e.Number(), 0x800403EBu);
    EXPECT_EQ(e.Source(), "Quadrel: Terms");
    EXPECT_EQ(e.Description(), "Bad type in GetByType");
    EXPECT_EQ(terms->Count(), 0);  // the status queries empty the list first

    qb.Answer(Response(Rs("TermsQueryRs", Ret("StandardTerms", "1-1", "Net 30"))));
    terms->GetAll();
    EXPECT_EQ(RaisedBy([&] { terms->GetByNameMatch("N", 1, 5); }).Description(), "Bad type in GetByType");
    EXPECT_EQ(terms->Count(), 1);  // a filter query keeps them
    EXPECT_EQ(qb.Requests().size(), 2u);
}

TEST_F(TermsTest, AMixedAnswerLoadsEachKindAsItsClass) {
    qb.Answer(Response(Rs("TermsQueryRs",
                          Ret("StandardTerms", "1-1", "Net 30", "<IsActive>true</IsActive><StdDueDays>30</StdDueDays>"
                                                                "<StdDiscountDays>10</StdDiscountDays><DiscountPct>2.00"
                                                                "</DiscountPct>") +
                              Ret("DateDrivenTerms", "2-1", "15th",
                                  "<IsActive>false</IsActive><DayOfMonthDue>15</DayOfMonthDue><DueNextMonthDays>5"
                                  "</DueNextMonthDays><Novelty>x</Novelty>"))));
    EXPECT_EQ(terms->GetAll(), 2);

    const auto standard = std::get<std::shared_ptr<StandardTerm>>(Terms::CastObject(terms->Item(1)));
    EXPECT_EQ(standard.get(), terms->Item(1).get());
    EXPECT_EQ(standard->DueDays(), "30");
    EXPECT_EQ(standard->DiscountDays(), "10");
    EXPECT_EQ(standard->DiscountPercent(), Amount::FromWhole(2));
    EXPECT_EQ(standard->ObjectState(), ywObjectStateClean);

    const auto date_driven = std::get<std::shared_ptr<DateDrivenTerm>>(Terms::CastObject(terms->Item("15TH")));
    EXPECT_EQ(date_driven->DayOfMonthDue(), 15);
    EXPECT_EQ(date_driven->DueNextMonthDays(), 5);
    EXPECT_FALSE(date_driven->IsActive());

    for (const std::shared_ptr<yxListObject>& not_a_term :
         {std::shared_ptr<yxListObject>(), std::shared_ptr<yxListObject>(std::make_shared<ShipMethod>())}) {
        const Error e = RaisedBy([&] { Terms::CastObject(not_a_term); });
        EXPECT_EQ(e.Number(), 0x80042710u);
        EXPECT_EQ(e.Source(), "Terms:CastObject");
        EXPECT_EQ(e.Description(), "Object specified is not a Term class");
    }
}

TEST_F(TermsTest, ARecordOfNeitherKindIsAnUnknownTerm) {
    qb.Answer(Response(Rs("TermsQueryRs", Ret("StandardTerms", "1-1", "Net 30") + Ret("ShipMethod", "2-1", "UPS"))));
    const Error e = RaisedBy([&] { terms->GetAll(); });
    EXPECT_EQ(e.Source(), "Quadrel: Terms");
    EXPECT_EQ(e.Description(), "Unknown Term");
    EXPECT_EQ(terms->Count(), 1);
}

TEST_F(TermsTest, AFetchByNameAsksOverBothKinds) {
    qb.Answer(Response(Rs("TermsQueryRs", Ret("DateDrivenTerms", "2-1", "15th"))));
    auto found = terms->GetByFullName("15th");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(qb.LastBody(), "<TermsQueryRq requestID = \"1\"><FullName>15th</FullName></TermsQueryRq>");
    EXPECT_TRUE(found->ObjectType() == 25);
    EXPECT_EQ(terms->GetByFullName("15TH"), found);  // held: no request
    EXPECT_EQ(qb.Requests().size(), 1u);
}

// The mirror's table is the kind asked for; "Terms" where an answer may
// hold both kinds.
TEST_F(TermsTest, ADatabasePathHandsTheAnswerOverUnderTheKindsTable) {
    std::vector<std::string> tables;
    RegisterQueryMirror([&](platform::XmlNode, std::string_view, std::string_view table) {
        tables.emplace_back(table);
    });
    const struct {
        std::function<void()> query;
    } cases[] = {
        {[&] { terms->GetAll(qbStandardTerms, 0, "ADOCON"); }},
        {[&] { terms->GetActive(qbDateDrivenTerms, 0, "ADOCON"); }},
        {[&] { terms->GetByNameRange("A", "Z", qbTerms, 0, "ADOCON"); }},
        {[&] { EXPECT_EQ(terms->GetByFullName("Net 30", "ADOCON"), nullptr); }},
    };
    for (const auto& c : cases) {
        qb.Answer(Response(Rs("TermsQueryRs", Ret("StandardTerms", "1-1", "Net 30"))));
        c.query();
    }
    RegisterQueryMirror(nullptr);
    EXPECT_EQ(tables, (std::vector<std::string>{"StandardTerms", "DateDrivenTerms", "Terms", "Terms"}));
    EXPECT_EQ(terms->Count(), 0);
}

// --- adds and commits --------------------------------------------------------------------------

TEST_F(TermsTest, TheAddsWriteEachKindsBody) {
    auto standard = terms->AddStandard("Net 30", true, 30);
    auto date_driven = terms->AddDateDriven("15th", 15, true, 0, Amount{}, 5);
    auto bare = terms->AddStandard("Bare");
    EXPECT_EQ(standard->ObjectState(), ywObjectStateNew);

    const struct {
        yxBase& term;
        const char* body;
    } cases[] = {
        {*standard, "<Name>Net 30</Name><IsActive>true</IsActive><StdDueDays>30</StdDueDays>"},
        {*date_driven, "<Name>15th</Name><IsActive>1</IsActive><DayOfMonthDue>15</DayOfMonthDue><DueNextMonthDays>5"
                       "</DueNextMonthDays>"},
        {*bare, "<Name>Bare</Name><IsActive>true</IsActive>"},
    };
    for (const auto& c : cases) {
        xmlBldr b;
        c.term.XMLInsert(b);
        EXPECT_EQ(b.Text(), c.body);
    }

    // The record form writes every field, zeros too.
    xmlBldr record;
    bare->XMLQueryRs(record);
    EXPECT_EQ(record.Text(), "<ListID></ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified>"
                             "<EditSequence></EditSequence><Name>Bare</Name><IsActive>1</IsActive><StdDueDays>0"
                             "</StdDueDays><StdDiscountDays>0</StdDiscountDays><DiscountPct>0.00</DiscountPct>");

    // One name space for both kinds, letter case ignored.
    EXPECT_THROW(terms->AddDateDriven("NET 30", 1), Error);
    EXPECT_EQ(terms->Count(), 3);

    Terms client_made;
    EXPECT_EQ(RaisedBy([&] { client_made.AddStandard("X"); }).Number(), 0x800403FDu);
}

TEST_F(TermsTest, ACommitSendsEachNewTermAsItsKind) {
    terms->AddStandard(std::string(32, 'x'));  // fails validation
    auto standard = terms->AddStandard("Net 30", true, 30);
    auto date_driven = terms->AddDateDriven("15th", 15);
    qb.Answer(Response(Rs("StandardTermsAddRs", Ret("StandardTerms", "8-1", "Net 30"), 0, "Status OK", "2") +
                       Rs("DateDrivenTermsAddRs", Ret("DateDrivenTerms", "9-1", "15th"), 0, "Status OK", "3")));
    EXPECT_EQ(RaisedBy([&] { terms->Commit(); }).Number(), 0x800403FFu);
    EXPECT_EQ(qb.LastBody(), "<StandardTermsAddRq requestID = \"2\"><StandardTermsAdd><Name>Net 30</Name><IsActive>"
                             "true</IsActive><StdDueDays>30</StdDueDays></StandardTermsAdd></StandardTermsAddRq>"
                             "<DateDrivenTermsAddRq requestID = \"3\"><DateDrivenTermsAdd><Name>15th</Name><IsActive>"
                             "1</IsActive><DayOfMonthDue>15</DayOfMonthDue></DateDrivenTermsAdd>"
                             "</DateDrivenTermsAddRq>");
    ASSERT_EQ(terms->Errors()->Count(), 1);
    EXPECT_EQ(terms->Errors()->Item(1)->Number(), 0x800403F3u);
    EXPECT_EQ(standard->ListID(), "8-1");
    EXPECT_EQ(date_driven->ObjectState(), ywObjectStateClean);

    // A stored term is never modified.
    ListObjectAccess::SetObjectState(*standard, ywObjectStateDirty);
    const Error e = RaisedBy([&] { terms->Commit(standard); });
    EXPECT_EQ(e.Source(), "Quadrel: Terms");
    EXPECT_EQ(e.Description(), "Modify not allowed");
}

TEST_F(TermsTest, AStoredTermRefusesEveryChange) {
    auto standard = Parsed<StandardTerm>("StandardTerms", "<StdDueDays>30</StdDueDays>");
    const Error e = RaisedBy([&] { standard->SetDueDays("45"); });
    EXPECT_EQ(e.Number(), 0x800403EAu);
    EXPECT_EQ(e.Source(), "StandardTerms");
    EXPECT_EQ(e.Description(), "Field cannot be modified");
    EXPECT_EQ(standard->DueDays(), "30");

    auto date_driven = Parsed<DateDrivenTerm>("DateDrivenTerms", "");
    EXPECT_EQ(RaisedBy([&] { date_driven->SetDayOfMonthDue(3); }).Source(), "DateDrivenTerms");
    EXPECT_EQ(Parsed<StandardTerm>("StandardTerms", "")->DueDays(), "0");

    xmlBldr b;
    const Error modify = RaisedBy([&] { standard->XMLModify(b); });
    EXPECT_EQ(modify.Source(), "Quadrel: StandardTerms");
    EXPECT_EQ(modify.Description(), "XMLModify not supported");
    EXPECT_EQ(FrameworkAccess::ListObjectXMLModify(*date_driven, b), 0);
    EXPECT_EQ(b.Text(), "");
    EXPECT_EQ(standard->Children(), nullptr);
    EXPECT_EQ(standard->Parent(), "");
}

TEST_F(TermsTest, ValidationChecksTheNameOfNewTermsOnly) {
    const struct {
        std::size_t length;
        std::uint32_t error;
    } cases[] = {{31, 0}, {32, 0x800403F5u}, {0, 0x800403F4u}};
    for (const auto& c : cases) {
        Terms list;
        testing::MakeMaster(list);
        auto term = list.AddDateDriven(std::string(c.length, 'd'), 1);
        EXPECT_EQ(term->Validate(), c.error == 0) << c.length;
        if (c.error) {
            ASSERT_EQ(term->Errors()->Count(), 1);
            EXPECT_EQ(term->Errors()->Item(1)->Number(), c.error);
        }
    }
    EXPECT_TRUE(Parsed<StandardTerm>("StandardTerms", "")->Validate());
}

// --- delete ---------------------------------------------------------------------------------------

TEST_F(TermsTest, ADeleteNamesTheKind) {
    for (std::int32_t bad : {0, 3}) {
        const Error e = RaisedBy([&] { terms->Delete("8-1", bad); });
        EXPECT_EQ(e.Number(), 0x8004076Cu);
        EXPECT_EQ(e.Source(), "Terms");
        EXPECT_EQ(e.Description(), "Invalid terms type specified");
    }
    EXPECT_TRUE(qb.Requests().empty());

    qb.Answer(Response(Rs("TermsQueryRs", Ret("StandardTerms", "8-1", "Net 30"))));
    qb.Answer(Response(Rs("ListDelRs", "")));
    EXPECT_EQ(terms->Delete("8-1", qbStandardTerms), 0);
    EXPECT_EQ(qb.LastBody(), "<ListDelRq requestID = \"1\"><ListDelType>StandardTerms</ListDelType><ListID>8-1"
                             "</ListID></ListDelRq>");
    EXPECT_EQ(terms->Count(), 0);

    qb.Answer(Response(Rs("TermsQueryRs", "", 1, "not found")));
    qb.Answer(Response(Rs("ListDelRs", "", 3120, "Object not found")));
    const Error refused = RaisedBy([&] { terms->Delete("9-1", qbDateDrivenTerms); });
    EXPECT_EQ(refused.Number(), 0x80040402u);
    EXPECT_EQ(refused.Source(), "Terms");
    EXPECT_NE(qb.LastBody().find("<ListDelType>DateDrivenTerms</ListDelType>"), std::string::npos);
}

}  // namespace
}  // namespace quadrel
