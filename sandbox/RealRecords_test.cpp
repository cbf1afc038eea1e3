// A company made of real QuickBooks records (Intuit's Rock Castle sample
// file as QuickBooks Enterprise 24 answered it) opens and answers as
// QuickBooks did: its vendors and items share ListIDs, and so do a class
// and a terms entry, each reference names the record of its own list, and
// items come kind by kind. The answers come from QUADREL_REALDATA_DIR.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <sstream>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "sandbox/testing/RealRecords.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::kRockCastleBills;
using testing::kRockCastleItems;

// A record as nested text: every element, its text and its children, in order.
std::string Tree(pugi::xml_node node) {
    std::string text = std::string(node.name()) + "{" + node.child_value();
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element) text += Tree(child);
    }
    return text + "}";
}

// The records of the real answer `name`.
std::vector<std::string> RealRecords(std::string_view name) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(testing::RealAnswer(name).c_str()));
    std::vector<std::string> records;
    for (pugi::xml_node record : document.child("QBXML").child("QBXMLMsgsRs").first_child().children()) {
        records.push_back(Tree(record));
    }
    return records;
}

std::vector<std::string> Records(const testing::Answer& answer, int index = 0) {
    std::vector<std::string> records;
    for (pugi::xml_node record : answer.Response(index).children()) records.push_back(Tree(record));
    return records;
}

// A session on a company made of real answers.
class RealCompany {
public:
    explicit RealCompany(const std::vector<std::string_view>& answers)
        : RealCompany(testing::CompanyOfRealAnswers(answers)) {}
    explicit RealCompany(const std::string& text) : path_(folder_ / "rock-castle.xml") {
        platform::WriteFileAtomically(path_, text);
        fixture_ = std::make_unique<testing::CompanyFixture>(path_);
    }
    std::unique_ptr<testing::Answer> Send(std::string_view requests) { return fixture_->Send(requests); }
    Company& company() { return fixture_->company(); }

private:
    platform::TemporaryFolder folder_;
    std::filesystem::path path_;
    std::unique_ptr<testing::CompanyFixture> fixture_;
};

std::string Modify(const char* kind, pugi::xml_node record, std::string_view changes) {
    return std::string("<") + kind + "ModRq><" + kind + "Mod><ListID>" + record.child_value("ListID") +
           "</ListID><EditSequence>" + record.child_value("EditSequence") + "</EditSequence>" + std::string(changes) +
           "</" + kind + "Mod></" + kind + "ModRq>";
}

TEST(sandbox_RealRecords, BillsAnswerAsQuickBooksDidEachReferenceNamingItsOwnList) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    QBSANDBOX_REQUIRE_REAL_ANSWERS(kRockCastleBills, kRockCastleItems);
    RealCompany rockCastle({kRockCastleBills, kRockCastleItems});
    // The vendor "Patton Hardware Supplies" and the item "Subs:Painting"
    // share a ListID; so do the class "New Construction" and the terms
    // "Net 30".
    Company& company = rockCastle.company();
    EXPECT_EQ(company.FindById(*KindByName("Vendor"), "B0000-933272656")->full_name, "Patton Hardware Supplies");
    EXPECT_EQ(company.FindById(*KindByName("ItemService"), "B0000-933272656")->full_name, "Subs:Painting");
    EXPECT_EQ(company.FindById(*KindByName("Class"), "10000-933272658")->full_name, "New Construction");
    EXPECT_EQ(company.FindById(*KindByName("StandardTerms"), "10000-933272658")->full_name, "Net 30");

    // The bills with their lines, record by record as QuickBooks answered
    // them: every vendor, item, class and terms reference by its own name.
    auto bills = rockCastle.Send("<BillQueryRq><IncludeLineItems>true</IncludeLineItems></BillQueryRq>");
    ASSERT_EQ(bills->Status(), 0);
    EXPECT_EQ(Records(*bills), RealRecords(kRockCastleBills));
    // The items, their preferred vendors by the vendors' names.
    auto items = rockCastle.Send("<ItemQueryRq><ActiveStatus>All</ActiveStatus></ItemQueryRq>");
    std::vector<std::string> real = RealRecords(kRockCastleItems);
    std::vector<std::string> answered = Records(*items);
    for (const std::string& record : real) {
        EXPECT_NE(std::find(answered.begin(), answered.end(), record), answered.end()) << record;
    }

    // A rename shows in the references of its own list only.
    auto vendor = rockCastle.Send("<VendorQueryRq><ListID>B0000-933272656</ListID></VendorQueryRq>");
    auto type = rockCastle.Send("<ClassQueryRq><ListID>10000-933272658</ListID></ClassQueryRq>");
    auto renamed = rockCastle.Send(
        Modify("Vendor", vendor->Response().first_child(), "<Name>Patton Hardware</Name>") +
        Modify("Class", type->Response().first_child(), "<Name>New Building</Name>"));
    ASSERT_EQ(renamed->Status(0), 0);
    ASSERT_EQ(renamed->Status(1), 0);
    auto bill = rockCastle.Send("<BillQueryRq><RefNumber>3847498</RefNumber>"
                                "<IncludeLineItems>true</IncludeLineItems></BillQueryRq>");
    pugi::xml_node record = bill->Response().child("BillRet");
    EXPECT_STREQ(record.child("VendorRef").child_value("FullName"), "Patton Hardware");
    EXPECT_STREQ(record.child("TermsRef").child_value("FullName"), "Net 30");
    EXPECT_STREQ(record.child("ItemLineRet").child("ClassRef").child_value("FullName"), "New Building");
    auto painting = rockCastle.Send("<ItemQueryRq><ListID>B0000-933272656</ListID></ItemQueryRq>");
    EXPECT_STREQ(painting->Response().first_child().child_value("FullName"), "Subs:Painting");
    EXPECT_STREQ(painting->Response().first_child().child("SalesAndPurchase").child("PrefVendorRef").child_value("FullName"),
                 "Washuta & Son Painting");
}

