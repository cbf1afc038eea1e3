// What an add is stored and answered with beyond what it sends, as
// QuickBooks fills it in: its lines' descriptions and flags, its addresses
// from its customer and their blocks, no empty element; the exact texts of
// its refusals; and the chart of accounts in the order of the company.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;

// A record as nested text: each element, its text and its children.
std::string Tree(pugi::xml_node node) {
    if (!node) return "(none)";
    std::string text = std::string(node.name()) + "{" + node.child_value();
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element) text += Tree(child);
    }
    return text + "}";
}

std::string Message(const testing::Answer& answer, int index = 0) {
    return answer.Response(index).attribute("statusMessage").value();
}

struct AddCase {
    const char* name;
    const char* kind;
    const char* header;  // the add's elements before its lines
    const char* line;    // the line's elements
    // What the record holds, stored and answered alike (Tree).
    const char* bill_address;
    const char* bill_block;
    const char* ship_address;
    const char* ship_block;
    const char* line_desc;  // the line's Desc, "" for none
    std::vector<std::pair<const char*, const char*>> line_values;  // more of the line
};

const char* const kAbercrombie = "<CustomerRef><FullName>Abercrombie &amp; Kent</FullName></CustomerRef>";
const char* const kZoe = "<CustomerRef><FullName>Zoë &amp; \"Sons\" &lt;Ltd&gt;</FullName></CustomerRef>";
const char* const kCustomerAddress =
    "BillAddress{Addr1{Abercrombie & Kent}City{Portland}State{OR}PostalCode{97204}}";
const char* const kCustomerBlock = "BillAddressBlock{Addr1{Abercrombie & Kent}Addr2{Portland, OR 97204}}";

