// Unit-of-measure sets against a scripted QuickBooks: the status queries
// the preferences and the exporter count on, a set's base and related
// units, its record, and the read-only answers of set and collection.
#include "library/lists/UnitOfMeasureSets.h"

#include <gtest/gtest.h>

#include "library/framework/Errors.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

std::string Unit(std::string_view name, std::string_view abbreviation, std::string_view ratio) {
    return "<RelatedUnit><Name>" + std::string(name) + "</Name><Abbreviation>" + std::string(abbreviation) +
           "</Abbreviation><ConversionRatio>" + std::string(ratio) + "</ConversionRatio></RelatedUnit>";
}

const std::string kCountSet = Ret("UnitOfMeasureSet", "U-1", "Count",
                                  "<IsActive>true</IsActive><UnitOfMeasureType>Count</UnitOfMeasureType>"
                                  "<BaseUnit><Name>Each</Name><Abbreviation>ea</Abbreviation></BaseUnit>" +
                                      Unit("Pair", "pr", "2") + Unit("Dozen", "dz", "12") + Unit("Box", "bx", "24.5") +
                                      "<DefaultUnit><UnitUsedFor>Sales</UnitUsedFor><Unit>Box</Unit></DefaultUnit>");

class UnitOfMeasureSetsTest : public ::testing::Test {
protected:
    ScriptedQuickBooks qb;
    std::shared_ptr<UnitOfMeasureSets> sets = std::make_shared<UnitOfMeasureSets>();
};

TEST_F(UnitOfMeasureSetsTest, StatusQueriesEmptyTheListAndCountWhatTheyFind) {
    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", kCountSet)));
    EXPECT_EQ(sets->GetAll(), 1);
    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", "", 1, "A query request did not find a matching object")));
    EXPECT_EQ(sets->GetActive(), 0);
    EXPECT_EQ(qb.LastBody(), "<UnitOfMeasureSetQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly</ActiveStatus>"
                             "</UnitOfMeasureSetQueryRq>");
    EXPECT_EQ(sets->Count(), 0);
    EXPECT_EQ(sets->Errors()->Count(), 0);

    // A refusal is an entry in Errors, never a raise, and leaves the list empty.
    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", kCountSet)));
    sets->GetAll();
    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", "", 3250, "This feature is not enabled")));
    EXPECT_EQ(sets->GetAll(), 0);
    EXPECT_EQ(sets->Count(), 0);
    ASSERT_EQ(sets->Errors()->Count(), 1);
    EXPECT_EQ(sets->Errors()->Item(1)->Number(), 3250u);
}

// Whether the company keeps a set is asked once; a caller's reload, or a
// refusal, makes the next question ask QuickBooks again.
TEST_F(UnitOfMeasureSetsTest, TheCompanysSetsAreAskedForOnceUntilTheListIsReloaded) {
    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", "", 3250, "This feature is not enabled")));
    EXPECT_FALSE(sets->CompanyHasSets());
    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", kCountSet)));
    EXPECT_TRUE(sets->CompanyHasSets());
    EXPECT_TRUE(sets->CompanyHasSets());
    EXPECT_EQ(qb.Requests().size(), 2u);
    EXPECT_EQ(qb.LastBody(), "<UnitOfMeasureSetQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus>"
                             "</UnitOfMeasureSetQueryRq>");

    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", "", 1, "A query request did not find a matching object")));
    EXPECT_EQ(sets->GetActive(), 0);
    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", "", 1, "A query request did not find a matching object")));
    EXPECT_FALSE(sets->CompanyHasSets());
    EXPECT_FALSE(sets->CompanyHasSets());
    EXPECT_EQ(qb.Requests().size(), 4u);
}

TEST_F(UnitOfMeasureSetsTest, ASetHoldsItsBaseUnitAndItsRelatedUnitsInOrder) {
    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", kCountSet + Ret("UnitOfMeasureSet", "U-2", "Weight"))));
    ASSERT_EQ(sets->GetAll(), 2);
    auto set = sets->Member("count");
    EXPECT_EQ(set->UnitOfMeasureType(), "Count");
    EXPECT_EQ(set->BaseUnitName(), "Each");
    EXPECT_EQ(set->BaseUnitAbbreviation(), "ea");
    auto units = set->RelatedUnits();
    ASSERT_EQ(units->Count(), 3);
    EXPECT_EQ(units->Item(1)->Name, "Pair");
    EXPECT_EQ(units->Item(2)->Abbreviation, "dz");
    EXPECT_DOUBLE_EQ(units->Item(3)->ConversionRatio, 24.5);
    EXPECT_THROW(units->Item("Pair"), Error);  // by position only

    auto none = sets->Member(2)->RelatedUnits();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
    sets->Member(2)->SetRelatedUnits(nullptr);
    EXPECT_NE(sets->Member(2)->RelatedUnits(), nullptr);

    // A second record parsed into the set replaces its units and its base
    // unit, which that record lacks.
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(Ret("UnitOfMeasureSet", "U-1", "Count", Unit("Case", "cs", "48"))));
    set->FromDom(doc.RootElement());
    ASSERT_EQ(set->RelatedUnits()->Count(), 1);
    EXPECT_EQ(set->RelatedUnits()->Item(1)->Name, "Case");
    EXPECT_EQ(set->BaseUnitName(), "");
}

TEST_F(UnitOfMeasureSetsTest, TheRecordAndTheReadOnlyAnswers) {
    qb.Answer(Response(Rs("UnitOfMeasureSetQueryRs", kCountSet)));
    sets->GetAll();
    auto set = sets->Member(1);
    xmlBldr b;
    set->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<ListID>U-1</ListID><TimeCreated>2024-03-01</TimeCreated><TimeModified>2024-03-02"
                        "</TimeModified><EditSequence>1709316900</EditSequence><Name>Count</Name><FullName>Count"
                        "</FullName><IsActive>true</IsActive>");
    b.Clear();
    set->XMLInsert(b);
    EXPECT_EQ(b.Text(), "<Name>Count</Name><IsActive>1</IsActive>");
    try {
        set->XMLModify(b);
        FAIL() << "modified";
    } catch (const Error& e) {
        EXPECT_EQ(e.Source(), "Quadrel: UnitOfMeasureSet");
        EXPECT_EQ(e.Description(), "XMLModify not allowed");
    }

    yxList& list = *sets;
    EXPECT_EQ(list.ListType(), 0);
    sets->Errors()->Add(1, "", "kept");
    EXPECT_EQ(list.Commit(), 0);
    EXPECT_EQ(sets->Errors()->Count(), 1);
    EXPECT_TRUE(list.Validate());

    // A set a client makes is in none of the three states and has no name.
    UnitOfMeasureSet made;
    EXPECT_EQ(made.ObjectState(), 0);
    EXPECT_TRUE(made.IsActive());
    EXPECT_EQ(made.Sublevel(), 0);
    EXPECT_FALSE(made.Validate());
    EXPECT_EQ(made.Errors()->Item(1)->Number(), 0x800403F4u);

    uomRelatedUnits units;
    auto first = units.Add();
    auto second = units.Add();
    EXPECT_EQ(units.Count(), 2);
    EXPECT_NE(first, second);
    EXPECT_EQ(units.AddObject(std::make_shared<uomRelatedUnit>()), 3);
}

}  // namespace
}  // namespace quadrel