TEST(sandbox_RealRecords, ChangesResolveAndCountReferencesWithinTheirList) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    QBSANDBOX_REQUIRE_REAL_ANSWERS(kRockCastleBills, kRockCastleItems);
    RealCompany rockCastle({kRockCastleBills, kRockCastleItems});
    // A bill naming the vendor and the item of one ListID by that id alone.
    auto added = rockCastle.Send(
        "<BillAddRq><BillAdd><VendorRef><ListID>B0000-933272656</ListID></VendorRef><TxnDate>2025-03-02</TxnDate>"
        "<ItemLineAdd><ItemRef><ListID>B0000-933272656</ListID></ItemRef><Amount>10.00</Amount>"
        "<ClassRef><ListID>10000-933272658</ListID></ClassRef></ItemLineAdd></BillAdd></BillAddRq>");
    ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
    pugi::xml_node bill = added->Response().child("BillRet");
    EXPECT_STREQ(bill.child("VendorRef").child_value("FullName"), "Patton Hardware Supplies");
    EXPECT_STREQ(bill.child("ItemLineRet").child("ItemRef").child_value("FullName"), "Subs:Painting");
    EXPECT_STREQ(bill.child("ItemLineRet").child("ClassRef").child_value("FullName"), "New Construction");

    // "In use" means named by a reference into the entry's own list: the
    // vendor Larson Flooring is an item's preferred vendor; the item
    // Framing, of the same ListID, is named by nothing.
    struct Case {
        const char* type;
        const char* id;
        int status;
    };
    for (const Case& c : {Case{"Vendor", "10000-933272655", 3170}, Case{"ItemService", "10000-933272655", 0}}) {
        auto deleted = rockCastle.Send(std::string("<ListDelRq><ListDelType>") + c.type + "</ListDelType><ListID>" +
                                       c.id + "</ListID></ListDelRq>");
        EXPECT_EQ(deleted->Status(), c.status) << c.type << " " << deleted->Response().attribute("statusMessage").value();
    }
    EXPECT_NE(rockCastle.company().FindById(*KindByName("Vendor"), "10000-933272655"), nullptr);
    EXPECT_EQ(rockCastle.company().FindById(*KindByName("ItemService"), "10000-933272655"), nullptr);
}