TEST(sandbox_AddAnswers, AnAddIsStoredAndAnsweredWithWhatQuickBooksFillsIn) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    const std::vector<AddCase> cases = {
        // A sales order line of an item with its quantity and rate: the
        // item's sales description, nothing invoiced, open; an empty Addr2
        // is not kept.
        {"sales order, empty Addr2", "SalesOrder",
         "<BillAddress><Addr1>12 Oak St</Addr1><Addr2></Addr2><City>Salem</City><State>OR</State></BillAddress>"
         "<ShipAddress><Addr1>Dock 4</Addr1><Addr2></Addr2><Addr3>Pier Road</Addr3></ShipAddress>",
         "<ItemRef><FullName>Banner</FullName></ItemRef><Quantity>2</Quantity><Rate>5.00</Rate>",
         "BillAddress{Addr1{12 Oak St}City{Salem}State{OR}}", "BillAddressBlock{Addr1{12 Oak St}Addr2{Salem, OR}}",
         "ShipAddress{Addr1{Dock 4}Addr3{Pier Road}}", "ShipAddressBlock{Addr1{Dock 4}Addr3{Pier Road}}",
         "Printed banner", {{"Invoiced", "0"}, {"IsManuallyClosed", "false"}}},
        // No address: the customer's bill address, which is its ship
        // address too (it has none of its own); a description given stays.
        {"invoice, no address", "Invoice", "",
         "<ItemRef><FullName>Consulting</FullName></ItemRef><Desc>Own words</Desc><Quantity>1</Quantity>"
         "<Rate>80.00</Rate>",
         kCustomerAddress, kCustomerBlock,
         "ShipAddress{Addr1{Abercrombie & Kent}City{Portland}State{OR}PostalCode{97204}}",
         "ShipAddressBlock{Addr1{Abercrombie & Kent}Addr2{Portland, OR 97204}}", "Own words", {}},
        // An empty description is none: the item's.
        {"sales receipt, empty Desc", "SalesReceipt", "",
         "<ItemRef><FullName>Widget</FullName></ItemRef><Desc></Desc><Quantity>1</Quantity><Rate>3.00</Rate>",
         kCustomerAddress, kCustomerBlock, "ShipAddress{Addr1{Abercrombie & Kent}City{Portland}State{OR}PostalCode{97204}}",
         "ShipAddressBlock{Addr1{Abercrombie & Kent}Addr2{Portland, OR 97204}}", "Steel widget", {}},
        // An add that gives one address takes none of the customer's; an
        // address with nothing in it is not kept.
        {"credit memo, ship address only", "CreditMemo",
         "<BillAddress><Addr1></Addr1></BillAddress><ShipAddress><City>Bend</City><PostalCode>97701</PostalCode>"
         "<Country>USA</Country></ShipAddress>",
         "<ItemRef><FullName>Delivery</FullName></ItemRef><Amount>7.50</Amount>", "(none)", "(none)",
         "ShipAddress{City{Bend}PostalCode{97701}Country{USA}}", "ShipAddressBlock{Addr1{Bend 97701}Addr2{USA}}",
         "Local delivery", {}},
        // Five lines hold the block: the empty address lines close up.
        {"estimate, a customer's five-line address", "Estimate", "",
         "<ItemRef><FullName>Gadget</FullName></ItemRef><Quantity>1</Quantity><Rate>9.00</Rate>",
         "BillAddress{Addr1{Zoë & \"Sons\" <Ltd>}Addr5{Door 5}City{Portland}State{OR}PostalCode{97204}Country{USA}}",
         "BillAddressBlock{Addr1{Zoë & \"Sons\" <Ltd>}Addr2{Door 5}Addr3{Portland, OR 97204}Addr4{USA}}",
         "ShipAddress{Addr1{Zoë & \"Sons\" <Ltd>}Addr5{Door 5}City{Portland}State{OR}PostalCode{97204}Country{USA}}",
         "ShipAddressBlock{Addr1{Zoë & \"Sons\" <Ltd>}Addr2{Door 5}Addr3{Portland, OR 97204}Addr4{USA}}",
         "Assembled gadget", {}},
        // A purchase line takes the purchase description, nothing received.
        {"purchase order", "PurchaseOrder", "<ShipAddress><Addr1>Yard</Addr1><Addr2></Addr2></ShipAddress>",
         "<ItemRef><FullName>Banner</FullName></ItemRef><Quantity>4</Quantity><Rate>1.00</Rate>", "(none)", "(none)",
         "ShipAddress{Addr1{Yard}}", "(none)", "Banner blank",
         {{"ReceivedQuantity", "0"}, {"IsManuallyClosed", "false"}}},
    };
    CompanyFixture sample(testing::SampleCompany());
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kind = c.kind;
        const bool purchase = kind == "PurchaseOrder";
        const char* party = purchase ? "<VendorRef><FullName>Hardware &amp; Co</FullName></VendorRef>"
                           : kind == "Estimate" ? kZoe
                                                : kAbercrombie;
        auto added = sample.Send("<" + kind + "AddRq><" + kind + "Add>" + party + "<TxnDate>2024-06-03</TxnDate>" +
                                 c.header + "<" + kind + "LineAdd>" + c.line + "</" + kind + "LineAdd></" + kind +
                                 "Add></" + kind + "AddRq>");
        ASSERT_EQ(added->Status(), 0) << Message(*added);
        const pugi::xml_node answered = added->Response().first_child();
        auto stored = sample.Send("<" + kind + "QueryRq><TxnID>" + answered.child_value("TxnID") +
                                  "</TxnID><IncludeLineItems>true</IncludeLineItems></" + kind + "QueryRq>");
        ASSERT_EQ(stored->Status(), 0) << Message(*stored);
        for (const pugi::xml_node record : {answered, stored->Response().first_child()}) {
            EXPECT_EQ(Tree(record.child("BillAddress")), c.bill_address);
            EXPECT_EQ(Tree(record.child("BillAddressBlock")), c.bill_block);
            EXPECT_EQ(Tree(record.child("ShipAddress")), c.ship_address);
            EXPECT_EQ(Tree(record.child("ShipAddressBlock")), c.ship_block);
            const pugi::xml_node line = record.child((kind + "LineRet").c_str());
            EXPECT_STREQ(line.child_value("Desc"), c.line_desc);
            for (const auto& [element, value] : c.line_values) EXPECT_STREQ(line.child_value(element), value) << element;
        }
    }
}

