// The item list against a scripted QuickBooks: the kind table, the queries
// and their texts, loads, deletion, renaming and the commit's answers.
#include "library/items/Items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/framework/Catalogue.h"
#include "library/items/testing/ItemsTestSupport.h"

namespace quadrel {
namespace {

using testing::RaisedBy;
using testing::Response;
using testing::Rs;

// One item record of a kind: its Ret element, ListID and Name.
std::string ItemRet(std::string_view ret, std::string_view id, std::string_view name, std::string_view more = {}) {
    // The pieces are joined without escaping, so callers pass plain names, and the extra text must
    // itself be well-formed elements, which land after the name.
    return "<" + std::string(ret) + "><ListID>" + std::string(id) + "</ListID><EditSequence>1</EditSequence><Name>" +
           std::string(name) + "</Name>" + std::string(more) + "</" + std::string(ret) + ">";
}

// The scripted QuickBooks replies with the answers a test queues beforehand, and the company
// supplies the item list under test. A test queues an answer, makes the call, then checks the text
// that was sent and what the list holds. The reference to the list is initialised from the
// company, so the company must stay declared above it.
class ItemsTest : public ::testing::Test {
protected:
    testing::ScriptedQuickBooks qb;
    testing::ItemsCompany company;
    Items& items = *company.items;
};

// Every row of the kind table: its record makes an object of its class,
// which answers the row's item type and object type, names its requests
// after the catalogue key of that type, and is deleted under the row's
// ListDelType.
TEST_F(ItemsTest, EveryKindOfTheTableLoadsAsItsClass) {
    std::string records;
    for (const ItemKind& kind : kItemKinds) {
        // The prefix serves as the record's name and, after ID-, as its ListID, which lets the
        // second loop find the item of each row by the prefix.
        records += ItemRet(kind.ret_element, "ID-" + std::string(kind.prefix), kind.prefix);
    }
    qb.Answer(Response(Rs("ItemQueryRs", records)));
    // The result equals the number of rows only if each row's record element is recognised, so a
    // new row is covered without a change here.
    ASSERT_EQ(items.GetAll(), static_cast<long>(std::size(kItemKinds)));
    EXPECT_EQ(qb.LastBody(), "<ItemQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></ItemQueryRq>");
    for (const ItemKind& kind : kItemKinds) {
        SCOPED_TRACE(kind.class_name);
        const auto item = items.Member(kind.prefix);
        EXPECT_EQ(item->ItemType(), kind.item_type);
        const auto object = items.CastObject(item);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->ObjectType(), kind.object_type);
        // The catalogue's description of the type, without its spaces, must equal both the
        // descriptor's key and the row's delete type; a row that disagrees with the catalogue
        // fails here.
        const std::string key = StripSpaces(EnumCodeToDescription(kind.object_type, yweObjectType));
        EXPECT_EQ(object->Descriptor().kind, key);
        EXPECT_EQ(kind.list_del_type, key);
        EXPECT_EQ(object->ObjectState(), ywObjectStateClean);

        qb.Answer(Response(Rs("ListDelRs", "")));
        // With false as the last argument the member stays in the list: ItemService is still found
        // after the loop.
        EXPECT_EQ(items.Delete(item->ListID(), kind.item_type, false), 0);
        EXPECT_NE(qb.LastBody().find("<ListDelType>" + std::string(kind.list_del_type) + "</ListDelType>"),
                  std::string::npos);
    }
    EXPECT_NE(items.CastObject<ItemService>(items.Member("ItemService")), nullptr);
    // A cast to the wrong class gives null and raises nothing, so callers have to test the result.
    EXPECT_EQ(items.CastObject<ItemService>(items.Member("ItemGroup")), nullptr);