TEST(sandbox_RealRecords, ItemsComeKindByKindByNameAsQuickBooksAnswered) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    QBSANDBOX_REQUIRE_REAL_ANSWERS(kRockCastleItems);
    RealCompany rockCastle({kRockCastleItems});
    const std::vector<std::string> real = RealRecords(kRockCastleItems);
    const std::string all = "<ItemQueryRq><ActiveStatus>All</ActiveStatus></ItemQueryRq>";
    auto items = rockCastle.Send(all);
    ASSERT_EQ(items->Status(), 0);
    // Every service item, then every inventory item, each by name.
    EXPECT_EQ(Records(*items), real);

    // In pieces through an iterator, the same order.
    std::vector<std::string> pieces;
    auto piece = rockCastle.Send("<ItemQueryRq iterator=\"Start\"><MaxReturned>8</MaxReturned>"
                                 "<ActiveStatus>All</ActiveStatus></ItemQueryRq>");
    const std::string id = piece->Response().attribute("iteratorID").value();
    for (;;) {
        for (const std::string& record : Records(*piece)) pieces.push_back(record);
        if (piece->Response().attribute("iteratorRemainingCount").as_int() == 0) break;
        piece = rockCastle.Send("<ItemQueryRq iterator=\"Continue\" iteratorID=\"" + id +
                                "\"><MaxReturned>8</MaxReturned></ItemQueryRq>");
    }
    EXPECT_EQ(pieces, real);

    // Names filtered: the kinds still one after the other.
    const auto names = [](const testing::Answer& answer) {
        std::vector<std::string> found;
        for (pugi::xml_node record : answer.Response().children()) {
            found.push_back(std::string(record.name()) + " " + record.child_value("FullName"));
        }
        return found;
    };
    auto filtered = rockCastle.Send("<ItemQueryRq><NameRangeFilter><FromName>C</FromName><ToName>F</ToName>"
                                    "</NameRangeFilter></ItemQueryRq>");
    EXPECT_EQ(names(*filtered),
              (std::vector<std::string>{"ItemServiceRet Concrete Slab", "ItemInventoryRet Cabinets",
                                        "ItemInventoryRet Cabinets:Cabinet Pulls", "ItemInventoryRet Cabinets:Light Pine",
                                        "ItemInventoryRet Door Frame"}));

    // A parent renamed: its sub-items follow it, still after the services.
    auto cabinets = rockCastle.Send("<ItemQueryRq><FullName>Cabinets</FullName></ItemQueryRq>");
    auto renamed = rockCastle.Send(Modify("ItemInventory", cabinets->Response().first_child(), "<Name>Zinc Cabinets</Name>"));
    ASSERT_EQ(renamed->Status(), 0) << renamed->Response().attribute("statusMessage").value();
    auto after = names(*rockCastle.Send(all));
    const std::vector<std::string> inventory(after.end() - 5, after.end());
    EXPECT_EQ(inventory, (std::vector<std::string>{"ItemInventoryRet Door Frame", "ItemInventoryRet Hardware",
                                                   "ItemInventoryRet Zinc Cabinets",
                                                   "ItemInventoryRet Zinc Cabinets:Cabinet Pulls",
                                                   "ItemInventoryRet Zinc Cabinets:Light Pine"}));
    EXPECT_EQ(after[20], "ItemServiceRet Subs:Tile &Counter");
    // Its sub-items still keep it from being deleted.
    auto deleted = rockCastle.Send("<ListDelRq><ListDelType>ItemInventory</ListDelType><ListID>F0000-933272656"
                                   "</ListID></ListDelRq>");
    EXPECT_EQ(deleted->Status(), 3170);
}

// The Rock Castle chart of accounts as QuickBooks answered it: 116
// accounts of every type, numbered, with subaccounts.
constexpr std::string_view kRockCastleAccounts = "billash-AccountQueryRs-rockcastle.xml";
// A stale customer modify and QuickBooks' answer: the customer as it stands.
constexpr std::string_view kStaleCustomerModify = "qbsync-fragments-CustomerModRs-3200-edit-sequence.xml";

std::vector<std::string> FullNames(const testing::Answer& answer) {
    std::vector<std::string> names;
    for (pugi::xml_node record : answer.Response().children()) names.emplace_back(record.child_value("FullName"));
    return names;
}