TEST(sandbox_AddAnswers, AModifysNewLinesAndAddressesAreFilledInAsAnAddsAre) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    CompanyFixture sample(testing::SampleCompany());
    auto added = sample.Send(std::string("<SalesOrderAddRq><SalesOrderAdd>") + kAbercrombie +
                             "<SalesOrderLineAdd><ItemRef><FullName>Banner</FullName></ItemRef><Quantity>1</Quantity>"
                             "</SalesOrderLineAdd></SalesOrderAdd></SalesOrderAddRq>");
    ASSERT_EQ(added->Status(), 0) << Message(*added);
    const pugi::xml_node order = added->Response().first_child();
    EXPECT_EQ(Tree(order.child("BillAddressBlock")), kCustomerBlock);
    const pugi::xml_node first = order.child("SalesOrderLineRet");
    auto modified = sample.Send(
        std::string("<SalesOrderModRq><SalesOrderMod><TxnID>") + order.child_value("TxnID") + "</TxnID><EditSequence>" +
        order.child_value("EditSequence") +
        "</EditSequence><BillAddress><Addr1>New Hall</Addr1><Addr2></Addr2><City>Eugene</City></BillAddress>"
        "<SalesOrderLineMod><TxnLineID>" + first.child_value("TxnLineID") + "</TxnLineID></SalesOrderLineMod>"
        "<SalesOrderLineMod><TxnLineID>-1</TxnLineID><ItemRef><FullName>Delivery</FullName></ItemRef>"
        "<Amount>4.00</Amount></SalesOrderLineMod></SalesOrderMod></SalesOrderModRq>");
    ASSERT_EQ(modified->Status(), 0) << Message(*modified);
    const pugi::xml_node changed = modified->Response().first_child();
    // The address the modify gives (the parts it leaves kept) has its block anew.
    EXPECT_EQ(Tree(changed.child("BillAddressBlock")), "BillAddressBlock{Addr1{New Hall}Addr2{Eugene, OR 97204}}");
    // The ship address the modify leaves keeps its block.
    EXPECT_EQ(Tree(changed.child("ShipAddressBlock")), "ShipAddressBlock{Addr1{Abercrombie & Kent}Addr2{Portland, OR 97204}}");
    std::vector<std::string> lines;
    for (pugi::xml_node line : changed.children("SalesOrderLineRet")) {
        lines.push_back(std::string(line.child_value("Desc")) + "/" + line.child_value("Invoiced") + "/" +
                        line.child_value("IsManuallyClosed"));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Printed banner/0/false", "Local delivery/0/false"}));
}

TEST(sandbox_AddAnswers, RefusalsReadAsQuickBooksWritesThem) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    CompanyFixture sample(testing::SampleCompany());
    const std::string noRecord = "QuickBooks error message: Invalid argument.  The specified record does not exist in the list.";
    struct Case {
        std::string request;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"<SalesOrderAddRq><SalesOrderAdd><CustomerRef><FullName>Joe Smith</FullName></CustomerRef>"
         "<SalesOrderLineAdd><ItemRef><FullName>Banner</FullName></ItemRef></SalesOrderLineAdd>"
         "</SalesOrderAdd></SalesOrderAddRq>",
         3140, "There is an invalid reference to QuickBooks Customer \"Joe Smith\" in the SalesOrder.  " + noRecord},
        {std::string("<SalesOrderAddRq><SalesOrderAdd>") + kAbercrombie +
             "<SalesOrderLineAdd><ItemRef><FullName>No Such Item</FullName></ItemRef></SalesOrderLineAdd>"
             "</SalesOrderAdd></SalesOrderAddRq>",
         3140, "There is an invalid reference to QuickBooks Item \"No Such Item\" in the SalesOrder line.  " + noRecord},
        // A ListID a query names that no record holds refuses it; a name
        // or a TxnID it cannot find leaves it incomplete.
        {"<CustomerQueryRq><ListID>8000001B-1405768916</ListID></CustomerQueryRq>", 3120,
         "Object \"8000001B-1405768916\" specified in the request cannot be found.  " + noRecord},
        {"<CustomerQueryRq><FullName>bleech</FullName></CustomerQueryRq>", 500,
         "The query request has not been fully completed. There was a required element (\"bleech\") that could not be "
         "found in QuickBooks."},
        {"<InvoiceQueryRq><TxnID>99999-1</TxnID></InvoiceQueryRq>", 500,
         "The query request has not been fully completed. There was a required element (\"99999-1\") that could not "
         "be found in QuickBooks."},
        {"<ItemNonInventoryAddRq><ItemNonInventoryAdd><Name>Consulting</Name><SalesOrPurchase><AccountRef>"
         "<FullName>Sales</FullName></AccountRef></SalesOrPurchase></ItemNonInventoryAdd></ItemNonInventoryAddRq>",
         3180, "There was an error when saving a Items list, element \"Consulting\".  QuickBooks error message: "
               "The name of the list element is already in use."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        auto answer = sample.Send(c.request);
        EXPECT_EQ(answer->Status(), c.code);
        EXPECT_EQ(Message(*answer), c.message);
        EXPECT_FALSE(answer->Response().first_child());
    }
}

// A chart its user arranged by hand: neither by number nor by name.
constexpr const char* kHandChart[][4] = {
    // name, type, number, parent
    {"Checking", "Bank", "1010", ""},
    {"Undeposited Funds", "OtherCurrentAsset", "1499", ""},
    {"FFE Reserve", "OtherCurrentAsset", "1210", ""},
    {"Prepaid Insurance Reserve", "OtherCurrentAsset", "1220", ""},
    {"Current Assets", "OtherCurrentAsset", "1100", ""},
    {"Site Improvements 10 year", "FixedAsset", "1088", ""},
    {"Site Improvements 15 year", "FixedAsset", "1087", ""},
    {"Land", "FixedAsset", "1070", ""},
    {"Utilities", "Expense", "6500", ""},
    {"Water", "Expense", "6530", "Utilities"},
    {"Gas", "Expense", "6510", "Utilities"},
};