    // 13 is no item type of the table. Delete refuses it with its own number and source, which
    // differ from those of a query for the same type.
    const Error bad_kind = RaisedBy([&] { items.Delete("X", 13); });
    EXPECT_EQ(bad_kind.Number(), 0x8004044Du);
    EXPECT_EQ(bad_kind.Source(), "Item");
}

TEST_F(ItemsTest, QueriesOfOneKindAndTheirFilters) {
    qb.Answer(Response(Rs("ItemInventoryAssemblyQueryRs", "")));
    // The item type selects the request element, and the limit 5 becomes MaxReturned, written
    // ahead of the status filter.
    items.GetActive(qbItemAssembly, 5);
    EXPECT_EQ(qb.LastBody(),
              "<ItemInventoryAssemblyQueryRq requestID = \"1\"><MaxReturned>5</MaxReturned>"
              "<ActiveStatus>ActiveOnly</ActiveStatus></ItemInventoryAssemblyQueryRq>");

    // Status 1 with no records stands for an empty result, and the call below is expected to pass
    // without an error.
    qb.Answer(Response(Rs("ItemQueryRs", "", 1, "No match")));
    // The empty start date writes no lower bound, and the end date is written with its time, 8:30
    // becoming 08:30:00.
    items.GetByDateSpan(OleDate{}, OleDate::FromParts(2024, 5, 1, 8, 30));
    EXPECT_EQ(qb.LastBody(),
              "<ItemQueryRq><ActiveStatus>All</ActiveStatus><ToModifiedDate>2024-05-01T08:30:00</ToModifiedDate>"
              "</ItemQueryRq>");

    qb.Answer(Response(Rs("ItemServiceQueryRs", "")));
    // Match code 1 is written as StartsWith, and the limit 0 leaves MaxReturned out.
    items.GetByNameMatch("Lab", 1, 0, {}, qbItemService);
    EXPECT_EQ(qb.LastBody(),
              "<ItemServiceQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>Lab</Name>"
              "</NameFilter></ItemServiceQueryRq>");

    const std::vector<std::string> none;
    // An empty set of ListIDs answers 0 without a request. The later count of four proves it: the
    // assembly, date span and name match queries, and the one for I1 and I2.
    EXPECT_EQ(items.GetByListIDs(none), 0);
    const std::vector<std::string> two = {"I1", "I2"};
    qb.Answer(Response(Rs("ItemQueryRs", ItemRet("ItemServiceRet", "I1", "Labor"))));
    // Two ListIDs are asked for and one record comes back, so the result counts what was loaded
    // and not what was requested.
    EXPECT_EQ(items.GetByListIDs(two), 1);
    EXPECT_EQ(qb.LastBody(), "<ItemQueryRq><ListID>I1</ListID><ListID>I2</ListID></ItemQueryRq>");
    EXPECT_EQ(qb.Requests().size(), 4u);

    const Error bad_kind = RaisedBy([&] { items.GetAll(13); });
    EXPECT_EQ(bad_kind.Number(), 0x800403EBu);
    EXPECT_EQ(bad_kind.Description(), "Bad type in GetByType");
}

// Both lookups are queries of the request frame, without a request id,
// and each files what it found for Item to find.
TEST_F(ItemsTest, TheLookupsByNameAndByListIDHaveNoRequestId) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<yxItem>()> lookup;
        const char* body;
    };
    const Case cases[] = {
        {"by full name", [&] { return items.GetByFullName("Labor", {}); },
         "<ItemQueryRq><FullName>Labor</FullName></ItemQueryRq>"},
        {"by ListID", [&] { return items.GetByListID("I1", {}); },
         "<ItemQueryRq><ListID>I1</ListID></ItemQueryRq>"},
    };
    for (const Case& c : cases) {
        // The list is emptied for each case, so the item found has to come from that case's own
        // answer.
        items.Clear();
        qb.Answer(Response(Rs("ItemQueryRs", ItemRet("ItemServiceRet", "I1", "Labor"))));
        const auto found = c.lookup();
        EXPECT_EQ(qb.LastBody(), c.body) << c.name;
        ASSERT_TRUE(items.ItemExists("Labor")) << c.name;
        // The lookup returns the list's own member and not a second copy, so a change made through
        // either handle is the same change.
        EXPECT_EQ(found, items.Member("Labor")) << c.name;
    }
}