TEST(sandbox_RealRecords, TheChartOfAccountsComesInQuickBooksOrder) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    QBSANDBOX_REQUIRE_REAL_ANSWERS(kRockCastleAccounts);
    std::string text = testing::CompanyOfRealAnswers({kRockCastleAccounts});
    const std::string unnumbered = "<IsUsingAccountNumbers>false</IsUsingAccountNumbers>";
    const std::string numbered = "<IsUsingAccountNumbers>true</IsUsingAccountNumbers>";
    ASSERT_NE(text.find(unnumbered), std::string::npos);
    RealCompany byName(text);
    RealCompany rockCastle(text.replace(text.find(unnumbered), unnumbered.size(), numbered));

    // The chart as its company holds it, record by record as QuickBooks
    // answered: Utilities:Water (65130) last of all, where the chart has it.
    const std::vector<std::string> real = RealRecords(kRockCastleAccounts);
    ASSERT_EQ(real.size(), 116u);
    const std::string all = "<AccountQueryRq><ActiveStatus>All</ActiveStatus></AccountQueryRq>";
    auto accounts = rockCastle.Send(all);
    ASSERT_EQ(accounts->Status(), 0);
    EXPECT_EQ(Records(*accounts), real);
    EXPECT_EQ(Records(*byName.Send(all)), real);

    // A new account takes its place by its number, a new subaccount its
    // place among its parent's.
    auto added = rockCastle.Send(
        "<AccountAddRq><AccountAdd><Name>Payroll Account</Name><AccountType>Bank</AccountType>"
        "<AccountNumber>10200</AccountNumber></AccountAdd></AccountAddRq>"
        "<AccountAddRq><AccountAdd><Name>Sewer</Name><ParentRef><FullName>Utilities</FullName></ParentRef>"
        "<AccountType>Expense</AccountType><AccountNumber>65115</AccountNumber></AccountAdd></AccountAddRq>");
    ASSERT_EQ(added->Status(0), 0) << added->Response(0).attribute("statusMessage").value();
    ASSERT_EQ(added->Status(1), 0) << added->Response(1).attribute("statusMessage").value();
    const std::vector<std::string> names = FullNames(*rockCastle.Send(all));
    ASSERT_EQ(names.size(), 118u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"Checking", "Payroll Account", "Savings", "Petty Cash"}));
    const auto gas = std::find(names.begin(), names.end(), "Utilities:Gas and Electric");
    ASSERT_NE(gas, names.end());
    EXPECT_EQ(*(gas + 1), "Utilities:Sewer");
    EXPECT_EQ(names.back(), "Utilities:Water");

    // A company that uses no account numbers places one by its name.
    auto cash = byName.Send("<AccountAddRq><AccountAdd><Name>Cash Drawer</Name><AccountType>Bank</AccountType>"
                            "<AccountNumber>10050</AccountNumber></AccountAdd></AccountAddRq>");
    ASSERT_EQ(cash->Status(), 0);
    const std::vector<std::string> unnumberedNames = FullNames(*byName.Send(all));
    EXPECT_EQ(std::vector<std::string>(unnumberedNames.begin(), unnumberedNames.begin() + 4),
              (std::vector<std::string>{"Cash Drawer", "Checking", "Savings", "Petty Cash"}));
}

TEST(sandbox_RealRecords, AStaleModifyIsAnsweredWithTheRecordAsItStands) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    QBSANDBOX_REQUIRE_REAL_ANSWERS(kStaleCustomerModify);
    RealCompany company({kStaleCustomerModify});
    pugi::xml_document real;
    ASSERT_TRUE(real.load_file(testing::RealAnswer(kStaleCustomerModify).c_str()));
    const pugi::xml_node expected = real.child("QBXML").child("QBXMLMsgsRs").first_child();
    const std::string before = company.company().Serialize();
    auto stale = company.Send(
        "<CustomerModRq><CustomerMod><ListID>80000003-1271969969</ListID><EditSequence>1272664823</EditSequence>"
        "<Phone>503-555-0100</Phone></CustomerMod></CustomerModRq>");
    EXPECT_EQ(stale->Status(), 3200);
    EXPECT_STREQ(stale->Response().attribute("statusSeverity").value(), "Error");
    EXPECT_STREQ(stale->Response().attribute("statusMessage").value(), expected.attribute("statusMessage").value());
    EXPECT_EQ(Records(*stale), RealRecords(kStaleCustomerModify));
    EXPECT_EQ(company.company().Serialize(), before);

    // Tried again from the edit sequence the answer gave, it is stored.
    auto retried = company.Send(
        "<CustomerModRq><CustomerMod><ListID>80000003-1271969969</ListID><EditSequence>1272665327</EditSequence>"
        "<Phone>503-555-0100</Phone></CustomerMod></CustomerModRq>");
    ASSERT_EQ(retried->Status(), 0) << retried->Response().attribute("statusMessage").value();
    EXPECT_STREQ(retried->Response().child("CustomerRet").child_value("Phone"), "503-555-0100");
}

