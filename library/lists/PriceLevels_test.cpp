// Price levels and their per-item prices: the type switch of the bodies,
// the state a change of the level or of one of its prices leaves, the
// modify and its version gate, re-reading a level, and references of list
// type 55.
#include "library/engine/ListRefAccess.h"
#include "library/lists/PriceLevels.h"

#include <gtest/gtest.h>

#include "library/engine/ListRefs.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/Company.h"
#include "platform/error/testing/RaisedError.h"

namespace quadrel {
namespace {

using testing::RaisedBy;
using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

// The ListID is the item name behind "I-", so Widget gets I-Widget and a test can tell the two
// halves of the reference apart. The caller picks the price element, CustomPrice or
// CustomPricePercent.
std::string PerItemRet(std::string_view item, std::string_view price_element, std::string_view price) {
    return "<PriceLevelPerItemRet><ItemRef><ListID>I-" + std::string(item) + "</ListID><FullName>" +
           std::string(item) + "</FullName></ItemRef><" + std::string(price_element) + ">" + std::string(price) +
           "</" + std::string(price_element) + "></PriceLevelPerItemRet>";
}

// CurrencyRef has no row in PriceLevel::Fields; it is here so that loading also covers a child
// element the table does not know.
std::string PerItemLevel(std::string_view id, std::string_view name, std::string_view entries) {
    return Ret("PriceLevel", id, name,
               "<IsActive>true</IsActive><PriceLevelType>PerItem</PriceLevelType>" + std::string(entries) +
                   "<CurrencyRef><FullName>US Dollar</FullName></CurrencyRef>");
}

const std::string kFixedLevel = Ret("PriceLevel", "7-1", "Wholesale",
                                    "<IsActive>true</IsActive><PriceLevelType>FixedPercentage</PriceLevelType>"
                                    "<PriceLevelFixedPercentage>-10.0</PriceLevelFixedPercentage>");

class PriceLevelsTest : public ::testing::Test {
protected:
    // Add is refused with 0x800403FD on a collection that is not the master, so the fixture makes
    // its own one before a test runs.
    PriceLevelsTest() { testing::MakeMaster(*levels); }

    // The answer is queued before GetAll asks for it. This query is the one request that the later
    // checks for a request count of 1 allow.
    void Load(const std::string& records) {
        qb.Answer(Response(Rs("PriceLevelQueryRs", records)));
        levels->GetAll();
    }
    // Writes the add body into a builder of its own, so the text can be compared without sending
    // anything.
    static std::string AddBody(PriceLevel& level) {
        xmlBldr b;
        level.XMLInsert(b);
        return b.Text();
    }