TEST_F(ItemsTest, AMirroredNameQueryOfOneKindNamesItsTable) {
    std::string table;
    // The callback writes to a local of this test, so it must be replaced by an empty one before
    // the test returns; otherwise a later mirrored query would write through a dangling reference.
    RegisterQueryMirror([&](platform::XmlNode, std::string_view, std::string_view t) { table = std::string(t); });
    qb.Answer(Response(Rs("ItemServiceQueryRs", ItemRet("ItemServiceRet", "I1", "Labor"))));
    items.GetByNameRange("A", "M", 10, "ADOCON", qbItemService);
    EXPECT_EQ(table, "ItemService");
    EXPECT_EQ(qb.LastBody(),
              "<ItemServiceQueryRq><MaxReturned>10</MaxReturned><NameRangeFilter><FromName>A</FromName>"
              "<ToName>M</ToName></NameRangeFilter></ItemServiceQueryRq>");
    // Records of a mirrored query go to the callback and leave the list empty.
    EXPECT_EQ(items.Count(), 0);
    qb.Answer(Response(Rs("ItemQueryRs", "")));
    // With no item type given, the mirrored table is Items and no longer that of a single kind.
    items.GetAll(0, 0, "ADOCON");
    EXPECT_EQ(table, "Items");
    RegisterQueryMirror({});
}

TEST_F(ItemsTest, ALoadLinksSubItemsAndStopsAtARecordOfNoKind) {
    // The last record's element matches no row of the kind table. It comes after two good ones to
    // show how far the load gets.
    qb.Answer(Response(Rs("ItemQueryRs", ItemRet("ItemServiceRet", "I1", "Labor") +
                                             ItemRet("ItemServiceRet", "I2", "Rush",
                                                     "<FullName>Labor:Rush</FullName><ParentRef><ListID>I1</ListID>"
                                                     "<FullName>Labor</FullName></ParentRef><Sublevel>1</Sublevel>") +
                                             "<ItemWidgetRet><ListID>W</ListID></ItemWidgetRet>")));
    const Error unknown = RaisedBy([&] { items.GetAll(); });
    EXPECT_EQ(unknown.Number(), 0x800403EBu);
    EXPECT_EQ(unknown.Source(), "Quadrel: Items");
    EXPECT_EQ(unknown.Description(), "Unknown Item");
    // The error ends the load without undoing it: Labor and Rush, read before the unknown record,
    // stay in the list.
    EXPECT_EQ(items.Count(), 2);

    // This time Rush carries no FullName, so its key Labor:Rush has to be put together from the
    // parent's full name and its own name.
    qb.Answer(Response(Rs("ItemQueryRs", ItemRet("ItemServiceRet", "I1", "Labor") +
                                             ItemRet("ItemServiceRet", "I2", "Rush",
                                                     "<ParentRef><ListID>I1</ListID><FullName>Labor</FullName>"
                                                     "</ParentRef><Sublevel>1</Sublevel>"))));
    items.GetAll();
    EXPECT_TRUE(items.Member("Labor")->Children()->ItemExists("Labor:Rush"));
    // Keys are compared without regard to case.
    EXPECT_TRUE(items.ItemExists("labor:RUSH"));
}