// A credit memo QuickBooks added for a request of a customer and one line
// (quantity 1, rate 50.00), and an inventory item it added with no tax code.
constexpr std::string_view kCreditMemoAdd = "qbsync-fragments-CreditMemoAddRs.xml";
constexpr std::string_view kInventoryItemAdd = "qbxmlgem-item_inventory_add_rs.xml";

// The company text with `elements` appended to the list record `id` of `ret`.
void Extend(std::string& text, const char* ret, const char* id, const char* elements) {
    pugi::xml_document company;
    ASSERT_TRUE(company.load_string(text.c_str()));
    pugi::xml_node record;
    for (pugi::xml_node candidate : company.child("QBSandboxCompany").child("Lists").children(ret)) {
        if (std::string_view(candidate.child_value("ListID")) == id) record = candidate;
    }
    ASSERT_TRUE(record) << ret << " " << id;
    pugi::xml_document extra;
    ASSERT_TRUE(extra.load_string(elements));
    for (pugi::xml_node element : extra.children()) record.append_copy(element);
    std::ostringstream out;
    company.save(out, "  ");
    text = out.str();
}

// A record as nested text, leaving out the elements whose values are the
// host's own (ids, times, numbers, dates).
std::string TreeWithout(pugi::xml_node node, const std::vector<std::string_view>& own) {
    std::string text = std::string(node.name()) + "{" + node.child_value();
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::find(own.begin(), own.end(), std::string_view(child.name())) != own.end()) continue;
        text += TreeWithout(child, own);
    }
    return text + "}";
}

pugi::xml_node RealRecord(pugi::xml_document& document, std::string_view answer) {
    EXPECT_TRUE(document.load_file(testing::RealAnswer(answer).c_str()));
    return document.child("QBXML").child("QBXMLMsgsRs").first_child().first_child();
}