    ScriptedQuickBooks qb;
    std::shared_ptr<PriceLevels> levels = std::make_shared<PriceLevels>();
};

// --- bodies -------------------------------------------------------------------------------

TEST_F(PriceLevelsTest, TheTypeChoosesThePercentageOrThePerItemPrices) {
    auto fixed = levels->Add("Fixed", true, "FixedPercentage", 12.5);
    // The entry is held by the level but must not show in the body, because the type is
    // "FixedPercentage".
    fixed->PriceLevelsPerItem()->Add("Widget", 3);
    EXPECT_EQ(AddBody(*fixed), "<Name>Fixed</Name><IsActive>1</IsActive><PriceLevelFixedPercentage>12.5"
                               "</PriceLevelFixedPercentage>");

    auto per_item = levels->Add("Per item", false, "PerItem", 12.5);
    EXPECT_EQ(per_item->PriceLevelFixedPercentage(), 0.0);  // only a fixed level takes the percentage
    // An adjustment wins over the price: with 5 percent of "Cost" set, the price of 0 is not
    // written. The next two entries have no adjustment and fall through to CustomPrice, padded to
    // seven digits and five decimals, so 12.5 becomes 0000012.50000. The last one names no item
    // and gets no ItemRef.
    per_item->PriceLevelsPerItem()->Add("Widget", 0, 5, "Cost");
    per_item->PriceLevelsPerItem()->Add("Gadget", 12.5);
    per_item->PriceLevelsPerItem()->Add("", 4);
    EXPECT_EQ(AddBody(*per_item),
              "<Name>Per item</Name><IsActive>0</IsActive>"
              "<PriceLevelPerItem><ItemRef><FullName>Widget</FullName></ItemRef><AdjustPercentage>5</AdjustPercentage>"
              "<AdjustRelativeTo>Cost</AdjustRelativeTo></PriceLevelPerItem>"
              "<PriceLevelPerItem><ItemRef><FullName>Gadget</FullName></ItemRef><CustomPrice>0000012.50000"
              "</CustomPrice></PriceLevelPerItem>"
              "<PriceLevelPerItem><CustomPrice>0000004.00000</CustomPrice></PriceLevelPerItem>");

    // Any type but "FixedPercentage" writes the per-item prices: none here.
    EXPECT_EQ(AddBody(*levels->Add("Plain")), "<Name>Plain</Name><IsActive>1</IsActive>");
    // The type is compared exactly. In lower case it is not the fixed type, so Add drops the 3 and
    // the body takes the per-item form, which has no entries to write.
    EXPECT_EQ(AddBody(*levels->Add("Odd", true, "fixedpercentage", 3)), "<Name>Odd</Name><IsActive>1</IsActive>");
}

TEST_F(PriceLevelsTest, APriceReadAsAPercentageIsWrittenAsOne) {
    // The element name decides the kind of price: "15%" under CustomPricePercent is read as 15
    // with the percent flag set, and goes out as 15 without the sign.
    Load(PerItemLevel("5-1", "Retail", PerItemRet("Widget", "CustomPricePercent", "15%") +
                                           PerItemRet("Gadget", "CustomPrice", "19.99999")));
    auto level = levels->Member("Retail");
    const auto& entries = *level->PriceLevelsPerItem();
    ASSERT_EQ(entries.Count(), 2);
    EXPECT_TRUE(entries.Item("Widget")->CustomPriceIsPercent());
    EXPECT_EQ(entries.Item("Widget")->CustomPrice(), 15.0);
    EXPECT_EQ(entries.Item(2)->ItemRef()->ListID(), "I-Gadget");
    // Both references were read with a ListID and a FullName, and only the FullName is written, as
    // it comes first in the choice.
    EXPECT_EQ(AddBody(*level),
              "<Name>Retail</Name><IsActive>1</IsActive>"
              "<PriceLevelPerItem><ItemRef><FullName>Widget</FullName></ItemRef><CustomPricePercent>15"
              "</CustomPricePercent></PriceLevelPerItem>"
              "<PriceLevelPerItem><ItemRef><FullName>Gadget</FullName></ItemRef><CustomPrice>0000019.99999"
              "</CustomPrice></PriceLevelPerItem>");

    // Renaming the item keeps the ListID in the reference.
    entries.Item(1)->SetItem("Widget Pro");
    EXPECT_EQ(entries.Item(1)->ItemRef()->ListID(), "I-Widget");
    EXPECT_EQ(entries.Item(1)->Item(), "Widget Pro");
}

TEST_F(PriceLevelsTest, TheRecordFormLeavesOutTypeAndPrices) {
    Load(kFixedLevel);
    xmlBldr b;
    levels->Member(1)->XMLQueryRs(b);
    // The record form writes the flag as "true" where the add body has 1. The percentage is
    // missing because its codec writes nothing for kRet, and FullName is empty although the level
    // has a name.
    EXPECT_EQ(b.Text(), "<ListID>7-1</ListID><TimeCreated>2024-03-01</TimeCreated><TimeModified>2024-03-02"
                        "</TimeModified><EditSequence>1709316900</EditSequence><Name>Wholesale</Name><FullName>"
                        "</FullName><IsActive>true</IsActive>");
}

// --- state and the modify ---------------------------------------------------------------------

TEST_F(PriceLevelsTest, AChangedPercentageIsSentAsAModifyWithoutTheName) {
    Load(kFixedLevel);
    auto level = levels->Member(1);
    EXPECT_EQ(level->PriceLevelType(), "FixedPercentage");
    EXPECT_EQ(level->PriceLevelFixedPercentage(), -10.0);
    EXPECT_EQ(levels->Commit(), 0);  // reading changes nothing
    // The one request is the query of Load; the commit found the level Clean and added none.
    EXPECT_EQ(qb.Requests().size(), 1u);
    EXPECT_EQ(level->ObjectState(), ywObjectStateClean);

    level->SetPriceLevelFixedPercentage(-12.5);
    EXPECT_EQ(level->ObjectState(), ywObjectStateDirty);
    // The scripted answer still carries -10.0, not the -12.5 just sent. The test looks at the
    // request and at the Clean state after it, not at the percentage.
    qb.Answer(Response(Rs("PriceLevelModRs", kFixedLevel)));
    EXPECT_EQ(levels->Commit(), 0);
    EXPECT_EQ(qb.LastBody(), "<PriceLevelModRq requestID = \"1\"><PriceLevelMod><ListID>7-1</ListID><EditSequence>"
                             "1709316900</EditSequence><IsActive>1</IsActive><PriceLevelFixedPercentage>-12.5"
                             "</PriceLevelFixedPercentage></PriceLevelMod></PriceLevelModRq>");
    EXPECT_EQ(level->ObjectState(), ywObjectStateClean);

    // The active flag is a change of its own.
    level->SetIsActive(false);
    EXPECT_EQ(level->ObjectState(), ywObjectStateDirty);
}

TEST_F(PriceLevelsTest, BeforeQbxml4TheModifyIsRefusedAndNothingIsSent) {
    Load(kFixedLevel);
    Session().SessionVersion = Amount::FromWhole(3);
    // Sets the type the level already has. The setter marks the level Dirty without comparing,
    // which is enough to make the commit try a modify.
    levels->Member(1)->SetPriceLevelType("FixedPercentage");
    const Error e = RaisedBy([&] { levels->Commit(); });
    EXPECT_EQ(e.Number(), 0x800403EDu);
    EXPECT_EQ(e.Source(), "Quadrel");
    // The error is raised while the modify body is being built, so the query of Load remains the
    // only request.
    EXPECT_EQ(qb.Requests().size(), 1u);
}

TEST_F(PriceLevelsTest, PerItemPricesMakeAStoredLevelDirtyOnlyWhenTheyChange) {
    // The second level has no entries at all, which covers the reset of the list when a record
    // brings none: it must end Clean as well, or the first Add could not turn it Dirty.
    Load(PerItemLevel("5-1", "Retail", PerItemRet("Widget", "CustomPrice", "10.00")) +
         PerItemLevel("6-1", "Empty", ""));
    auto retail = levels->Member("Retail");
    auto empty = levels->Member("Empty");
    EXPECT_EQ(retail->PriceLevelsPerItem()->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(retail->PriceLevelsPerItem()->Item(1)->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(levels->Commit(), 0);
    EXPECT_EQ(qb.Requests().size(), 1u);  // unchanged levels send nothing

    // No setter of the level is called here. The change is seen from below: the entry turns Dirty,
    // the list answers Dirty for it, and the level answers Dirty for the list.
    retail->PriceLevelsPerItem()->Item(1)->SetCustomPrice(11);
    empty->PriceLevelsPerItem()->Add("Gadget", 7);
    EXPECT_EQ(retail->ObjectState(), ywObjectStateDirty);
    EXPECT_EQ(empty->ObjectState(), ywObjectStateDirty);
    // Both modifies travel in one message, so a single answer holds two responses, numbered "1"
    // and "2" for the two levels.
    qb.Answer(Response(Rs("PriceLevelModRs", PerItemLevel("5-1", "Retail", PerItemRet("Widget", "CustomPrice", "11.00")),
                          0, "Status OK", "1") +
                       Rs("PriceLevelModRs", PerItemLevel("6-1", "Empty", PerItemRet("Gadget", "CustomPrice", "7.00")),
                          0, "Status OK", "2")));
    EXPECT_EQ(levels->Commit(), 0);
    const std::string body = qb.LastBody();
    EXPECT_NE(body.find("<ListID>5-1</ListID><EditSequence>1709316900</EditSequence><IsActive>1</IsActive>"
                        "<PriceLevelPerItem><ItemRef><FullName>Widget</FullName></ItemRef><CustomPrice>0000011.00000"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("<FullName>Gadget</FullName></ItemRef><CustomPrice>0000007.00000"), std::string::npos) << body;
    // Searches for the level's own Name element; the FullName elements of the items do not match
    // this text.
    EXPECT_EQ(body.find("<Name>"), std::string::npos);

    // The answers replace the prices held: no duplicate, all Clean again.
    ASSERT_EQ(empty->PriceLevelsPerItem()->Count(), 1);
    // Gadget was added without a key, so finding it by name shows that the entry now held came
    // from the answer.
    EXPECT_TRUE(empty->PriceLevelsPerItem()->ItemExists("Gadget"));
    EXPECT_EQ(empty->ObjectState(), ywObjectStateClean);

    // Removing the last entry leaves none that could be Dirty, so the list has to keep the change
    // in its own state.
    retail->PriceLevelsPerItem()->Remove(1);
    EXPECT_EQ(retail->PriceLevelsPerItem()->Count(), 0);
    EXPECT_EQ(retail->ObjectState(), ywObjectStateDirty);
}

TEST_F(PriceLevelsTest, AnAdjustmentWithoutASupportedBaseFailsTheLevel) {
    auto added = levels->Add("Promo", true, "PerItem");
    // "List" is none of the three supported bases, and the adjustment of 5 is not zero, so the
    // check must report this entry by its item name.
    added->PriceLevelsPerItem()->Add("Widget", 0, 5, "List");
    EXPECT_FALSE(added->Validate());
    ASSERT_EQ(added->Errors()->Count(), 1);
    EXPECT_EQ(added->Errors()->Item(1)->Number(), 0x8004076Du);
    EXPECT_EQ(added->Errors()->Item(1)->Field(), "Widget");

    // Also on a stored level whose prices were changed.
    Load(PerItemLevel("5-1", "Retail", PerItemRet("Widget", "CustomPrice", "10.00")));
    // Position 1 is now Retail and not the Promo level added above, which would fail the next
    // check.
    auto stored = levels->Member(1);
    EXPECT_TRUE(stored->Validate());
    // The base is still empty, so a non-zero adjustment alone is enough to fail. The level's
    // stored state stays Clean, which sends Validate through its own branch.
    stored->PriceLevelsPerItem()->Item(1)->SetAdjustPercentage(-5);
    EXPECT_FALSE(stored->Validate());
    EXPECT_EQ(RaisedBy([&] { levels->Commit(); }).Number(), 0x800403FFu);
    // The commit stops at the failed check before anything is sent.
    EXPECT_EQ(qb.Requests().size(), 1u);
    stored->PriceLevelsPerItem()->Item(1)->SetAdjustRelativeTo("StandardPrice");
    EXPECT_TRUE(stored->Validate());
}

TEST_F(PriceLevelsTest, EntriesAreFoundByItemOnlyWhenReadFromQuickBooks) {
    Load(PerItemLevel("5-1", "Retail", PerItemRet("Widget", "CustomPrice", "10.00")));
    auto& entries = *levels->Member(1)->PriceLevelsPerItem();
    auto added = entries.Add("Gadget", 3);
    // Keys ignore case, so "widget" finds the entry read as Widget. Gadget was added by hand and
    // can be reached by its position, 2, but not by name.
    EXPECT_TRUE(entries.ItemExists("widget"));
    EXPECT_FALSE(entries.ItemExists("Gadget"));
    EXPECT_EQ(entries.Item(2), added);
    EXPECT_EQ(added->ObjectState(), ywObjectStateNew);
    EXPECT_THROW(entries.Item(3), Error);

    // The list of a level made by Add stays New.
    auto fresh = levels->Add("Fresh", true, "PerItem");
    fresh->PriceLevelsPerItem()->Add("Widget", 1);
    // This list was never read from a record, so adding to it does not make it Dirty, and the
    // level remains one to add rather than to modify.
    EXPECT_EQ(fresh->PriceLevelsPerItem()->ObjectState(), ywObjectStateNew);
    EXPECT_EQ(fresh->ObjectState(), ywObjectStateNew);
}

// --- queries, rules and references ---------------------------------------------------------------

TEST_F(PriceLevelsTest, QueriesAndTheNameRule) {
    qb.Answer(Response(Rs("PriceLevelQueryRs", kFixedLevel, 0, "Status OK", "")));
    // The record's own modification date, 2024-03-02, lies outside this span. The scripted answer
    // is returned regardless: the test checks the request text and the count, not the filtering.
    EXPECT_EQ(levels->GetByDateSpan(OleDate::FromParts(2024, 1, 1), OleDate::FromParts(2024, 2, 1)), 1);
    EXPECT_EQ(qb.LastBody(), "<PriceLevelQueryRq><FromModifiedDate>2024-01-01T00:00:00</FromModifiedDate>"
                             "<ToModifiedDate>2024-02-01T00:00:00</ToModifiedDate></PriceLevelQueryRq>");

    // The limit is 31 characters: 31 pass and 32 fail. Add accepts the longer name, and Validate
    // is what reports it.
    EXPECT_TRUE(levels->Add(std::string(31, 'n'))->Validate());
    auto too_long = levels->Add(std::string(32, 'n'));
    EXPECT_FALSE(too_long->Validate());
    EXPECT_EQ(too_long->Errors()->Item(1)->Number(), 0x800403F5u);
    // Wholesale is already held from the query above, and names are compared without regard to
    // case, so Add raises.
    EXPECT_THROW(levels->Add("WHOLESALE"), Error);

    PriceLevels client_made;
    EXPECT_EQ(RaisedBy([&] { client_made.Add("X"); }).Number(), 0x800403FDu);
    // The 0 is the list_type of the descriptor, even though references reach this list by type 55.
    EXPECT_EQ(static_cast<yxList&>(client_made).ListType(), 0);
}

TEST_F(PriceLevelsTest, ALevelIsReadAgainByItsListID) {
    Load(kFixedLevel);
    auto level = levels->Member(1);
    // An unsent change, which a successful refresh is expected to discard in favour of the -10.0
    // in the answer.
    level->SetPriceLevelFixedPercentage(5);
    qb.Answer(Response(Rs("PriceLevelQueryRs", kFixedLevel)));
    EXPECT_TRUE(levels->RefreshPriceLevel(*level));
    EXPECT_EQ(qb.LastBody(), "<PriceLevelQueryRq requestID = \"1\"><ListID>7-1</ListID></PriceLevelQueryRq>");
    EXPECT_EQ(level->PriceLevelFixedPercentage(), -10.0);
    EXPECT_EQ(level->ObjectState(), ywObjectStateClean);

    level->SetPriceLevelFixedPercentage(5);
    // Status 500 makes the refresh return before the level is parsed, so the 5 and the Dirty state
    // must both survive.
    qb.Answer(Response(Rs("PriceLevelQueryRs", "", 500, "broken")));
    EXPECT_FALSE(levels->RefreshPriceLevel(*level));
    EXPECT_EQ(levels->Errors()->Count(), 1);
    EXPECT_EQ(level->PriceLevelFixedPercentage(), 5.0);
    EXPECT_EQ(level->ObjectState(), ywObjectStateDirty);
}

TEST_F(PriceLevelsTest, APriceLevelReferenceResolvesThroughTheRegistry) {
    auto company = std::make_shared<Company>();
    // The reference looks in the company root's registry, not in the fixture's collection, so the
    // session needs a root before the object is asked for.
    Session().CompanyRoot = company;
    auto ref = yxListObjectRef::Make(55);
    ListRefAccess::SetFullName(*ref, "Wholesale");
    qb.Answer(Response(Rs("PriceLevelQueryRs", kFixedLevel)));
    auto found = ref->Object();
    ASSERT_NE(found, nullptr);
    // The reference must give the very object that the company's collection holds, not a second
    // copy of the record.
    EXPECT_EQ(found, company->PriceLevels()->Item("Wholesale"));
    EXPECT_EQ(qb.LastBody(), "<PriceLevelQueryRq requestID = \"1\"><FullName>Wholesale</FullName></PriceLevelQueryRq>");
}

}  // namespace
}  // namespace quadrel