TEST_F(ItemsTest, FactoriesWorkOutTheLevelAndRefuseWhatTheyMust) {
    // The level is the number of names in the parent's path: A:B:C has three, and an empty parent
    // gives 0.
    EXPECT_EQ(Items::SublevelFromParent("A:B:C"), 3);
    EXPECT_EQ(Items::SublevelFromParent(""), 0);
    // Labor:Onsite is not in the list; its two names are enough to give level 2 and the full name.
    const auto rush = items.AddServiceWithSalesOrPurchase("Rush", "Labor:Onsite", "Rush work", 95, "Sales");
    EXPECT_EQ(rush->Sublevel(), 2);
    EXPECT_EQ(rush->FullName(), "Labor:Onsite:Rush");
    EXPECT_EQ(rush->ObjectState(), ywObjectStateNew);
    EXPECT_EQ(rush->SalesOrPurchase()->Account(), "Sales");

    // A service refuses a percent price and leaves nothing behind in the list, while the other
    // charge below accepts one.
    const Error percent = RaisedBy([&] {
        items.AddItemWithSalesOrPurchase(qbItemService, "Cut", {}, {}, {}, true, "Sales", 10, true);
    });
    EXPECT_EQ(percent.Number(), 0x800403EBu);
    EXPECT_EQ(percent.Source(), "Quadrel: Items:AddWithSalesOrPurchase");
    EXPECT_EQ(percent.Description(), "Percent not allowed");
    EXPECT_FALSE(items.ItemExists("Cut"));
    EXPECT_TRUE(items.AddOtherChargeWithSalesOrPurchase("Fee", {}, {}, 10, true)->SalesCostIsPercent());

    Items other;
    // A list made on its own refuses to create an item, yet it takes one that already exists.
    EXPECT_EQ(RaisedBy([&] { other.AddSubTotal("Total"); }).Number(), 0x800403FDu);
    // The list already holds this object and refuses it a second time, while another list may hold
    // it too.
    EXPECT_EQ(RaisedBy([&] { items.AddExisting(rush); }).Number(), 0x80040401u);
    EXPECT_EQ(other.AddExisting(rush), 1);
    EXPECT_THROW(items.AddSubTotal("labor:onsite:RUSH"), Error);  // a key differing in case only
}

TEST_F(ItemsTest, ARenameKeepsTheMemberUnderItsNewName) {
    qb.Answer(Response(Rs("ItemQueryRs", ItemRet("ItemSubtotalRet", "S1", "Total") +
                                             ItemRet("ItemSubtotalRet", "S2", "Sum"))));
    items.GetAll();
    const auto total = items.Member("Total");
    EXPECT_FALSE(items.Rename(total, "Sum"));  // held
    // A name that is free in the list is also looked up in QuickBooks, and this empty answer lets
    // the rename go ahead. The refusal above needed no answer, since Sum is held by the list
    // itself.
    qb.Answer(Response(Rs("ItemQueryRs", "", 1, "No match")));
    EXPECT_TRUE(items.Rename(total, "Grand Total"));
    EXPECT_EQ(items.Member("Grand Total"), total);
    EXPECT_FALSE(items.ItemExists("Total"));
    // The rename changes the object and its key at once but only marks it dirty; the new name is
    // stored by a later commit.
    EXPECT_EQ(total->ObjectState(), ywObjectStateDirty);
    EXPECT_EQ(items.Count(), 2);
}

TEST_F(ItemsTest, ACommitFilesEachAnswerOnItsMember) {
    const auto taken = items.AddSubTotal("Freight");
    const auto dup = items.AddSubTotal("Labor");
    // The empty name fails validation, so this member is never sent.
    const auto bad = items.AddSubTotal("");
    Session().ErrorMode = false;
    // The answers carry request ids 1 and 2, which tie them to Freight and Labor; the invalid
    // third member has none.
    qb.Answer(Response(Rs("ItemSubtotalAddRs", "", 3180, "The name is used by another item", "1") +
                       Rs("ItemSubtotalAddRs", "", 3100, "Name in use", "2")));
    // The three failures are the two that QuickBooks refused and the one that did not validate.
    EXPECT_EQ(items.Commit(), 3);
    const auto entry = taken->Errors()->Item(1);
    EXPECT_EQ(entry->Number(), 0x80040400u);
    EXPECT_EQ(entry->Field(), "QuickBooks");
    EXPECT_EQ(entry->Description(),
              "There was an error when saving this Items list.  The name of this list element is already in use.");
    // Status 3100 gets a number of its own, although like 3180 it reports a name in use.
    EXPECT_EQ(dup->Errors()->Item(1)->Number(), 0x800403F9u);
    EXPECT_EQ(bad->Errors()->Item("0")->Description(), "Name must be entered");
    EXPECT_EQ(items.Errors()->Item(1)->Field(), "");  // the invalid member, filed by its key
    // A refused add leaves the member new, so a later commit sends it as an add again.
    EXPECT_EQ(taken->ObjectState(), ywObjectStateNew);
}

}  // namespace
}  // namespace quadrel