TEST(sandbox_RealRecords, AnAddAnswersWhatQuickBooksFillsIn) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    QBSANDBOX_REQUIRE_REAL_ANSWERS(kCreditMemoAdd, kInventoryItemAdd);
    // The company QuickBooks answered from: its A/R account, its credit
    // memo template, the item's non-taxable code and the company's taxable
    // one, as the records the answers name.
    std::string text = testing::CompanyOfRealAnswers({kCreditMemoAdd, kInventoryItemAdd});
    Extend(text, "AccountRet", "80000034-1282098558", "<AccountType>AccountsReceivable</AccountType>");
    Extend(text, "TemplateRet", "8000000C-1283386551", "<TemplateType>CreditMemo</TemplateType>");
    Extend(text, "ItemServiceRet", "80000001-1282098685",
           "<SalesTaxCodeRef><ListID>80000002-1282092928</ListID><FullName>Non</FullName></SalesTaxCodeRef>");
    RealCompany company(text);
    const std::vector<std::string_view> own = {"TxnID", "TimeCreated", "TimeModified", "EditSequence", "TxnNumber",
                                               "TxnDate", "RefNumber", "DueDate", "ShipDate", "TxnLineID", "ListID"};

    // The credit memo: the A/R account, the template, not pending, due and
    // shipped on its date, to be printed, not e-mailed.
    auto memo = company.Send(
        "<CreditMemoAddRq><CreditMemoAdd><CustomerRef><ListID>8000000B-1282098265</ListID></CustomerRef>"
        "<CreditMemoLineAdd><ItemRef><ListID>80000001-1282098685</ListID></ItemRef><Quantity>1</Quantity>"
        "<Rate>50.00</Rate></CreditMemoLineAdd></CreditMemoAdd></CreditMemoAddRq>");
    ASSERT_EQ(memo->Status(), 0) << memo->Response().attribute("statusMessage").value();
    pugi::xml_document realMemo;
    const pugi::xml_node expectedMemo = RealRecord(realMemo, kCreditMemoAdd);
    const pugi::xml_node added = memo->Response().child("CreditMemoRet");
    EXPECT_EQ(TreeWithout(added, own), TreeWithout(expectedMemo, own));
    EXPECT_STREQ(added.child("ARAccountRef").child_value("ListID"), "80000034-1282098558");
    EXPECT_STREQ(added.child("TemplateRef").child_value("ListID"), "8000000C-1283386551");
    EXPECT_STREQ(added.child_value("DueDate"), added.child_value("TxnDate"));
    EXPECT_STREQ(added.child_value("ShipDate"), added.child_value("TxnDate"));
    EXPECT_STREQ(added.child_value("RefNumber"), "21");  // after the company's 20

    // The inventory item: taxable by the company's taxable code.
    pugi::xml_document realItem;
    const pugi::xml_node expectedItem = RealRecord(realItem, kInventoryItemAdd);
    ASSERT_EQ(company.Send(std::string("<ListDelRq><ListDelType>ItemInventory</ListDelType><ListID>") +
                           expectedItem.child_value("ListID") + "</ListID></ListDelRq>")
                  ->Status(),
              0);
    auto item = company.Send(
        "<ItemInventoryAddRq><ItemInventoryAdd><Name>product name here</Name>"
        "<SalesDesc>your sales description here</SalesDesc><SalesPrice>85.00</SalesPrice>"
        "<IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef>"
        "<COGSAccountRef><FullName>Cost of Goods Sold</FullName></COGSAccountRef>"
        "<AssetAccountRef><FullName>Inventory Asset</FullName></AssetAccountRef>"
        "</ItemInventoryAdd></ItemInventoryAddRq>");
    ASSERT_EQ(item->Status(), 0) << item->Response().attribute("statusMessage").value();
    const pugi::xml_node addedItem = item->Response().child("ItemInventoryRet");
    EXPECT_EQ(TreeWithout(addedItem, {"ListID", "TimeCreated", "TimeModified", "EditSequence"}),
              TreeWithout(expectedItem, {"ListID", "TimeCreated", "TimeModified", "EditSequence"}));
    EXPECT_STREQ(addedItem.child("SalesTaxCodeRef").child_value("ListID"), "10000-1128983215");

    // An estimate: active, due by its terms.
    auto estimate = company.Send(
        "<StandardTermsAddRq><StandardTermsAdd><Name>Net 30</Name><StdDueDays>30</StdDueDays></StandardTermsAdd>"
        "</StandardTermsAddRq>"
        "<EstimateAddRq><EstimateAdd><CustomerRef><ListID>8000000B-1282098265</ListID></CustomerRef>"
        "<TxnDate>2017-01-30</TxnDate><TermsRef><FullName>Net 30</FullName></TermsRef>"
        "<EstimateLineAdd><ItemRef><ListID>80000001-1282098685</ListID></ItemRef><Quantity>1</Quantity>"
        "<Rate>50.00</Rate></EstimateLineAdd></EstimateAdd></EstimateAddRq>");
    ASSERT_EQ(estimate->Status(1), 0) << estimate->Response(1).attribute("statusMessage").value();
    EXPECT_STREQ(estimate->Response(1).child("EstimateRet").child_value("IsActive"), "true");
    EXPECT_STREQ(estimate->Response(1).child("EstimateRet").child_value("DueDate"), "2017-03-01");
    EXPECT_STREQ(estimate->Response(1).child("EstimateRet").child_value("IsToBeEmailed"), "false");
}

TEST(sandbox_RealRecords, AnIdUsedTwiceWithinOneListIsStillRefused) {
    QBSANDBOX_REQUIRE_REAL_ANSWERS(kRockCastleItems);
    std::string text = testing::CompanyOfRealAnswers({kRockCastleItems});
    // A second inventory item takes the ListID of the service item
    // "Subs:Painting": the items are one list.
    const std::string lists = "<Lists>";
    text.insert(text.find(lists) + lists.size(),
                "<ItemInventoryRet><ListID>B0000-933272656</ListID><Name>Paint</Name></ItemInventoryRet>");
    try {
        Company::FromText(text, "rock-castle.xml");
        ADD_FAILURE() << "opened";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find("the id \"B0000-933272656\" is used twice in the Item list"), std::string::npos)
            << error.Description();
    }
}

}  // namespace
}  // namespace qbsandbox