std::string HandChartCompany() {
    std::string text = platform::ReadFileBytes(testing::TestData("us-13.xml"));
    std::string accounts;
    int id = 0x900;
    for (const auto& [name, type, number, parent] : kHandChart) {
        const std::string full = *parent == '\0' ? std::string(name) : std::string(parent) + ":" + name;
        accounts += "<AccountRet><ListID>" + std::to_string(++id) +
                    "-1698938100</ListID><TimeCreated>2023-11-02T10:15:00-05:00</TimeCreated><TimeModified>"
                    "2023-11-02T10:15:00-05:00</TimeModified><EditSequence>1698938100</EditSequence><Name>" +
                    name + "</Name><FullName>" + full + "</FullName><IsActive>true</IsActive>";
        if (*parent != '\0') accounts += std::string("<ParentRef><FullName>") + parent + "</FullName></ParentRef>";
        accounts += std::string("<Sublevel>") + (*parent == '\0' ? "0" : "1") + "</Sublevel><AccountType>" + type +
                    "</AccountType><AccountNumber>" + number +
                    "</AccountNumber><Balance>0.00</Balance><TotalBalance>0.00</TotalBalance></AccountRet>";
    }
    const std::size_t lists = text.find("<Lists>");
    EXPECT_NE(lists, std::string::npos);
    text.insert(lists + 7, accounts);
    return text;
}

std::vector<std::string> Chart(CompanyFixture& company) {
    auto answer = company.Send("<AccountQueryRq><ActiveStatus>All</ActiveStatus></AccountQueryRq>");
    std::vector<std::string> names;
    for (pugi::xml_node account : answer->Response().children("AccountRet")) names.emplace_back(account.child_value("FullName"));
    return names;
}

TEST(sandbox_AddAnswers, TheChartComesInTheCompanysOrderAndANewAccountInItsDefaultPlace) {
    platform::TemporaryFolder folder;
    const std::filesystem::path file = folder / "hand-chart.xml";
    platform::WriteFileAtomically(file, HandChartCompany());
    CompanyFixture company(file);
    std::vector<std::string> expected;
    for (const auto& row : kHandChart) expected.push_back(*row[3] == '\0' ? row[0] : std::string(row[3]) + ":" + row[0]);
    // The fixture's own two accounts (A/R, Sales) follow the hand-made ones in its file.
    expected.insert(expected.end(), {"Accounts Receivable", "Sales"});
    EXPECT_EQ(Chart(company), expected);

    // Before the first sibling numbered after it, else after the last
    // sibling and its subaccounts; the first of a type after the types
    // before it; a subaccount among its parent's.
    auto added = company.Send(
        "<AccountAddRq><AccountAdd><Name>Deposits</Name><AccountType>OtherCurrentAsset</AccountType>"
        "<AccountNumber>1200</AccountNumber></AccountAdd></AccountAddRq>"
        "<AccountAddRq><AccountAdd><Name>Vehicles</Name><AccountType>FixedAsset</AccountType>"
        "<AccountNumber>1090</AccountNumber></AccountAdd></AccountAddRq>"
        "<AccountAddRq><AccountAdd><Name>Electric</Name><ParentRef><FullName>Utilities</FullName></ParentRef>"
        "<AccountType>Expense</AccountType><AccountNumber>6520</AccountNumber></AccountAdd></AccountAddRq>"
        "<AccountAddRq><AccountAdd><Name>Loan</Name><AccountType>LongTermLiability</AccountType>"
        "<AccountNumber>2700</AccountNumber></AccountAdd></AccountAddRq>");
    for (int i = 0; i < 4; ++i) ASSERT_EQ(added->Status(i), 0) << Message(*added, i);
    const std::vector<std::string> after = {"Checking", "Deposits", "Undeposited Funds", "FFE Reserve",
                                            "Prepaid Insurance Reserve", "Current Assets",
                                            "Site Improvements 10 year", "Site Improvements 15 year", "Land",
                                            "Vehicles", "Loan", "Utilities", "Utilities:Electric", "Utilities:Water",
                                            "Utilities:Gas", "Accounts Receivable", "Sales"};
    EXPECT_EQ(Chart(company), after);
    // The file keeps the chart: opened again, it answers the same.
    company.company().Save();
    CompanyFixture reopened(company.path());
    EXPECT_EQ(Chart(reopened), after);
}

}  // namespace
}  // namespace qbsandbox
